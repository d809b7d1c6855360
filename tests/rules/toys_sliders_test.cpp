// Slider toys of the second set on the battle state: Farrell, Wallace, Dino, Vincent, Rudy, Edgar,
// Sabrina, Ryan; and the sliders that draw their target among all in reach.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

// A blow of `damage` from nobody on the unit, applied now.
void hit(BattleState& s, const char* name, int damage) {
    Events ev;
    Step step{s, ev};
    step.hitUnit(s.unitNamed(name)->id, damage, -1);
}

TEST(BelowHalf, FarrellRagesAndWallaceLosesHisDeerForGood) {
    struct Case {
        const char* toy;
        int blow; // of 100 lives
        int damageAfter;
        int moveDistanceAfter;
    };
    const Case cases[] = {
        {"Farrell", 51, 40, 2}, {"Farrell", 50, 20, 2}, {"Farrell", 100, 20, 2}, // exactly half; a kill
        {"Wallace", 51, 40, 1}, {"Wallace", 50, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toy) + " hit for " + std::to_string(c.blow));
        BattleState s = stateFromText(std::string("red ") + c.toy + " e9 dmg=20 mvd=2; turn red");
        hit(s, "red1", c.blow);
        if (c.damageAfter != 20) hit(s, "red1", 1); // once changed, a later hit changes nothing more
        EXPECT_EQ(s.unitNamed("red1")->damage, c.damageAfter) << s.dump();
        EXPECT_EQ(s.unitNamed("red1")->moveDistance, c.moveDistanceAfter);
    }
}

TEST(DinoCrouch, StandsUpWhenHitAndCrouchesAgainAfterTwoTurnChanges) {
    BattleState s = stateFromText("red Dino e9; turn red");
    EXPECT_TRUE(s.unitNamed("red1")->lockAttack);
    hit(s, "red1", 5);
    EXPECT_FALSE(s.unitNamed("red1")->lockAttack);
    EXPECT_FALSE(s.unitNamed("red1")->lockMove);
    for (int change = 0; change < 2; ++change) {
        EXPECT_FALSE(s.unitNamed("red1")->lockMove) << change;
        s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
        runUntil(s, EventKind::TurnStarted);
    }
    EXPECT_TRUE(s.unitNamed("red1")->lockMove) << s.dump();
}

TEST(VincentBoar, ChargesTheNearestCastleTileTramplingEnemiesOnItsWay) {
    // Vincent falls on e9; the nearest blue castle part is e3. The boar runs down column e.
    BattleState s =
        stateFromText("red Vincent e9 dmg=40 lives=10; blue Vudoz e7; red Vudoz e6; blue Vudoz a1; "
                      "castle blue 500; turn red");
    s.cell({4, 3}).castle = true;
    s.cell({0, 3}).castle = true;
    hit(s, "red1", 10);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 80) << s.dump(); // trampled
    EXPECT_EQ(s.unitNamed("red2")->lives, 100);             // its own side is passed over
    EXPECT_EQ(s.unitNamed("blue2")->lives, 100);
    EXPECT_EQ(s.castle(Side::Blue).lives, 480);
    // Released once: the end of his death clip lets nothing go again.
    s.advance(ticks::clipTicksOf("Vincent").death + 1);
    EXPECT_EQ(s.castle(Side::Blue).lives, 480);
}

