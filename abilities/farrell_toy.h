#pragma once
// Farrell, the plain rook with a temper: the slider handlers, plus the rage. The first hit that leaves
// him below half his lives enrages him for good: his damage doubles, his body takes the enraged
// animation set and shows the rage effect. Enraged, he keeps away from tiles next to enemies.

#include "abilities/unit_behaviour.h"

#include <memory>
#include <string>

namespace eng {
class AnimatorController;
}

namespace tt {

class FarrellToy : public SliderToy {
  public:
    std::shared_ptr<const eng::AnimatorController> Extreme; // the enraged set; a copy of his own when unset
    eng::ObjectRef ExtremeHot; // the rage effect on the body, hidden until the rage
    bool hot = false;
    std::string AngrySound = "Sound/Toy/FarrellAngry";

    void react(eng::Object* attacker);
    void placeWeight(eng::Object* goal) override;

    TT_OPS(FarrellToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;
};

} // namespace tt
