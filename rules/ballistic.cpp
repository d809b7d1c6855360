/*
 * Solves a throw backwards from its apex: the climb gives the upward speed, which gives the flight
 * time.
 */
#include "rules/ballistic.h"

#include <algorithm>
#include <cmath>

namespace tt {

BallisticArc aimArc(eng::Vec3 start, eng::Vec3 target, float apexHeight, float g) {
    const float higher = std::max(start.y, target.y);
    if (!(apexHeight > higher)) apexHeight = higher + 0.5f;
    BallisticArc arc;
    arc.start = start;
    arc.g = g;
    arc.ty = std::sqrt(2.f * g * (apexHeight - start.y));
    float disc = 4.f * arc.ty * arc.ty - 8.f * g * (target.y - start.y);
    // With g 9.8, both heights 0 and apex 4.9, ty is 9.8 and this yields 2.
    arc.flightTime = (2.f * arc.ty + std::sqrt(std::max(disc, 0.f))) / (2.f * g);
    if (arc.flightTime > 0.f) {
        arc.tx = (target.x - start.x) / arc.flightTime;
        arc.tz = (target.z - start.z) / arc.flightTime;
    }
    return arc;
}

} // namespace tt
