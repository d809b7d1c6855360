#pragma once
// The toy panel's rules as small exact functions: what a roster card shows for a level and a number of
// copies, the order of the seven roster sorts, the price of a level-up and whether the player can pay
// it. Nothing here touches a World; the cards, the popups and the level-up write call these.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace tt {

inline constexpr int kTopToyLevel = 12;

// Grade words in index order; the index of a word, 0 for anything else (an unknown word sorts as pawn).
inline constexpr std::array<std::string_view, 7> kGradeWords = {"pawn",  "rook", "bishop", "knight",
                                                                "queen", "king", "joker"};
int gradeIndex(std::string_view word);
bool isGradeWord(std::string_view word);

// ---- a roster card -----------------------------------------------------------------------------------

enum class CardLook { NotOwned, Owned, Maxed };

// Owned once the toy rose above level 1 or holds a copy.
bool ownsToy(int level, int copies);
CardLook cardLook(int level, int copies);
// The level-up marker: enough copies for the step from `level` (the maxed card keeps its marker object,
// but never its arrow).
bool showsLevelUpMarker(int level, int copies, int needCopies);

// A toy stat record's per-level field; 0 outside 1..13 (a level the record has no field for).
int statAt(const Vaultmere::ToyStatSd& s, std::string_view prefix, int level);

// The figures one fill writes to the card's status (`CharacterStatus`).
struct CardFigures {
    int level = 1;
    std::string count; // units per deck slot, decimal
    int Gcount = 0;    // copies held
    int attackDistance = 0, moveDistance = 0;
    std::string moveEnergy;
    std::string live, damage, Nlive, Ndamage, NneedTime;
    int needCard = 0, nextCard = 0;
    int timechip = 0;
    std::string grade;
    int qt = 0;
};
CardFigures cardFigures(const Vaultmere::ToyStatSd& stats, int level, int copies, int timeChips);

// The four per-level lists (entry k - 1 for level k, k = 1..12).
struct LevelLists {
    std::vector<int> live, damage, count, needTime;
};
LevelLists levelLists(const Vaultmere::ToyStatSd& stats);

// ---- the roster sorts --------------------------------------------------------------------------------

enum class RosterSort { Count, Level, Damage, Live, MoveEnergy, GradeUp, GradeDown };

// One row of a capture: a card's figures as the sort reads them.
struct RosterRow {
    int toyOrder = 0; // the toy's place in the fixed toy order: the last tie-break, so every sort is total
    int level = 0, count = 0, damage = 0, live = 0, moveEnergy = 0, grade = 0;
    bool owned = false;
};

// The rows in display order (indices into `rows`): owned toys first, each group in sort order; every key
// descending but the move energy and the grade-down key; ties broken by the fixed toy order.
std::vector<int> rosterOrder(const std::vector<RosterRow>& rows, RosterSort sort);

// A figure text read as a number: a text never written, or not a number, counts 0.
int figureOf(std::string_view text);

// ---- the level-up ------------------------------------------------------------------------------------

struct LevelUpQuote {
    int from = 1, to = 2;
    int needCard = 0, needTime = 0;   // summed over the steps from..to-1
    int gainLive = 0, gainDamage = 0; // the figures at `to` minus those at `from`
};
// The price of going from `from` to `to` with the card's lists; nullopt when the target is not a
// level above `from` and at most 12, or the lists are short.
std::optional<LevelUpQuote> quoteLevelUp(const LevelLists& lists, int from, int to);

enum class LevelUpRefusal { None, LackOfTimeChip, LackOfToy };
// A balance equal to the price pays it, for copies and time chips alike (the same rule as the slot
// unlock and the currency shop). Time chips are tested first: with both short only that is said.
LevelUpRefusal checkLevelUp(int copiesHeld, int timeChipsHeld, const LevelUpQuote& quote);

// The next target when stepping up or down inside from+1..12; nullopt when the step is refused
// (raising past 12, lowering below from+1).
std::optional<int> stepTarget(int from, int target, int step);

} // namespace tt
