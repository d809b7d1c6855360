#pragma once
// The lightning mark on the battle's state. A mark holds a unit for three turns: out of every enemy
// search, chain and splash (hidden) and unable to move (lockMove), though it still attacks. Placed on
// a unit, it takes hold at once of every unit of the same side connected to it through the eight
// cells around each held one, so one mark holds the whole group. At the third turn start after it took
// hold, each mark gives its unit back, before the units' own turn-start steps run (a disguise decides
// for itself then whether it hides its unit): the unit is seen again, and free to move unless its
// moves were locked before the mark came or an ability of its own has locked its attacks since (a
// crouch, a cage, a tomb).
//
// What a mark holds lives on its unit (Unit::markedAt, Unit::lockedBeforeMark), so it is part of the
// value: copied, compared and hashed with the rest of the battle. A unit that dies while held leaves
// nothing to give back.

#include "rules/battle_state.h"

namespace tt::toys {

inline constexpr int kMarkTurns = 3;

// A mark on the unit's cell for the unit's side: holds it when it is alive and nothing hides it yet,
// and spreads from its cell at once, so the whole group around is held (a unit the mark could not
// hold, a disguised one, still passes it on to its neighbours). Answers how many units it took hold
// of; a StatusChanged "lightningMark" is told for each.
int placeLightningMark(Step& step, int unit);
// Every mark whose third turn start has come gives its unit back ("lightningMarkEnded").
void releaseLightningMarks(Step& step);

} // namespace tt::toys
