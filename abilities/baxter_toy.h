#pragma once
// Baxter, the bishop whose shot splashes: where it lands, every enemy unit and house on the 3 x 3
// block around the target's tile is hit, and the enemy castle once.

#include "abilities/unit_behaviour.h"

namespace tt {

class BaxterToy : public SliderToy {
  public:
    void attack() override;
    void Hitted(eng::Object* target) override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  private:
    // The target's tile when the attack started: the landing splashes there even if the target is
    // gone by then.
    int cx_ = 0, cz_ = 0;
};

} // namespace tt
