#pragma once
// Waldo's skill preview, the turncoats: three enemy pawns beside the red king take his colours, and
// after the fourth enemy has struck one of them, the three strike the fourth in turn until it falls.

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class WaldoCam : public PreviewScript {
  public:
    eng::ObjectRef Waldo;
    eng::ObjectRef Enemy1, Enemy2, Enemy3, Enemy4;
    eng::Color WaldoColor;  // Waldo's bar frame, taken when the stage is first shown
    eng::Color EnemyColor;  // Enemy1's
    eng::ObjectRef aura;    // the ground effect under a pawn that changes sides
    eng::ObjectRef waldoEf; // the effect above it
    std::string WaldoTeamSound = "Sound/Toy/WaldoTeam";
    std::vector<eng::ObjectRef> waldoTeam; // the pawns that change sides

    void enabled() override;

    void OpenEnemy();
    void WaldoOpen();
    void WaldoTeam();
    void AttackEnemy4();
    void AttackEnemy1();
    void AttackEnemy2();
    void AttackEnemy3();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(WaldoCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(WaldoOpen), TT_OP(WaldoTeam), TT_OP(AttackEnemy4),
           TT_OP(AttackEnemy1), TT_OP(AttackEnemy2), TT_OP(AttackEnemy3))

  protected:
    std::string_view openingStep() const override { return ui::opName<&WaldoCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Waldo.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()};
    }
    void resetProps() override;

  private:
    bool coloursTaken_ = false;
    std::vector<eng::ObjectRef> marks_; // this loop's effects above the turncoats
};

// The template "Load/ToyCam/Waldo".
void registerWaldoPreview(eng::World& w);

} // namespace tt
