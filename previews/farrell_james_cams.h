#pragma once
// Two more rook previews. Farrell: after both enemies have hit him he flies into a rage ("hp 50%
// attack x2", a fire on him, his raging set of moves, double damage) and fells them both. James: the
// enemy cuts down two of James's pawns; James casts his shield spell on three others, two of them walk
// up, all three strike, and the enemy's next blow breaks a shield and does no harm.

#include <memory>
#include <vector>

#include "engine/handle.h"
#include "previews/script_frame.h"

namespace eng {
class AnimatorController;
class World;
} // namespace eng

namespace tt {

class FarrellCam : public SceneScript {
  public:
    eng::ObjectRef Farrell, Enemy1, Enemy2;
    std::shared_ptr<const eng::AnimatorController> Extreme, Normal;
    eng::ObjectRef ExtremeHot;
    bool raging = false; // the doubled damage is undone once per loop

    void spawnEnemy();
    void spawnFarrell();
    void Farrell1Attack();
    void Farrell2Attack();
    void Enemy1Attack();
    void Enemy2Attack();
    void attackPlus();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(FarrellCam, SceneScript, TT_OP(spawnEnemy), TT_OP(spawnFarrell), TT_OP(Farrell1Attack),
           TT_OP(Farrell2Attack), TT_OP(Enemy1Attack), TT_OP(Enemy2Attack), TT_OP(attackPlus))

  protected:
    std::string_view openingStep() const override { return ui::opName<&FarrellCam::spawnEnemy>(); }
    std::vector<eng::Object*> actors() const override { return {Farrell.get(), Enemy1.get(), Enemy2.get()}; }
    void resetProps() override;

  private:
    void rage();
};

class JamesCam : public SceneScript {
  public:
    eng::ObjectRef James, Enemy1, Vudoz1, Vudoz2, Vudoz3, Vudoz4, Vudoz5;
    eng::ObjectRef Vudoz3Shield, Vudoz4Shield, Vudoz5Shield, shieldStart;
    std::vector<eng::ObjectRef> movingSpot;
    int MovingCount = 0;
    int co = 0;
    eng::ObjectRef toy;
    std::string SpellSound = "Sfx/JamesSpell", BrokenSound = "Sfx/ShieldBroken";

    void OpenFirst();
    void EnemyOpen();
    void EnemyAttack1();
    void EnemyAttack2();
    void EnemyAttack3();
    void Vudoz2Attack();
    void Vudoz3Attack();
    void Vudoz4Attack();
    void Vudoz5Attack();
    void JamesShield();
    void ShieldBuff();
    void Vudoz4MoveSpot();
    void Vudoz5MoveSpot();
    void moving();
    void FinishRun();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(JamesCam, SceneScript, TT_OP(OpenFirst), TT_OP(EnemyOpen), TT_OP(EnemyAttack1),
           TT_OP(EnemyAttack2), TT_OP(EnemyAttack3), TT_OP(Vudoz2Attack), TT_OP(Vudoz3Attack),
           TT_OP(Vudoz4Attack), TT_OP(Vudoz5Attack), TT_OP(JamesShield), TT_OP(ShieldBuff),
           TT_OP(Vudoz4MoveSpot), TT_OP(Vudoz5MoveSpot), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun))

  protected:
    std::string_view openingStep() const override { return ui::opName<&JamesCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {James.get(),  Vudoz1.get(), Vudoz2.get(), Vudoz3.get(),
                Vudoz4.get(), Vudoz5.get(), Enemy1.get()};
    }
    void resetProps() override;
};

// The templates "Load/ToyCam/Farrell" and "Load/ToyCam/James".
void registerFarrellJamesPreviews(eng::World& w);

} // namespace tt
