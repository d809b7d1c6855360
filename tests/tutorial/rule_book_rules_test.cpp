// The rule book's exact rules without a World: paging and the page dots, the number card a thumb sum
// marks, the guess pointer's easing, and the board arithmetic of the battle demos.
#include "tutorial/rule_book_rules.h"

#include "engine/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace tt::rulebook;

// Drives the rule book's plain functions directly, with no engine world: page views are turned
// left and right, and thumb sums, pointer angles and board tiles go in as values and come back as
// results. The paging and aiming tests carry state from call to call, the page view being returned
// and the deque of aim spots changed in place. The expected figures sit in small tables, with the
// ends of each range next to the ordinary cases.
TEST(RuleBookPaging, EachTurnShowsOnePageWithItsDotAndLabel) {
    struct Case {
        const char* what;
        int from;
        bool right;
        int index, shown, label, litDot;
        Rgba colour;
    } cases[] = {
        {"page 1 to 2", 0, true, 1, 1, 2, 1, kDotZero},
        {"page 4 to 5 turns battle red", 3, true, 4, 4, 5, 4, kDotBattle},
        {"page 5 back to 4", 4, false, 3, 3, 4, 3, kDotZero},
        {"page 7 to 8", 6, true, 7, 7, 8, 7, kDotBattle},
        {"left on page 1 stays", 0, false, 0, 0, 1, 0, kDotZero},
        {"right on page 8 stays, dark dot", 7, true, 7, 7, 8, 7, kDotLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageView now = opened();
        // Reaches the starting page by turning from the opened book, so the dots checked
        // afterwards have been through the earlier turns too.
        while (now.index < c.from)
            now = turnRight(now);
        const PageView v = c.right ? turnRight(now) : turnLeft(now);
        EXPECT_EQ(v.index, c.index);
        EXPECT_EQ(v.shownPage, c.shown);
        EXPECT_EQ(v.labelNumber, c.label);
        // Checks the whole row of dots, so a dot left lit by the page before fails as well.
        for (int i = 0; i < kPages; ++i)
            EXPECT_EQ(v.dots[static_cast<std::size_t>(i)], i == c.litDot ? c.colour : kDotIdle)
                << "dot " << i;
    }
}

TEST(RuleBookPaging, TheBookOpensOnPageOne) {
    const PageView v = opened();
    EXPECT_EQ(v.index, 0);
    EXPECT_EQ(v.labelNumber, 1);
    EXPECT_EQ(v.dots[0], kDotZero);
}

TEST(RuleBookChapters, SevenDemosOnTheirCanvases) {
    ASSERT_EQ(chapters().size(), 7u);
    std::set<std::string> panels;
    for (const Chapter& c : chapters()) {
        // Chapters up to page 4 belong to the Zero game and the later ones to the battle.
        EXPECT_EQ(c.zero, c.page <= 4) << c.page;
        panels.insert(c.panelName);
    }
    EXPECT_EQ(panels.size(), 7u) << "every chapter has its own page panel";
}

TEST(RuleBookCards, TheThumbSumMarksItsCardAndZeroMarksNone) {
    // Cards are indexed from 0, so a sum of 3 marks card 2. Sums outside 1 to 4 mark none, written
    // here as -1.
    for (auto [sum, card] : {std::pair{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {-1, -1}}) {
        auto k = markedCard(sum);
        EXPECT_EQ(k.value_or(-1), card) << sum;
    }
}

TEST(RuleBookPointer, EasesToTheGuessAndThenStaysPut) {
    EXPECT_EQ(guessAngle(1), 0);
    EXPECT_EQ(guessAngle(2), 90);
    EXPECT_EQ(guessAngle(3), 180);
    EXPECT_EQ(guessAngle(4), -90);
    const eng::Quat target = eng::Quat::euler(0, 0, guessAngle(2));
    eng::Quat q;
    int frames = 0;
    // The cap of 1000 turns an easing that never arrives into a failure instead of a hang.
    while (eng::angle(q, target) > kPointerTolerance && frames < 1000) {
        q = easePointer(q, target);
        ++frames;
    }
    EXPECT_LT(frames, 200) << "an easing that never lands would turn for ever";
    const eng::Quat settled = q;
    const eng::Quat after = easePointer(settled, target);
    // Exact equality is meant: once within the tolerance, a further call must return the rotation
    // unchanged, without even a tiny drift.
    EXPECT_EQ(after.x, settled.x);
    EXPECT_EQ(after.z, settled.z);
    EXPECT_EQ(after.w, settled.w);
}

TEST(RuleBookBoard, TheAttackAreaIsTheSquareAroundTheCentreCutToTheBoard) {
    struct Case {
        Tile centre;
        std::size_t markers;
    } cases[] = {{{0, 0}, 15}, {{8, 7}, 15}, {{4, 3}, 48}, {{4, 5}, 41}};
    // The area reaches 3 tiles each way and leaves out its centre, with both board limits
    // included. In the middle that is 7 * 7 - 1 = 48, and in a corner 4 * 4 - 1 = 15. At {4, 5}
    // the rows 2 to 8 are cut at 7, which gives 7 * 6 - 1 = 41.
    for (const Case& c : cases) {
        auto area = attackArea(c.centre, 8, 7);
        EXPECT_EQ(area.size(), c.markers) << c.centre.first << "," << c.centre.second;
        for (const Tile& t : area) {
            EXPECT_FALSE(t == c.centre);
            EXPECT_LE(std::abs(t.first - c.centre.first), 3);
            EXPECT_LE(std::abs(t.second - c.centre.second), 3);
        }
    }
}

TEST(RuleBookBoard, TheScatterDrawsDistinctFreeTilesAndStopsWhenTheyRunOut) {
    eng::Random r(7);
    std::vector<Tile> free;
    for (int x = 0; x < 9; ++x)
        for (int z = 0; z < 5; ++z)
            free.emplace_back(x, z);
    // There are 9 * 5 = 45 free tiles for 24 draws, so a repeated tile could only come from the
    // drawing itself.
    auto drawn = drawTiles(free, 24, r);
    EXPECT_EQ(drawn.size(), 24u);
    EXPECT_EQ(std::set<Tile>(drawn.begin(), drawn.end()).size(), 24u);
    for (const Tile& t : drawn)
        EXPECT_NE(std::find(free.begin(), free.end(), t), free.end());
    // A board with too few free tiles gives what it has, at once.
    auto few = drawTiles({{1, 1}, {2, 2}, {3, 3}}, 24, r);
    EXPECT_EQ(few.size(), 3u);
    EXPECT_TRUE(drawTiles({}, 12, r).empty());
}

TEST(RuleBookBoard, AtMostFourteenAimSpotsStandAndNoneTwice) {
    std::deque<Tile> spots;
    // Fills (0,0) to (8,0) and then (0,1) to (4,1): fourteen different tiles, with (0,0) the
    // oldest.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(aim(spots, {i % 9, i / 9}, true).added);
    EXPECT_EQ(spots.size(), 14u);
    // Full: a new tile comes in and the oldest goes.
    AimResult r = aim(spots, {8, 5}, true);
    EXPECT_TRUE(r.added);
    ASSERT_TRUE(r.dropped);
    EXPECT_EQ(*r.dropped, (Tile{0, 0}));
    EXPECT_EQ(spots.size(), 14u);
    // Full: a tile already aimed at adds nothing but still drops the oldest.
    r = aim(spots, {8, 5}, true);
    EXPECT_FALSE(r.added);
    EXPECT_TRUE(r.dropped);
    EXPECT_EQ(spots.size(), 13u);
    // Not full: a tile that does not qualify (the castle) is never aimed at.
    r = aim(spots, {4, 6}, false);
    EXPECT_FALSE(r.added);
    EXPECT_FALSE(r.dropped);
    EXPECT_EQ(std::count(spots.begin(), spots.end(), Tile{4, 6}), 0);
}

} // namespace
