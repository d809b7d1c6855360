#pragma once
// `shooter`: the launcher of a ranged unit, a normally inactive child object. The unit behaviour sets
// `target` and activates the launcher at the hit frame; the projectile flies a ballistic arc, and on
// landing the owner (the unit's move object) receives "Hitted"(target), whose handler applies the hit
// and ends the attack. The launcher then deactivates itself. Deactivating it in flight (its owner
// died) removes the projectile and sends nothing.

#include "engine/component.h"
#include "engine/handle.h"
#include "rules/ballistic.h"

#include <string>

namespace tt {

class shooter : public eng::Component {
  public:
    eng::ObjectRef shootJect;   // the projectile in flight
    eng::ObjectRef target;      // what the shot flies to
    eng::ObjectRef shootJecter; // projectile template (an inactive object)
    float tx = 0, ty = 0, tz = 0;
    float g = 9.8f;
    float elapsed_time = 0;
    float max_height = 3.f; // template value: the top of the arc
    eng::Vec3 start_pos;
    int speed = 2;         // flight time runs this many times as fast as real time
    eng::ObjectRef effect; // landing effect template
    eng::ObjectRef owner;  // receives "Hitted"
    std::string HitSound;

    void enabled() override;
    void disabled() override;
    void update() override;

  private:
    BallisticArc arc_;
};

} // namespace tt
