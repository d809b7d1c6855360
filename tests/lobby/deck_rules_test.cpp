/*
 * Runs lists of deck edits against one sample deck and checks the board shown, the names left in
 * each slot and the rules that must hold after every list, then checks the fight button's refusals
 * and the race picker. Each parameterised case starts from a fresh copy of the sample, so cases
 * share no state, but the edits inside a case build on one another. The rule functions change the
 * deck passed to them and report back a board text, or null, with a flag telling whether anything
 * changed.
 */
#include "lobby/deck_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tt::Deck;
using tt::DeckSlot;

// Basic slots hold pawns 1..4; slot 5 a king, slot 6 a queen, slots 7 and 8 a knight and a rook.
Deck sample() {
    // Edits address slots by index from 0, so slot 5 with the king is index 4 and Vudoz in slot 3
    // is index 2.
    return {DeckSlot{"Adam", "pawn", 3, 1},     DeckSlot{"Eve", "pawn", 5, 3},
            DeckSlot{"Vudoz", "pawn", 2, 1},    DeckSlot{"Davod", "pawn", 2, 1},
            DeckSlot{"Nero", "king", 1, 2},     DeckSlot{"Rania", "queen", 1, 1},
            DeckSlot{"Justin", "knight", 1, 1}, DeckSlot{"Baba", "rook", 1, 1}};
}

// One edit: a roster drop onto slot `to` (from = -1), a swap of deck slots, or a rental running out.
struct Edit {
    // A negative from means a roster drop. When expire is set neither index is read, and in a swap
    // the toy is left blank because only the indices count.
    int from, to;
    DeckSlot toy; // the roster toy; the name of an expired toy
    bool expire = false;
};

struct Case {
    const char* what;
    std::vector<Edit> edits;
    // Null means that the last edit must show no board; boards of earlier edits are not compared
    // with anything here.
    const char* lastBoard;              // the board of the last edit
    std::vector<std::string> names;     // the deck's names afterwards
    std::vector<std::string> tags = {}; // its tags afterwards (empty: not checked)
};

class DeckDrags : public ::testing::TestWithParam<Case> {};

// Applies the edits in order to one deck, keeping only the last result for the board check, while
// names and tags are checked on the final deck.
TEST_P(DeckDrags, KeepTheDeckRules) {
    const Case& c = GetParam();
    Deck deck = sample();
    tt::DeckChange last;
    for (const Edit& e : c.edits) {
        // Expiry has to be tested first: those edits carry from = 0, which would otherwise run as
        // a swap of slot 0 with itself.
        if (e.expire)
            last = tt::expireToy(deck, e.toy.name);
        else if (e.from < 0)
            last = tt::placeFromRoster(deck, e.to, e.toy);
        else
            last = tt::swapSlots(deck, e.from, e.to);
        // These three boards come with an edit that did go through, such as a second king emptying
        // the first one's slot. Any other board is a refusal, so the deck must be unchanged. The
        // null test comes first because a std::string cannot be built from null.
        if (last.board && std::string(last.board) != tt::kOnlyOneKingBoard &&
            std::string(last.board) != tt::kOnlyOneQueenBoard &&
            std::string(last.board) != tt::kTimesUpToyBoard) {
            EXPECT_FALSE(last.changed) << "a refused edit changes nothing";
        }
    }
    EXPECT_STREQ(last.board ? last.board : "", c.lastBoard ? c.lastBoard : "");
    for (int k = 0; k < tt::kDeckSize; ++k) {
        EXPECT_EQ(deck[k].name, c.names[k]) << "slot " << k + 1;
        if (!c.tags.empty()) {
            EXPECT_EQ(deck[k].tag, c.tags[k]) << "slot " << k + 1;
        }
        // Checked in every case, even where no tags are listed.
        if (deck[k].empty()) {
            EXPECT_TRUE(deck[k].tag.empty()) << "an empty slot keeps no tag, slot " << k + 1;
        }
    }
    // Whatever the edits, a toy stands in one slot at most.
    for (int a = 0; a < tt::kDeckSize; ++a)
        for (int b = a + 1; b < tt::kDeckSize; ++b)
            if (!deck[a].empty()) {
                // Empty slots are left out because several may share the empty name, as after two
                // kings are dropped in turn.
                EXPECT_NE(deck[a].name, deck[b].name);
            }
}

// Must match the names in sample(), since refused edits are expected to leave exactly this list.
const std::vector<std::string> kSample = {"Adam", "Eve", "Vudoz", "Davod", "Nero", "Rania", "Justin", "Baba"};

