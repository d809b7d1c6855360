#pragma once
// Murphy, the king whose blow lands on the whole 3 x 3 block around his target: every enemy unit and
// house there, and the enemy castle once if the block touches it. He scores whole blocks.

#include "abilities/unit_behaviour.h"
#include "engine/math.h"

#include <string>

namespace tt {

class MurphyToy : public WalkerToy {
  public:
    std::string murphyRing;

    MurphyToy();
    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  private:
    // The tile of the target, taken when the attack starts: the target may be gone at the hit frame.
    int tx_ = 0, tz_ = 0;
    eng::Vec3 at_;
};

} // namespace tt
