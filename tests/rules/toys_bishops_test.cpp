// Bishop toys on the battle state: Neal, Baxter, Tailor, Yaro, Jefferson.
#include "rules/ability.h"
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::runUntil;

TEST(NealRage, OnceBelowHalfHisBlowSlashesTheBlockAroundHim) {
    struct Case {
        const char* name;
        int lives; // his lives when the blow comes (of 100)
        bool enraged;
    };
    const Case cases[] = {{"below half", 49, true}, {"exactly half", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText("red Neal e8 dmg=20 lives=" + std::to_string(c.lives + 10) +
                                      "; blue Vudoz e7 dmg=10; blue Vudoz d9; blue Vudoz a1; attacks blue");
        // Blue's Vudoz hits him for 10 first; red's attack phase follows.
        runUntil(s, EventKind::TurnStarted);
        EXPECT_EQ(s.unitNamed("red1")->damage, c.enraged ? 40 : 20) << s.dump();
        s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
        runUntil(s, EventKind::AttackEnded);
        // Enraged he strikes both enemies around him, calm only his target.
        const int struck = (s.unitNamed("blue1")->lives < 100) + (s.unitNamed("blue2")->lives < 100);
        EXPECT_EQ(struck, c.enraged ? 2 : 1) << s.dump();
        EXPECT_EQ(s.unitNamed("blue3")->lives, 100);
    }
}

TEST(BaxterSplash, LandsOnTheBlockAroundTheTargetsTile) {
    BattleState s = stateFromText("blue Baxter e5 dmg=30 attd=2; red Vudoz e7; red Vudoz f8; red Vudoz e9; "
                                  "attacks blue");
    // The target is chosen by its block's worth: e7's block holds e7 and f8, e9's only e9.
    runUntil(s, EventKind::AttackEnded);
    EXPECT_EQ(s.unitNamed("red1")->lives, 70) << s.dump();
    EXPECT_EQ(s.unitNamed("red2")->lives, 70);
    EXPECT_EQ(s.unitNamed("red3")->lives, 100);
}

TEST(TailorHeal, AShotAtTheMostWoundedAllyWithinTwoTiles) {
    BattleState s = stateFromText("red Tailor e9 dmg=30; red Vudoz e11 lives=100; red Vudoz c9 lives=100; "
                                  "red Vudoz a9 lives=100; turn red");
    s.unitNamed("red2")->lives = 60; // 40 missing
    s.unitNamed("red3")->lives = 50; // 50 missing: the most wounded within reach
    s.unitNamed("red4")->lives = 10; // out of reach
    s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
    EXPECT_EQ(s.unitNamed("red3")->lives, 50); // the shot is in the air
    s.advance(ticks::kLauncherShotFlight - 1);
    EXPECT_EQ(s.unitNamed("red3")->lives, 50);
    s.advance(1);
    EXPECT_EQ(s.unitNamed("red3")->lives, 80) << s.dump();
    EXPECT_EQ(s.unitNamed("red2")->lives, 60);
    EXPECT_EQ(s.unitNamed("red4")->lives, 10);
}

TEST(YaroPoison, MarksOnceAndPoisonsEveryTurnChangeUntilHisDeath) {
    // Yaro reaches no one with his own blow (attd=0): only the poison touches the Vudoz.
    BattleState s =
        stateFromText("red Yaro e9 dmg=40 attd=0; blue Vudoz e8 lives=100 dmg=10 attd=0; turn red");
    s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
    const Unit& v = *s.unitNamed("blue1");
    EXPECT_EQ(v.status.myStatue, "pos");
    EXPECT_EQ(v.status.poisoner, 1);
    EXPECT_EQ(v.lives, 90) << s.dump(); // int(0.25 x 40) at once
    runUntil(s, EventKind::TurnStarted);
    s.apply({"ChangingTurn", Side::Blue, {CallArg::of(1)}});
    EXPECT_EQ(s.unitNamed("blue1")->lives, 80) << s.dump(); // marked once, poisoned again
    Events ev;
    Step step{s, ev};
    step.hitUnit(s.unitNamed("red1")->id, 1000, -1);
    EXPECT_EQ(s.unitNamed("blue1")->status.poisoner, 0) << s.dump(); // his one stack lifted
}

TEST(JeffersonRush, TheBlowRunsOnThreeTilesBeyondTheTarget) {
    struct Case {
        const char* name;
        const char* board;
        int beyond; // lives left on the first tile beyond the target
        int castleLives;
    };
    const Case cases[] = {
        {"units on the line",
         "red Jefferson e9 dmg=30; blue Vudoz e8; blue Vudoz e7; castle blue 500; attacks red", 70, 500},
        {"castle tiles each a hit", "red Jefferson e9 dmg=30; blue Vudoz e8; castle blue 500; attacks red",
         -1, 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        if (c.beyond < 0) {
            s.cell({4, 6}).castle = true;
            s.cell({4, 5}).castle = true;
        }
        runUntil(s, EventKind::AttackEnded);
        EXPECT_EQ(s.unitNamed("blue1")->lives, 70) << s.dump();
        if (c.beyond >= 0) {
            EXPECT_EQ(s.unitNamed("blue2")->lives, c.beyond);
        }
        EXPECT_EQ(s.castle(Side::Blue).lives, c.castleLives);
    }
}

} // namespace
} // namespace tt
