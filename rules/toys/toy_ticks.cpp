#include "rules/toys/toy_ticks.h"

#include "rules/ballistic.h"
#include "rules/toy_table.h"

namespace tt::toys::ticks {

namespace {

constexpr float kFrame = 1.f / 60;
// A flight that has not come down after this many steps never will (a broken arc): it ends there.
constexpr long kLongestFlight = 60 * 10;

struct Flight {
    long steps = 0;
    float y = 0;
};

// The scene's arc, aimed and stepped as it does it: a step a frame, the arc's time running at `clock`.
Flight fly(float fromY, float apex, float toY, float clock) {
    const BallisticArc arc = aimArc({0, fromY, 0}, {0, toY, 0}, apex);
    Flight f;
    float t = 0;
    f.y = fromY;
    while (f.steps < kLongestFlight) {
        t += kFrame * clock;
        f.y = arc.at(t).y;
        ++f.steps;
        if (f.y <= BallisticArc::kLandingHeight) break;
    }
    return f;
}

} // namespace

long arcSteps(float fromY, float apex, float toY, float clock) {
    return fly(fromY, apex, toY, clock).steps;
}

long followUpStrike(std::string_view toy) {
    const ToyEntry* e = findToy(toy);
    return of(e ? e->clips.attackLength : 1.0) + 1;
}

float arcLandingY(float fromY, float apex, float toY, float clock) {
    return fly(fromY, apex, toY, clock).y;
}

} // namespace tt::toys::ticks
