#pragma once
// Vudoz's skill preview, the plain pawn: five red Vudozes advance one pawn move at a time, eight
// walks in all, then strike the one blue enemy in turn until it falls. Then it all starts again.

#include <vector>

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class VudozCam : public PreviewScript {
  public:
    eng::ObjectRef Enemy1;
    std::vector<eng::ObjectRef> movingSpot; // the eight walk destinations, in walk order
    eng::ObjectRef Vudoz1, Vudoz2, Vudoz3, Vudoz4, Vudoz5;
    int MovingCount = 0; // walks finished in this run
    int co = 0;
    eng::ObjectRef toy;

    void OpenFirst();
    void Vudoz1MoveSpot() { walkStep(Vudoz1, 0); }
    void Vudoz2MoveSpot() { walkStep(Vudoz2, 1); }
    void Vudoz3MoveSpot() { walkStep(Vudoz3, 2); }
    void Vudoz4MoveSpot() { walkStep(Vudoz4, 3); }
    void Vudoz5MoveSpot() { walkStep(Vudoz5, 4); }
    void Vudoz1MoveSpot2() { walkStep(Vudoz1, 5); }
    void Vudoz2MoveSpot2() { walkStep(Vudoz2, 6); }
    void Vudoz3MoveSpot2() { walkStep(Vudoz3, 7); }
    void moving();
    void FinishRun();
    void Vudoz1Attack() { attackStep(1); }
    void Vudoz2Attack() { attackStep(2); }
    void Vudoz3Attack() { attackStep(3); }
    void Vudoz4Attack() { attackStep(4); }
    void Vudoz5Attack() { attackStep(5); }
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(VudozCam, PreviewScript, TT_OP(OpenFirst), TT_OP(Vudoz1MoveSpot), TT_OP(Vudoz2MoveSpot),
           TT_OP(Vudoz3MoveSpot), TT_OP(Vudoz4MoveSpot), TT_OP(Vudoz5MoveSpot), TT_OP(Vudoz1MoveSpot2),
           TT_OP(Vudoz2MoveSpot2), TT_OP(Vudoz3MoveSpot2), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun),
           TT_OP(Vudoz1Attack), TT_OP(Vudoz2Attack), TT_OP(Vudoz3Attack), TT_OP(Vudoz4Attack),
           TT_OP(Vudoz5Attack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&VudozCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(), Vudoz5.get(), Enemy1.get()};
    }
    void resetProps() override { MovingCount = 0; }

  private:
    void walkStep(const eng::ObjectRef& who, int spot);
    void attackStep(int n);
    eng::Object* vudoz(int n) const;
};

// The template "Load/ToyCam/Vudoz".
void registerVudozPreview(eng::World& w);

} // namespace tt
