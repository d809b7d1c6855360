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
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(MurphyCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(MurphyOpen), TT_OP(MurphyAttack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&MurphyCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override;
    void resetProps() override;
};

// The template "Load/ToyCam/Murphy".
void registerMurphyPreview(eng::World& w);

} // namespace tt
