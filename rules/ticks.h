#pragma once
// Every gameplay timing of the battle, in ticks of the battle's fixed clock (60 a second). Both clients
// advance the same ticks whatever their frame rate, so a blow, a landing or a timer running out falls
// on the same tick everywhere. Each value is what the scene shows today, turned into ticks, so that the
// state's events fall where the scene's animations do.

#include <string_view>

namespace tt::ticks {

// One tick is 1/60 s: the frame rate the scene is drawn for, fine enough that no clip event moves by
// more than half a frame when rounded onto it.
inline constexpr int kPerSecond = 60;

// Seconds (a clip time, a speed) as whole ticks, rounded to the nearest.
constexpr long of(double seconds) {
    return static_cast<long>(seconds * kPerSecond + (seconds >= 0 ? 0.5 : -0.5));
}
// Ticks as seconds, for what the scene shows and schedules on the World's clock.
constexpr float secondsOf(long ticks) {
    return static_cast<float>(ticks) / kPerSecond;
}

// The placement and a side's turn run 30 s unless the match's rules say otherwise (the lobby's rules):
// a move phase is enough to read the board, select and move a few units or aim the castle, and short
// enough that a 30-turn match stays within a phone session; both sides place their first units at
// once in the same half-minute.
inline constexpr long kPlacement = of(30);
inline constexpr long kTurn = of(30);
// A side that did nothing in its previous turn gets 10 s: an absent player does not hold the match.
inline constexpr long kIdleTurn = of(10);
// From the end of the move phase to the first attacker: the banner and the camera's turn (1.5 s).
inline constexpr long kAttackDelay = of(1.5);
// From the last attack of a phase to the other side's turn (2 s): the last hit's clip plays out.
inline constexpr long kNextTurnDelay = of(2);

// A walker's path walk: 2.5 board units a second, one tile a unit (the path walk's default speed).
inline constexpr long kWalkPerTile = of(1 / 2.5);
// A slider's glide: 3 board units a second in a straight line (the toy table's glide speed).
inline constexpr double kGlidePerUnit = 1 / 3.0;
// A slider's glide time over the straight distance from one cell to another, at least one tick.
long glideTicks(int dx, int dz);

// A ranged toy's or a castle's projectile: an arc three units high under 9.8 g flown at twice real
// time, about 0.78 s from release to landing over the board's distances.
inline constexpr long kShotFlight = of(0.78);
// A ranged toy's own shot flies lower: from its launcher one unit above the body over a top 2.5 above
// the board, down to just below the board, (sqrt(2 g 1.5) + sqrt(2 g 2.52)) / g = 1.27 s of arc at
// 9.8 g, flown at twice real time; stepped a tick at a time it is below the board after 39 steps and
// lands on the next tick.
inline constexpr long kLauncherShotFlight = 40;
// A castle volley: the Human arrows go 0.12 s apart, the Gobline cannon balls 0.8 s; the Undead
// lightning strikes 1 s after it is called down; the Elf heal reaches its units 2 s after the shot.
inline constexpr long kArrowGap = of(0.12);
inline constexpr long kCannonGap = of(0.8);
inline constexpr long kLightning = of(1);
inline constexpr long kElfHeal = of(2);
// A counter-attack (Charlie) answers at its own clip's hit frame after the blow it answers.
inline constexpr long kCounterDelay = of(0.45);
// A draining castle's bar empties at half its length a second: a full castle falls after 2 s.
inline constexpr long kDrainFull = of(2);
// A replayed log that ran to its end: the battle runs on by itself after the last call (attacks, timers,
// idle turns to the turn limit, a drain) at most this long, 4 minutes: more than the eight 30 s turns
// and their attacks two sides idle to the end can still take.
inline constexpr long kRunOnAfterLog = of(240);
// What a client's last heartbeat says it has covered once it sends no more calls for any tick: every
// tick. A record whose heartbeats stop short of it ends where that client stopped.
inline constexpr long kEveryTick = 0x7fffffff;

// The clip timings of a toy (the toy table's), in ticks: the hit frame after the attack starts, and
// the death clip from the lethal hit to the unit leaving the board. An unknown toy takes the melee
// clip's values.
struct ClipTicks {
    long hitFrame = of(0.45);
    long death = of(1.2);
};
ClipTicks clipTicksOf(std::string_view toy);

} // namespace tt::ticks
