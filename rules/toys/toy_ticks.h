#pragma once
// The timings only the toys' own abilities use, in ticks of the battle's clock, each from what the
// scene shows today. The timings every unit shares (hit frames, shots, walks, death clips) are the
// state's (rules/ticks.h).
//
// How the scene's seconds become ticks. A call takes effect at the start of its tick, before the
// state runs that tick, where the scene's frame of that tick begins: a wait the call starts ends one
// tick later in the state's count than its seconds say (`callWait`). The scene flies a leap or a dog
// as a routine that steps a ballistic arc once a frame (its 0.01 s wait is always less than a frame):
// each step adds one frame's time (1/60 s, as a float) times the flight's clock to the arc's time,
// and the step that brings the body to the landing height (-0.02) or below is the landing. The first
// step comes with the frame that orders the flight, so it lands `arcSteps - 1` ticks after that
// frame. Rounding the arc's time in seconds instead lands some ticks off; counting the steps as the
// scene counts them, in its float arithmetic, lands on its frame.

#include "rules/ticks.h"

#include <string_view>

namespace tt::toys::ticks {

// The state's timings are reached through the same name.
using namespace tt::ticks;

// A wait a call starts, in the state's ticks after the call: its seconds and the tick the call's own
// tick has not run yet.
constexpr long callWait(double seconds) {
    return of(seconds) + 1;
}

// The steps a scene's arc flight takes from a height `fromY` over a top at `apex` down to a target at
// `toY`, then below the landing height, at `clock` times the scene's clock.
long arcSteps(float fromY, float apex, float toY, float clock);
// Where that flight's last step left the body: the start of a flight home aimed from there.
float arcLandingY(float fromY, float apex, float toY, float clock);

// A leaper's leap (Nero, Rudolph): a top 2.5 above the board, on a clock twice the scene's out to the
// target, 1.6 x home from where he came down, 1.5 x for a move. The scene's leap out starts the tick
// after the state's attack starts and a move's with the frame of its call, so each lands after as
// many ticks as its arc takes steps; the way home starts the frame after the landing.
inline constexpr float kLeapApex = 2.5f;
inline const long kLeapOut = arcSteps(0, kLeapApex, 0, 2);
inline const long kLeapHome = arcSteps(arcLandingY(0, kLeapApex, 0, 2), kLeapApex, 0, 1.6f);
inline const long kLeapMove = arcSteps(0, kLeapApex, 0, 1.5f);

// A dog's leap at its enemy: a top 1.2 above the board, on a clock twice the scene's, from the frame
// of the hit that sends it; home from the board (it is set down there after the bite) on 1.6 x, from
// the frame after the bite.
inline constexpr float kDogApex = 1.2f;
inline const long kDogOut = arcSteps(0, kDogApex, 0, 2) - 1;
inline const long kDogHome = arcSteps(0, kDogApex, 0, 1.6f);
// A dog's death clip, from its death to its soul effect; it stays in the pack until then.
inline constexpr long kDogDeath = of(0.6);

// Matthew's afterimage stands half a second after the move order that left its tile.
inline constexpr long kAfterimageDelay = callWait(0.5);
// His dash keeps the body on its target for a second.
inline constexpr long kDashHold = of(1);

// A strike ordered while the body's attack clip still plays (Walter's follow-up at his hit frame,
// Rudy's next link when his dash is over): an attack cannot restart the clip, so the new swing waits
// for it to run out, stands a frame and only then begins: its hit frame falls a whole clip and a tick
// after the strike before.
long followUpStrike(std::string_view toy);

// Rudy's dash to the mirror tile at 5 units a second, whatever his glide speed.
inline constexpr double kRudyDashPerUnit = 1 / 5.0;

} // namespace tt::toys::ticks
