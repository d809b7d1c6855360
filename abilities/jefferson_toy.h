#pragma once
// Jefferson, the bishop with the spear rush: after his blow on the target the rush runs on three more
// steps in the same direction, each as long as the offset from him to the target, hitting every enemy
// unit, castle tile and house it lands on.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class JeffersonToy : public SliderToy {
  public:
    std::string spearRush;

    JeffersonToy();
    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  private:
    void spear(int x, int z);
    // The target's tile and the step, taken when the attack starts.
    int tx_ = 0, tz_ = 0, dx_ = 0, dz_ = 0;
};

} // namespace tt
