// The computer opponent's deck and race draws, with scripted random values.

#include "match/computer_opponent.h"
#include "rules/toy_table.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace tt {
namespace {

// Hands out scripted values in order; fails the test when a value lies outside the asked range.
struct Script {
    std::deque<int> values;
    // The returned function holds a pointer to this Script, so the Script must outlive it and stay
    // in place. Ranges are half-open: for (0, 4) the values 0 to 3 pass.
    RangeFn fn() {
        return [this](int lo, int hi) {
            EXPECT_FALSE(values.empty()) << "ran out of scripted draws";
            // An empty script yields lo, so the code under test can go on after the failure is
            // recorded instead of reading the front of an empty deque.
            int v = values.empty() ? lo : values.front();
            if (!values.empty()) values.pop_front();
            EXPECT_GE(v, lo);
            EXPECT_LT(v, hi);
            return v;
        };
    }
};

// The count depends on the name alone ("Adam" gives 4), so a test can tell that a slot's count was
// asked for the toy drawn there.
int unitsByNameLength(const std::string& name) {
    return static_cast<int>(name.size());
}

TEST(ComputerOpponent, DefaultListsHoldEnoughToysOfEachGrade) {
    ComputerLists l = defaultComputerLists();
    for (const auto* list :
         {&l.pawnPotAi, &l.rookPotAi, &l.bishopPotAi, &l.knightPotAi, &l.queenPotAi, &l.kingPotAi}) {
        // Four is the least that works: the four special slots may all draw one grade, and each
        // draw removes its toy from the list.
        EXPECT_GE(list->size(), 4u);
        for (const std::string& name : *list)
            EXPECT_TRUE(findToy(name)) << name;
    }
    EXPECT_GE(l.fakeUser.size(), 10u);
    EXPECT_EQ(l.fakeUser.size(), l.fakeTtab.size());
    ASSERT_GE(l.castlePotAi.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(isShowableNickname(l.fakeUser[k]));
}

TEST(ComputerOpponent, DeckTakesGradesByWeightLevelsFromTheSameSlotAndNoToyTwice) {
    ComputerLists l = defaultComputerLists();
    // Copied first, because drawing removes toys from l.
    const std::vector<std::string> pawns = l.pawnPotAi, rooks = l.rookPotAi, kings = l.kingPotAi;
    const std::vector<std::string> bishops = l.bishopPotAi;
    Script s;
    // four pawns always at index 0 (each draw removes the one before); then r and j for each special slot:
    // r 0 rook, r 299 rook again (index 0 again is a different toy), r 300 bishop, r 999 king.
    s.values = {0, 0, 0, 0, 0, 0, 299, 0, 300, 2, 999, 3};
    std::array<int, kDeckSlots> levels{1, 2, 3, 4, 5, 6, 7, 8};
    auto deck = drawComputerDeck(l, levels, unitsByNameLength, s.fn());
    ASSERT_EQ(deck.size(), 8u);
    // Exactly twelve draws are made: one for each of the four pawns and two for each of the four
    // special slots.
    EXPECT_TRUE(s.values.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(deck[i].name, pawns[i]);
    EXPECT_EQ(deck[4].name, rooks[0]);
    EXPECT_EQ(deck[5].name, rooks[1]);
    EXPECT_EQ(deck[6].name, bishops[2]);
    EXPECT_EQ(deck[7].name, kings[3]);
    std::set<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.insert(deck[i].name);
        EXPECT_EQ(deck[i].level, levels[i]);
        EXPECT_EQ(deck[i].count, static_cast<int>(deck[i].name.size()));
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(l.pawnPotAi.size(), pawns.size() - 4);
    EXPECT_EQ(l.rookPotAi.size(), rooks.size() - 2);
}

TEST(ComputerOpponent, GradeAndRaceThresholds) {
    // Each pair of rows with the same list holds the ends of a band: 0-299, 300-549, 550-799,
    // 800-949, 950-999. The race draw uses the same cuts, but the first two bands both give HUMAN.
    struct Case {
        int r;
        const std::vector<std::string> ComputerLists::*list;
        const char* race;
    } cases[] = {{0, &ComputerLists::rookPotAi, "HUMAN"},     {299, &ComputerLists::rookPotAi, "HUMAN"},
                 {300, &ComputerLists::bishopPotAi, "HUMAN"}, {549, &ComputerLists::bishopPotAi, "HUMAN"},
                 {550, &ComputerLists::knightPotAi, "ELF"},   {799, &ComputerLists::knightPotAi, "ELF"},
                 {800, &ComputerLists::queenPotAi, "UNDEAD"}, {949, &ComputerLists::queenPotAi, "UNDEAD"},
                 {950, &ComputerLists::kingPotAi, "GOBLINE"}, {999, &ComputerLists::kingPotAi, "GOBLINE"}};
    for (const auto& c : cases) {
        ComputerLists l = defaultComputerLists();
        // Read before the draw, which takes this toy out of the list.
        std::string expected = (l.*c.list)[0];
        Script s;
        // The fifth value sets the grade of slot 4 and the sixth picks index 0. The remaining
        // pairs make slots 5 to 7 rooks, so with c.r at 0 the deck uses up four rooks.
        s.values = {0, 0, 0, 0, c.r, 0, 0, 0, 0, 0, 0, 0};
        auto deck = drawComputerDeck(l, {1, 1, 1, 1, 1, 1, 1, 1}, unitsByNameLength, s.fn());
        EXPECT_EQ(deck[4].name, expected) << c.r;
        Script race;
        race.values = {c.r};
        EXPECT_EQ(drawComputerRace(l, race.fn()), c.race) << c.r;
    }
}

} // namespace
} // namespace tt
