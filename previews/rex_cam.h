#pragma once
// Rex's skill preview, the king's heal: four blue enemies strike Rex's five Vudozes; two Vudozes walk
// up, and Rex and three Vudozes strike back; then Rex heals three Vudozes by 200 lives each.

#include <vector>

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class RexCam : public PreviewScript {
  public:
    eng::ObjectRef Rex;
    eng::ObjectRef RexHeal; // Rex's heal effect
    eng::ObjectRef Enemy1, Enemy2, Enemy3, Enemy4;
    eng::ObjectRef Vudoz1, Vudoz2, Vudoz3, Vudoz4, Vudoz5; // Vudoz2, 3 and 5 carry a "healBall"
    int co = 0;                                            // the walk under way: 0 Vudoz2, 1 Vudoz4
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot; // [0] Vudoz2's destination, [1] Vudoz4's
    eng::ObjectRef targetHeal;              // marks the heal's targets
    static constexpr int kHeal = 200;

    void OpenRex();
    void OpenEnemy1() { enter({Enemy1.get()}); }
    void OpenEnemy2() { enter({Enemy2.get()}); }
    void OpenEnemy3() { enter({Enemy3.get()}); }
    void OpenEnemy4();
    void Enemy1Attack() { chain(0); }
    void Enemy2Attack() { chain(1); }
    void Enemy3Attack() { chain(2); }
    void Enemy4Attack() { chain(3); }
    void Vudoz2MoveSpot() { walkStep(Vudoz2, 0); }
    void Vudoz4MoveSpot() { walkStep(Vudoz4, 1); }
    void moving();
    void FinishRun();
    void RexAttack() { chain(4); }
    void Vudoz2Attack() { chain(5); }
    void Vudoz3Attack() { chain(6); }
    void Vudoz4Attack() { chain(7); }
    void RexEffect();
    void HealRex();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(RexCam, PreviewScript, TT_OP(OpenRex), TT_OP(OpenEnemy1), TT_OP(OpenEnemy2), TT_OP(OpenEnemy3),
           TT_OP(OpenEnemy4), TT_OP(Enemy1Attack), TT_OP(Enemy2Attack), TT_OP(Enemy3Attack),
           TT_OP(Enemy4Attack), TT_OP(Vudoz2MoveSpot), TT_OP(Vudoz4MoveSpot), TT_OP(moving),
           TT_OP_FOR(kFinishRun, FinishRun), TT_OP(RexAttack), TT_OP(Vudoz2Attack), TT_OP(Vudoz3Attack),
           TT_OP(Vudoz4Attack), TT_OP(RexEffect), TT_OP(HealRex))

  protected:
    std::string_view openingStep() const override { return ui::opName<&RexCam::OpenRex>(); }
    std::vector<eng::Object*> actors() const override {
        return {Rex.get(),    Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(),
                Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(), Vudoz5.get()};
    }
    void resetProps() override;

  private:
    // Attack step `i` of the two chains (four enemy blows, then Rex's and three Vudoz blows).
    void chain(int i);
    void walkStep(const eng::ObjectRef& who, int spot);
};

// The template "Load/ToyCam/Rex".
void registerRexPreview(eng::World& w);

} // namespace tt
