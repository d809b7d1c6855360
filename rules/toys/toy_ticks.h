#pragma once
// The timings only the toys' own abilities use, in ticks of the battle's clock, each from what the
// scene shows today. The timings every unit shares (hit frames, shots, leaps, walks, death clips) are
// the state's (rules/ticks.h).

#include "rules/ticks.h"

namespace tt::toys::ticks {

// The state's timings are reached through the same name.
using namespace tt::ticks;

// A dog's leap at its enemy: an apex 1.2 above the board under 9.8 g is 0.99 s of arc time, flown on
// a clock twice the scene's.
inline constexpr long kDogOut = of(0.99 / 2);
// Home again on a 1.6 x clock, from the tick after the bite (the bite is the landing's own step).
inline constexpr long kDogHome = 1 + of(0.99 / 1.6);
// A dog's death clip, from its death to its soul effect; it stays in the pack until then.
inline constexpr long kDogDeath = of(0.6);

// Matthew's afterimage stands half a second after the move order that left its tile.
inline constexpr long kAfterimageDelay = of(0.5);
// His dash keeps the body on its target for a second.
inline constexpr long kDashHold = of(1);

// Rudy's dash to the mirror tile at 5 units a second, whatever his glide speed.
inline constexpr double kRudyDashPerUnit = 1 / 5.0;

} // namespace tt::toys::ticks