// In the two-king case Walter lands on index 6 and empties Nero's index 4, then Charlie lands on
// index 5 and empties index 6, leaving two holes. Tests are named by index because GoogleTest
// names cannot hold the spaces in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DeckDrags,
    ::testing::Values(
        Case{"a roster pawn onto a basic slot",
             {{-1, 1, {"Poco", "pawn", 4, 2}}},
             nullptr,
             {"Adam", "Poco", "Vudoz", "Davod", "Nero", "Rania", "Justin", "Baba"}},
        Case{"a toy already in the deck, from the roster",
             {{-1, 6, {"Vudoz", "pawn", 2, 1}}},
             tt::kOverlapToyBoard,
             kSample},
        Case{"a toy already in the deck onto its own slot",
             {{-1, 2, {"Vudoz", "pawn", 2, 1}}},
             tt::kOverlapToyBoard,
             kSample},
        Case{
            "a knight onto a basic slot", {{-1, 0, {"Hunter", "knight", 1, 1}}}, tt::kOnlyPawnBoard, kSample},
        Case{"two deck pictures exchange all four fields",
             {{0, 3, {}}},
             nullptr,
             {"Davod", "Eve", "Vudoz", "Adam", "Nero", "Rania", "Justin", "Baba"},
             {"pawn", "pawn", "pawn", "pawn", "king", "queen", "knight", "rook"}},
        Case{"a pawn swapped with a special slot's knight", {{2, 6, {}}}, tt::kOnlyPawnBoard, kSample},
        Case{"a queen swapped onto a basic slot", {{5, 2, {}}}, tt::kOnlyPawnBoard, kSample},
        Case{"a pawn swapped onto a special slot whose king would land on a basic slot",
             {{1, 4, {}}},
             tt::kOnlyPawnBoard,
             kSample},
        Case{"a second king from the roster empties the first",
             {{-1, 6, {"Walter", "king", 1, 4}}},
             tt::kOnlyOneKingBoard,
             {"Adam", "Eve", "Vudoz", "Davod", "", "Rania", "Walter", "Baba"}},
        Case{"a king dropped onto the king's own slot replaces him",
             {{-1, 4, {"Walter", "king", 1, 4}}},
             nullptr,
             {"Adam", "Eve", "Vudoz", "Davod", "Walter", "Rania", "Justin", "Baba"}},
        Case{"a second queen from the roster empties the first",
             {{-1, 7, {"Sabrina", "queen", 1, 1}}},
             tt::kOnlyOneQueenBoard,
             {"Adam", "Eve", "Vudoz", "Davod", "Nero", "", "Justin", "Sabrina"}},
        Case{"kings dropped one after another never leave two",
             {{-1, 6, {"Walter", "king", 1, 4}}, {-1, 5, {"Charlie", "king", 1, 1}}},
             tt::kOnlyOneKingBoard,
             {"Adam", "Eve", "Vudoz", "Davod", "", "Charlie", "", "Baba"}},
        Case{"a king moved between special slots runs no king rule",
             {{4, 7, {}}},
             nullptr,
             {"Adam", "Eve", "Vudoz", "Davod", "Baba", "Rania", "Justin", "Nero"}},
        Case{"an emptied slot's emptiness moves with a swap",
             {{-1, 6, {"Walter", "king", 1, 4}}, {4, 5, {}}},
             nullptr,
             {"Adam", "Eve", "Vudoz", "Davod", "Rania", "", "Walter", "Baba"}},
        Case{"a picture swapped onto an empty cell leaves its own slot empty",
             {{-1, 6, {"Walter", "king", 1, 4}}, {7, 4, {}}},
             nullptr,
             {"Adam", "Eve", "Vudoz", "Davod", "Baba", "Rania", "Walter", ""}},
        Case{"a rented toy whose time ran out leaves the deck",
             {{-1, 7, {"Grace", "rook", 1, 1}}, {0, 0, {"Grace"}, true}},
             tt::kTimesUpToyBoard,
             {"Adam", "Eve", "Vudoz", "Davod", "Nero", "Rania", "Justin", ""}},
        Case{"a rented toy not in the deck changes nothing", {{0, 0, {"Grace"}, true}}, nullptr, kSample}),
    [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

TEST(FightButton, RefusesAnEmptySlotFirstThenALockedRace) {
    Deck full = sample(), holed = sample();
    holed[3] = {};
    EXPECT_EQ(tt::fightRefusal(full, "HUMAN"), nullptr);
    EXPECT_EQ(tt::fightRefusal(full, "UNDEAD"), nullptr);
    // This deck has a hole and the race is locked too, so the board returned shows which check
    // comes first.
    EXPECT_STREQ(tt::fightRefusal(holed, "ELFLOCK"), tt::kEmptySlotBoard);
    EXPECT_STREQ(tt::fightRefusal(full, "GOBLINELOCK"), tt::kPuzzleLockBoard);
    Deck never; // a record whose slots were never written
    EXPECT_STREQ(tt::fightRefusal(never, "HUMAN"), tt::kEmptySlotBoard);
}

// There are four races, so stepping on from 3 gives 0 and stepping back from 0 gives 3.
TEST(RacePicker, StepsWrapAndALockedRaceKeepsTheCastleLevel) {
    EXPECT_EQ(tt::stepRace(3, +1), 0);
    EXPECT_EQ(tt::stepRace(0, -1), 3);
    const tt::RaceLevels levels = {0, 0, 2, 1}; // human 0, elf 0, undead 2, goblin 1
    struct Row {
        int statue;
        const char* ground;
        const char* castle; // nullptr: unchanged
    } rows[] = {{0, "HUMAN", "0"}, {1, "ELFLOCK", nullptr}, {2, "UNDEAD", "2"}, {3, "GOBLINE", "1"}};
    // Human and elf both have level 0, yet only the elf comes back locked and without a castle
    // value; human gives "0".
    for (const Row& r : rows) {
        tt::RaceChoice c = tt::chooseRace(r.statue, levels);
        EXPECT_EQ(c.ground, r.ground);
        EXPECT_EQ(c.castle.has_value(), r.castle != nullptr) << r.ground;
        // EXPECT_EQ does not stop the test on a mismatch, so this guard keeps an empty castle from
        // being dereferenced.
        if (r.castle && c.castle) {
            EXPECT_EQ(*c.castle, r.castle);
        }
    }
    EXPECT_EQ(tt::raceIndex("UNDEADLOCK"), 2);
    EXPECT_EQ(tt::raceIndex("ELF"), 1);
    // Human has no locked form, so this name is unknown, and the lower-case name below shows that
    // matching is case-sensitive.
    EXPECT_EQ(tt::raceIndex("HUMANLOCK"), std::nullopt);
    EXPECT_EQ(tt::raceIndex("human"), std::nullopt);
    EXPECT_TRUE(tt::isLockedRace("GOBLINELOCK"));
    EXPECT_FALSE(tt::isLockedRace("GOBLINE"));
}

} // namespace
