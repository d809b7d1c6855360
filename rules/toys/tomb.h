#pragma once
// The tomb that Gili, Jerome and Rudolph leave at their first death. The tomb is the unit itself in
// another state: it stands on the unit's tile with half the unit's first lives, stays its side's
// target, and is kept out of the attack order. If it stands until the third turn change after, the
// toy stands again with 70 % of its lives; a tomb brought down removes the toy for good, at once.
//
// A tomb raised in the middle of the toy's own attack (a bite or a counter while Rudolph flies home)
// ends that attack there, once, and drops whatever of it was still under way: nothing of the toy is
// left open for the attack order or the inbox to wait on.

#include "rules/battle_state.h"

namespace tt::toys::tomb {

inline constexpr int kRiseTurns = 3;
inline constexpr float kTombShare = 0.5f;
inline constexpr float kRiseShare = 0.7f;

// The marks a tomb keeps on its unit; mark 0 stays the toy's own.
enum Mark { kTurns = 1, kTombLives = 2, kOwnFirstLives = 3 };

// Takes the tomb's lives from the loaded stats, once: every tomb of the unit has the same lives.
void enabled(Step& step, int self);
// The lethal hit: the first raises the tomb; one on the tomb removes the toy for good.
void death(Step& step, int self);
// Counts a turn change while the tomb stands; the third raises the toy.
void turnChange(Step& step, int self);

} // namespace tt::toys::tomb
