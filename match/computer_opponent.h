#pragma once
// The computer opponent's side of a match set-up: its made-up name and rating, a deck drawn from lists of
// toy names by grade, and a castle race drawn by weight. The lists belong to one matching screen, which
// is made anew for every search; a drawn toy leaves its list so no toy is drawn twice.

#include "match/match_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace tt {

// Uniform integer in [lo, hi).
using RangeFn = std::function<int(int lo, int hi)>;

struct ComputerLists {
    std::vector<std::string> pawnPotAi, rookPotAi, bishopPotAi, knightPotAi, queenPotAi, kingPotAi;
    std::vector<std::string> castlePotAi; // race words; the first four are drawn, the first most often
    std::vector<std::string> fakeUser;    // nicknames; the first ten are drawn
    std::vector<std::string> fakeTtab;    // ratings as decimal text, entry for entry with fakeUser
};

// The matching screen's lists: the toys of the table by piece kind (Zeki, who moves like no piece, is
// never drawn), the races with Human most likely, and ten made-up players.
ComputerLists defaultComputerLists();

struct DrawnSlot {
    std::string name;
    int level = 0;
    int count = 0;
};

// Slots 1..4 are four different pawn toys; slots 5..8 come from the rook (30 %), bishop (25 %), knight
// (25 %), queen (15 %) or king (5 %) list. Each slot takes the player's own level of the same slot and
// the units per slot that `unitsOf` gives for the toy. Draws in the fixed order the screens rely on.
std::vector<DrawnSlot> drawComputerDeck(ComputerLists& lists, const std::array<int, kDeckSlots>& ownLevels,
                                        const std::function<int(const std::string&)>& unitsOf,
                                        const RangeFn& range);

// castlePotAi[0] 55 %, [1] 25 %, [2] 15 %, [3] 5 %.
std::string drawComputerRace(const ComputerLists& lists, const RangeFn& range);

} // namespace tt
