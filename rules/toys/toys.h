#pragma once
// The toys' abilities register themselves by toy name (TT_RULES_ABILITY) when their files are loaded.
// Linked as a static library, a file nothing refers to is left out with its registrations: the rules
// refer to linkToyAbilities(), which refers to every family's file, so all of them are always in.

namespace tt::toys {

void linkToyAbilities();

void linkPawns();
void linkRangedPawns();
void linkKings();
void linkRooks();
void linkQueens();
void linkBishops();
void linkLeapers();
void linkKnights();
void linkWalkers();
void linkSliders();
void linkCompanions();

} // namespace tt::toys
