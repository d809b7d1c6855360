#pragma once
// Two melee skill previews. Walter: three blows in one turn, twice at one enemy and once at a
// second, which strikes back and falls to Walter's next blow. Zaza: the enemy's first blow of each
// loop breaks on Zaza's shield, the second lands, and Zaza fells the enemy with two blows.

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class WalterCam : public PreviewScript {
  public:
    eng::ObjectRef Walter, Enemy1, Enemy2;

    void OpenEnemy();
    void OpenWalter();
    void WalterFirstAttack();
    void WalterSecondAttack();
    void Enemy2Attack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(WalterCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(OpenWalter), TT_OP(WalterFirstAttack),
           TT_OP(WalterSecondAttack), TT_OP(Enemy2Attack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&WalterCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override { return {Walter.get(), Enemy1.get(), Enemy2.get()}; }
};

class ZazaCam : public PreviewScript {
  public:
    eng::ObjectRef Zaza, Enemy1;
    eng::ObjectRef Zazasd;       // the shield effect's template
    eng::ObjectRef ZazaShield;   // this loop's shield effect
    eng::ObjectRef ZazaReShield; // the sign that the shield is still up
    bool Shield = false;         // the shield has taken its blow this loop

    void OpenZaza();
    void OpenEnemy();
    void EnemyAttack();
    void ZazaAttack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(ZazaCam, PreviewScript, TT_OP(OpenZaza), TT_OP(OpenEnemy), TT_OP(EnemyAttack), TT_OP(ZazaAttack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&ZazaCam::OpenZaza>(); }
    std::vector<eng::Object*> actors() const override { return {Zaza.get(), Enemy1.get()}; }
    void resetProps() override;

  private:
    void setUpShield();
};

// The templates "Load/ToyCam/Walter" and "Load/ToyCam/Zaza".
void registerMeleePreviews(eng::World& w);

} // namespace tt