TEST(RudyDash, DashesToTheMirrorTileAndChainsToTheNextTarget) {
    struct Case {
        const char* name;
        const char* board;
        Cell endsOn;
        int blows;
    };
    const Case cases[] = {
        // e8 hit, dash to e7; f6 beside him there, hit, dash to g5; nothing new around g5.
        {"a chain of two", "red Rudy e9 dmg=10; blue Vudoz e8; blue Vudoz f6; attacks red", {6, 5}, 2},
        {"the mirror tile taken", "red Rudy e9 dmg=10; blue Vudoz e8; blue Vudoz e7; attacks red", {4, 9}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        Events seen;
        ASSERT_GE(runUntil(s, seen, EventKind::TurnEnded), 0) << s.dump();
        EXPECT_EQ(s.unitNamed("red1")->at, c.endsOn) << s.dump();
        EXPECT_EQ(count(seen, EventKind::UnitHit), c.blows);
        EXPECT_EQ(count(seen, EventKind::AttackEnded), 1);
        EXPECT_FALSE(testing::busy(s, s.unitNamed("red1")->id)) << s.dump();
    }
}

TEST(EdgarDisguise, HiddenFromEnemySearchesOnTheEnemysTurnsForFiveTurnStarts) {
    BattleState s = stateFromText("red Edgar e9; blue Vudoz e8; turn red");
    Events ev;
    Step step{s, ev};
    step.hitUnit(0, 5, 1); // the blue Vudoz's blow dresses him
    EXPECT_TRUE(s.units[0].hidden);
    std::vector<bool> hidden;
    for (int start = 0; start < 5; ++start) {
        s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
        runUntil(s, EventKind::TurnStarted);
        hidden.push_back(s.units[0].hidden);
    }
    // Blue, red, blue, red turn starts hide and show him; the fifth (blue's) ends the disguise.
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, true, false, false})) << s.dump();
    EXPECT_TRUE(s.units[0].react);
}

TEST(LineAndSweep, SabrinaAndRyanStrikeWhatTheirShapesCover) {
    struct Case {
        const char* name;
        const char* board;
        std::vector<int> livesAfter; // blue1, blue2, ...
    };
    const Case cases[] = {
        // Sabrina at e9 aims at e7 two rows away: the line hits every second row, e7 and e5.
        {"Sabrina's unshortened step",
         "red Sabrina e9 dmg=30 attd=2; blue Vudoz e7; blue Vudoz e6; "
         "blue Vudoz e5; attacks red",
         {70, 100, 70}},
        // Ryan at e9 strikes e8: his block's tiles within reach of it (d8, f8, d9, f9 beside him).
        {"Ryan's sweep",
         "red Ryan e9 dmg=30; blue Vudoz e8; blue Vudoz d8; blue Vudoz f9; blue Vudoz e7; "
         "attacks red",
         {70, 70, 70, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        runUntil(s, EventKind::AttackEnded);
        for (std::size_t i = 0; i < c.livesAfter.size(); ++i)
            EXPECT_EQ(s.unitNamed("blue" + std::to_string(i + 1))->lives, c.livesAfter[i]) << i << "\n"
                                                                                           << s.dump();
    }
}

// These sliders score every target alike, as the scene does: over a few seeds each picks the enemy
// its blow would hurt least (10 lives against a blow of 30; Yaro's poison takes 7 first) as well as
// the one it would hurt most.
TEST(TargetDraw, SlidersThatScoreEveryTargetAlikePickTheWeakerToo) {
    struct Case {
        const char* toy;
        const char* weak;
        const char* strong;
    };
    const Case cases[] = {
        {"Baba", "e8", "d9"}, {"James", "e8", "d9"},  {"Bianca", "e8", "d8"}, {"Edgar", "e8", "d8"},
        {"Neal", "d8", "f8"}, {"Tailor", "d8", "f8"}, {"Yaro", "d8", "f8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toy);
        int weak = 0, strong = 0;
        for (int seed = 1; seed <= 16; ++seed) {
            BattleState s = stateFromText(std::string("red ") + c.toy + " e9 dmg=30; blue Vudoz " + c.weak +
                                          " lives=10; blue Vudoz " + c.strong +
                                          " lives=100; attacks red; seed " + std::to_string(seed));
            Events seen;
            ASSERT_GE(runUntil(s, seen, EventKind::AttackStarted), 0) << s.dump();
            const Event& e = *std::find_if(seen.begin(), seen.end(),
                                           [](const Event& x) { return x.kind == EventKind::AttackStarted; });
            (e.other == s.unitNamed("blue1")->id ? weak : strong) += 1;
        }
        EXPECT_GT(weak, 0);
        EXPECT_GT(strong, 0);
    }
}

} // namespace
} // namespace tt
