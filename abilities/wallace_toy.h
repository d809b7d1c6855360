#pragma once
// Wallace, the rook on a deer: the first hit that leaves him below half his lives kills the deer.
// On foot he hits twice as hard, but each tile of a move costs more (move distance 1) and he glides
// at 1.2. While mounted, the deer runs with him.

#include "abilities/unit_behaviour.h"

#include <memory>
#include <string>

namespace eng {
class AnimatorController;
}

namespace tt {

class WallaceToy : public SliderToy {
  public:
    std::shared_ptr<const eng::AnimatorController> stand; // the set on foot; a copy of his own when unset
    eng::ObjectRef deerRide;                              // the deer model under him ("Deer" on the body)
    bool dieDeer = false;
    std::string Flares;
    std::string deerDieSound = "Sound/Toy/WallaceDeerDie";
    static constexpr float kFootSpeed = 1.2f;

    WallaceToy();
    void react(eng::Object* attacker);
    void placeWeight(eng::Object* goal) override;

    TT_OPS(WallaceToy, UnitBehaviour, TT_OP(react))

  protected:
    void setup() override;
    void running(bool on) override;
};

} // namespace tt
