#pragma once
// Esteban, the knight who sets fire: his projectile's landing strikes what the attack aimed at and
// lays a fire tile on the spot, which burns the enemy standing there at each of the next four turn
// starts for 40 % of his damage. He keeps 10 away from each enemy beside a destination.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class EstebanToy : public SliderToy {
  public:
    std::string fireTile;
    static constexpr float kFireShare = 0.4f;

    EstebanToy();
    void animAttack() override;
    void Hitted(eng::Object* target) override;
    void placeWeight(eng::Object* goal) override;

  protected:
    void setup() override;

  private:
    // Where the shot was aimed: the fire goes there even when the target is gone by the landing.
    int aimX_ = -1, aimZ_ = -1;
};

} // namespace tt
