#pragma once
// Charlie's skill preview, the counterattack: every enemy blow on Charlie is answered by a blow from
// Charlie half a second after it lands, marked by a badge; the two then trade turn blows until the
// enemy falls.

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class CharlieCam : public PreviewScript {
  public:
    eng::ObjectRef Charlie, Enemy1;
    bool charlieAttack = false; // the blow under way is Charlie's own turn blow

    void spawnCharlie();
    void spawnEnemy();
    void EnemyAttack();
    void CharlieReAttack();
    void CharlieAttack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(CharlieCam, PreviewScript, TT_OP(spawnCharlie), TT_OP(spawnEnemy), TT_OP(EnemyAttack),
           TT_OP(CharlieReAttack), TT_OP(CharlieAttack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&CharlieCam::spawnCharlie>(); }
    std::vector<eng::Object*> actors() const override { return {Charlie.get(), Enemy1.get()}; }
};

// The template "Load/ToyCam/Charlie".
void registerCharliePreview(eng::World& w);

} // namespace tt
