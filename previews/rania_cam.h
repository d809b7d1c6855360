#pragma once
// Rania's skill preview, three shots in one turn: Rania, an archer, shoots twice at one enemy and
// once at a second; the second enemy makes one pawn move and strikes back; Rania's next arrow fells
// it. The arrows are the battle's own ranged shot (`shooter`), the walk the stage's.

#include <vector>

#include "engine/handle.h"
#include "previews/script_frame.h"

namespace eng {
class World;
}

namespace tt {

class RaniaCam : public SceneScript {
  public:
    eng::ObjectRef Rania, Enemy1, Enemy2;
    std::vector<eng::ObjectRef> movingSpot;
    int co = 0;
    eng::ObjectRef toy;

    void OpenEnemy();
    void OpenRania();
    void RaniaFirstAttack();
    void RaniaSecondAttack();
    void Enemy2MoveSpot();
    void moving();
    void FinishRun();
    void Enemy2Attack();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(RaniaCam, SceneScript, TT_OP(OpenEnemy), TT_OP(OpenRania), TT_OP(RaniaFirstAttack),
           TT_OP(RaniaSecondAttack), TT_OP(Enemy2MoveSpot), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun),
           TT_OP(Enemy2Attack), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&RaniaCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override { return {Rania.get(), Enemy1.get(), Enemy2.get()}; }
};

// The template "Load/ToyCam/Rania".
void registerRaniaPreview(eng::World& w);

} // namespace tt
