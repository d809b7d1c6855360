#pragma once
// Murphy's skill preview, the ring blow: the red king faces six blue enemies, and one blow shows his
// ring and strikes all six at once.

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class MurphyCam : public PreviewScript {
  public:
    eng::ObjectRef Murphy;
    eng::ObjectRef Enemy[6];
    eng::ObjectRef murphyRing; // shown at the blow
    eng::ObjectRef Arrow;      // shown when Murphy comes out; hidden at any fall
    eng::ObjectRef TargetSign; // shown as Murphy strikes; hidden at any fall

    void OpenEnemy();
    void MurphyOpen();
    void MurphyAttack();
    void animAttack();
    void death(eng::ObjectRef actor);
    void ReTurn();
    void redTurn() override { PreviewScript::redTurn(); }
    void blueTurn() override { PreviewScript::blueTurn(); }

    TT_OPS(MurphyCam, eng::Component, TT_OP(OpenEnemy), TT_OP(MurphyOpen), TT_OP(MurphyAttack),
           TT_OP(animAttack), TT_OP(death), TT_OP(ReTurn), TT_OP(redTurn), TT_OP(blueTurn))

  protected:
    const char* openingStep() const override { return "OpenEnemy"; }
    std::vector<eng::Object*> actors() const override;
    void resetProps() override;
};

// The template "Load/ToyCam/Murphy".
void registerMurphyPreview(eng::World& w);

} // namespace tt
