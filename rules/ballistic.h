#pragma once
// The ballistic arc that shots and leaps fly: from a start point toward a target point over an apex
// height, under gravity g. The flight ends once the height is -0.02 or lower. Used by the ranged shot
// (battle/ranged_shot.h), the leaping toys and the state's flight times (rules/toys/toy_ticks.h).

#include "engine/math.h"

namespace tt {

struct BallisticArc {
    eng::Vec3 start;
    float tx = 0, ty = 0, tz = 0; // speeds per unit of flight time
    float g = 9.8f;
    float flightTime = 0; // the later moment the arc passes the target's height

    eng::Vec3 at(float t) const { return start + eng::Vec3{tx * t, ty * t - 0.5f * g * t * t, tz * t}; }
    static constexpr float kLandingHeight = -0.02f;
};

// The arc from `start` to `target` with its top at `apexHeight`. An apex at or below the start or the
// target has no real flight time (the square root of a negative, or a zero time to divide by); such an
// apex is raised to half a unit above the higher of the two, so the shot still flies and lands.
BallisticArc aimArc(eng::Vec3 start, eng::Vec3 target, float apexHeight, float g = 9.8f);

} // namespace tt
