#pragma once
// A battle state from one line of text, for tests and tools: clauses separated by ';', each a few
// words. Cells are written chess-like, a column letter and a row number ("c3": column 2, row 3).
//   red Adam c3 [lives=N dmg=N mve=N mvd=N attd=N lv=N shield lockMove lockAttack]   a unit
//   slot blue Rex 2 [lives=N ...]        a deck slot with 2 units still to place
//   castle red 500 [HUMAN] [dmg=N cost=N] a castle's lives (race, volley damage and price)
//   house blue d5 300                    a house of blue with 300 lives on d5
//   obstacle e7                          an obstacle
//   placement                            the placement is open
//   turn red                             red's move phase (after the placement)
//   attacks red                          red's move phase has ended; its attacks follow
//   energy 10                            the side in turn's energy
//   maxTurn 30 | seed 7
// A unit's stats default to 100 lives, 20 damage, move energy, move and attack distance 1.

#include <string>
#include <string_view>

#include "rules/battle_state.h"

namespace tt {

// The state the text describes; a clause it cannot read throws std::invalid_argument naming it.
BattleState stateFromText(std::string_view text);
// "c3" for column 2, row 3; and back (nothing for a malformed name).
std::string cellText(Cell c);
std::optional<Cell> cellFromText(std::string_view s);

} // namespace tt
