#pragma once
// The capsule pot of the Zero game. After each turn the units a side was just granted fall as capsules
// into its pot, one per unit, each showing the toy's figure. Poter holds the turn's drop lists that ZeroM
// fills, drops the capsules when its opening animation says "ready", and reports the end of the drop
// ("endSpawn") to ZeroM, or to the tutorial while the tutorial runs. ZeroRandomSpot is one capsule: its
// collider grows after creation, it falls under the scene's gravity and settles in the pot or on the
// ground, exactly once.

#include "engine/component.h"
#include "engine/handle.h"

#include <string>
#include <vector>

namespace tt {

class ZeroM;

struct SpawnToy {
    std::string name;
    int count = 0;
};

class Poter : public eng::Component {
  public:
    eng::Ref<ZeroM> ZeroM_;
    std::vector<SpawnToy> redSlot, blueSlot;
    std::string toy = "Load/Zero/Capsule"; // capsule template
    eng::ObjectRef redSpawnPoint, blueSpawnPoint, redSpawnPot, blueSpawnPot;
    bool spawn = false;
    std::string Swish = "PotOpen", Close = "PotClose";

    void update() override;
    void potOpen();
    void potStop();
    void ready() { spawn = true; }
    void endSpawn();

    TT_OPS(Poter, eng::Component, TT_OP(potOpen), TT_OP(potStop), TT_OP(ready), TT_OP(endSpawn))

  private:
    void drop(const std::vector<SpawnToy>& list, eng::Object* point, eng::Object* parent);
};

class ZeroRandomSpot : public eng::Component {
  public:
    bool hit = false;
    bool sizing = false;
    std::string Puff = "Load/Zero/Puff";
    bool sfx = false;

    void created() override;
    void started() override;
    void collisionEnter(eng::Object* other);
    void thePot();

    TT_OPS(ZeroRandomSpot, eng::Component, TT_OP(collisionEnter), TT_OP(thePot))

  private:
    eng::Routine grow();
    bool settled_ = false;
};

} // namespace tt
