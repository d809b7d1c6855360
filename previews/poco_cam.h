#pragma once
// Poco's skill preview, the power of the fallen: five red Pocos fight three enemies, and whenever a
// Poco falls the survivors grow stronger (60, 120, 240, 480, 960) under a growing mark; the last Poco
// walks one pawn move and finishes the last enemy with 960.

#include <vector>

#include "engine/handle.h"
#include "previews/power_mark.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class PocoCam : public PreviewScript {
  public:
    eng::ObjectRef Poco1, Poco2, Poco3, Poco4, Poco5;
    eng::ObjectRef Enemy1, Enemy2, Enemy3;
    std::vector<eng::ObjectRef> movingSpot;
    int co = 0;
    eng::ObjectRef toy;
    eng::ObjectRef deathEffectONE[4]; // one shown for each fallen Poco, in the order of falling
    PowerLooks power;                 // the power-up's glow material and effect templates
    PowerMark marks[3];               // the power-up of Poco2, Poco3 and Poco4

    void OpenEnemy();
    void OpenPoco1();
    void OpenPoco2();
    void OpenPoco3();
    void OpenPoco4();
    void OpenPoco1Attack();
    void OpenPoco2Attack();
    void OpenPoco3Attack();
    void Enemy1Attack1();
    void Enemy3Spawn();
    void Enemy2Attack1();
    void Enemy3Attack1();
    void Poco5Spawn();
    void OpenPoco5Attack();
    void OpenPoco2Attack2();
    void Enemy3Attack2();
    void Poco2MovePot();
    void moving();
    void FinishRun();
    void OpenPoco2Attack3();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(PocoCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(OpenPoco1), TT_OP(OpenPoco2), TT_OP(OpenPoco3),
           TT_OP(OpenPoco4), TT_OP(OpenPoco1Attack), TT_OP(OpenPoco2Attack), TT_OP(OpenPoco3Attack),
           TT_OP(Enemy1Attack1), TT_OP(Enemy3Spawn), TT_OP(Enemy2Attack1), TT_OP(Enemy3Attack1),
           TT_OP(Poco5Spawn), TT_OP(OpenPoco5Attack), TT_OP(OpenPoco2Attack2), TT_OP(Enemy3Attack2),
           TT_OP(Poco2MovePot), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(OpenPoco2Attack3))

    static constexpr int kBaseDamage = 60;

  protected:
    std::string_view openingStep() const override { return ui::opName<&PocoCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Poco1.get(), Poco2.get(),  Poco3.get(),  Poco4.get(),
                Poco5.get(), Enemy1.get(), Enemy2.get(), Enemy3.get()};
    }
    void resetProps() override;

  private:
    // The power-up of `level` on the Poco of mark slot `slot`, with its new damage.
    void powerUp(eng::Object* poco, int slot, int level, int damage);
    void restartSideEffect(eng::Object* poco);
};

// The template "Load/ToyCam/Poco".
void registerPocoPreview(eng::World& w);

} // namespace tt
