#pragma once
// Neal, the bishop who rages: the first hit that leaves him below half his first lives doubles his
// damage for good, and from then on every blow of his is a slash over the 3 x 3 block around himself.

#include "abilities/unit_behaviour.h"

#include <string>

namespace tt {

class NealToy : public SliderToy {
  public:
    eng::ObjectRef ExtremeHot; // the rage effect on the body, hidden until the rage
    eng::ObjectRef Slash;      // the slash effect on the body, shown at each enraged blow
    bool hot = false;
    std::string AngrySound = "Sound/Battle/NealAngry";

    void react(eng::Object* attacker);
    void animAttack() override;
    // Every target alike (0): the pick among those in range is drawn at random.
    void checkWeight(eng::Object*) override { weightZero(); }
    void placeWeight(eng::Object* goal) override;

    TT_OPS(NealToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;
};

} // namespace tt
