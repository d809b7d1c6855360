#pragma once
// The computer opponent on the battle state: a pure function of a state giving the calls the computer
// sends and the tick it sends each at. It never changes the state it is given; where it must see what
// its own calls lead to (a unit's next stop, energy left, a tile taken by its own placement) it plays
// them on a copy and runs the copy's clock through its pauses.
//
// It plays blue and decides as the scene's computer does:
//   placement   spreads part of its army over the free cells of rows 0..6 of its half, the units
//               of each placement class on the rows that suit it, in a drawn order, a pause apart
//   turn start  a castle volley when the board is worth one (many enemies in the castle's zone, or
//               many lives lost for the Elf heal), then reinforcements around the enemy units and
//               houses in its half (at least two), then one planning pass: the cells around every
//               enemy are scored for each unit that has nothing to strike yet, the pairs sorted by
//               score per move, and every unit given at most one destination; the units walk stop
//               by stop, paying energy, until nothing can move; then the turn is ended
// Its draws (orders, pauses, aims) come from a copy of the state's own random source, so a replay of
// the same state draws the same and the battle's own draws are left as they are.

#include <vector>

#include "rules/battle_state.h"

namespace tt {

struct TimedCall {
    long tick = 0; // the tick the computer sends the call at
    BattleCall call;
    friend bool operator==(const TimedCall&, const TimedCall&) = default;
};

// The computer's pace and limits, in one place. The pauses are a human player's: fast enough that a
// turn never runs out on an ordinary board, slow enough that the other side can follow each move.
struct ComputerPace {
    static constexpr long kSpawnMin = 18, kSpawnMax = 42;    // 0.3 .. 0.7 s between placements
    static constexpr long kMoveMin = 30, kMoveMax = 78;      // 0.5 .. 1.3 s between moves
    static constexpr long kThinkBeforeMoves = 120;           // 2 s before a turn's first step
    static constexpr long kBeforeVolley = 60;                // 1 s before a volley's first aim
    static constexpr long kAfterVolley = 270;                // 4.5 s from the volley to the moves
    static constexpr long kAimEvery = 30;                    // 0.5 s between two aims
    static constexpr long kAimingMin = 90, kAimingMax = 192; // 1.5 .. 3.2 s of aiming in all
    static constexpr long kElfHealAfter = 30;                // the heal goes 0.5 s after its mark
    static constexpr long kTimeLeftToAct = 600;              // no volley or reinforcement under 10 s
    // A turn stops taking reinforcements once its side has this many units on the board.
    static constexpr int kUnitCap = 10;
    // The last row of blue's deployment, counted from its back row.
    static constexpr int kLastSpawnRow = 6;
    // Reinforcements around one enemy unit or house at most, and at least this many in all.
    static constexpr int kPerEnemy = 3;
    static constexpr int kMinReinforcements = 2;
    // A volley of the Human, Undead or Goblin castle needs more enemy units in its zone than this...
    static constexpr int kVolleyEnemies = 8;
    // ...the Elf heal more lives lost by the own units in the zone than this.
    static constexpr int kHealLivesLost = 300;
};

// One planned destination: the unit and the stops of its way there, for tests and the bench to read.
struct ComputerGoal {
    int unit = -1;
    Cell site;
    std::vector<Cell> stops;
    int score = 0; // how good the destination is, danger taken off
    friend bool operator==(const ComputerGoal&, const ComputerGoal&) = default;
};

// The planning pass alone on the state as it is: every goal in the order the units will walk.
std::vector<ComputerGoal> planComputerMoves(const BattleState& state);

// What the computer sends from the state's tick on: in the placement, its first deployment; at the
// start of its move phase, its whole turn up to the end-turn call. Empty at any other moment.
std::vector<TimedCall> computerCalls(const BattleState& state);

} // namespace tt
