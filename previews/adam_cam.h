#pragma once
// Adam's skill preview, the house: Adam raises his house; an enemy pawn walks up and strikes it twice
// until it collapses, while Adam strikes back and fells the enemy with his second blow.

#include <vector>

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class AdamCam : public PreviewScript {
  public:
    eng::ObjectRef Adam;
    eng::ObjectRef AdamMove;      // shown with Adam
    eng::ObjectRef AdamHouse;     // the house: an actor with lives, "openAdamHouse", "closeAdamHouse"
    eng::ObjectRef AdamHouseLive; // shown while the house stands
    eng::ObjectRef Enemy;
    eng::ObjectRef EnemyMove;
    eng::ObjectRef InfoFirst;            // hidden once the house is up
    std::vector<eng::ObjectRef> TileMap; // the row ahead of the enemy; the middle one is its goal

    void FirstStatue();
    void HouseOpen();
    void EnemyOpen();
    void EnemyWalkStatue();
    void EnemyWalk();
    void FinishRun();
    void EnemyAttack();
    void AdamAttack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void AdamHouseDeath();
    void ReTurn() override;

    TT_OPS(AdamCam, PreviewScript, TT_OP(FirstStatue), TT_OP(HouseOpen), TT_OP(EnemyOpen),
           TT_OP(EnemyWalkStatue), TT_OP(EnemyWalk), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(EnemyAttack),
           TT_OP(AdamAttack), TT_OP(AdamHouseDeath))

  protected:
    std::string_view openingStep() const override { return ui::opName<&AdamCam::FirstStatue>(); }
    float openingDelay() const override { return 0; }
    std::vector<eng::Object*> actors() const override { return {AdamHouse.get(), Adam.get(), Enemy.get()}; }
    void resetProps() override;
};

// The template "Load/ToyCam/Adam".
void registerAdamPreview(eng::World& w);

} // namespace tt
