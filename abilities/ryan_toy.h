#pragma once
// Ryan, the bishop who sweeps: his blow strikes every enemy on the tiles next to both him and his
// target (the occupied tiles of his 3 x 3 square within 1.8 of the target), the enemy castle once
// however many of its parts lie there. His target score is what that sweep would take.

#include "abilities/unit_behaviour.h"

#include <functional>
#include <string>

namespace tt {

class RyanToy : public SliderToy {
  public:
    std::string Slash;
    eng::ObjectRef Sl; // the slash effect of the last attack; it removes itself

    RyanToy();
    void attack() override;
    void animAttack() override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;

  private:
    // f(first child) for each occupied tile around Ryan within reach of the target's tile.
    void sweepArea(const eng::Object& target, const std::function<void(eng::Object& first)>& f) const;
};

} // namespace tt
