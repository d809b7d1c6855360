#include "rules/toys/toy_ticks.h"

#include <algorithm>
#include <cmath>

namespace tt::toys::ticks {

namespace {

constexpr float kGravity = 9.8f;
constexpr float kLandingHeight = -0.02f;
constexpr float kFrame = 1.f / 60;
// A flight that has not come down after this many steps never will (a broken arc): it ends there.
constexpr long kLongestFlight = 60 * 10;

struct Flight {
    long steps = 0;
    float y = 0;
};

// The scene's arc, aimed and stepped as it does it, in floats.
Flight fly(float fromY, float apex, float toY, float clock) {
    const float higher = std::max(fromY, toY);
    if (!(apex > higher)) apex = higher + 0.5f;
    const float up = std::sqrt(2.f * kGravity * (apex - fromY));
    Flight f;
    float t = 0;
    f.y = fromY;
    while (f.steps < kLongestFlight) {
        t += kFrame * clock;
        f.y = fromY + (up * t - 0.5f * kGravity * t * t);
        ++f.steps;
        if (f.y <= kLandingHeight) break;
    }
    return f;
}

} // namespace

long arcSteps(float fromY, float apex, float toY, float clock) {
    return fly(fromY, apex, toY, clock).steps;
}

float arcLandingY(float fromY, float apex, float toY, float clock) {
    return fly(fromY, apex, toY, clock).y;
}

} // namespace tt::toys::ticks
