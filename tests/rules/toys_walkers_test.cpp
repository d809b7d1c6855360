// Walker toys of the second set on the battle state: Walter, Eve, Umberto, Waldo, Gili, Rania, Jerome.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <vector>

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

TEST(FollowUps, WalterStrikesAndRaniaShootsUpToThreeTimesAPhase) {
    struct Case {
        const char* name;
        const char* board;
        int blows; // blows dealt in the phase
    };
    const Case cases[] = {
        {"Walter, three targets",
         "red Walter e9 dmg=10; blue Vudoz e8; blue Vudoz d8; blue Vudoz f8; attacks red", 3},
        {"Walter, one target struck three times", "red Walter e9 dmg=10; blue Vudoz e8; attacks red", 3},
        {"Rania, three shots", "red Rania e9 dmg=10 attd=2; blue Vudoz e7; attacks red", 3},
        {"Rania, the target falls at the second", "red Rania e9 dmg=60 attd=2; blue Vudoz e7; attacks red",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        Events seen;
        ASSERT_GE(runUntil(s, seen, EventKind::TurnEnded), 0) << s.dump();
        EXPECT_EQ(count(seen, EventKind::UnitHit), c.blows) << s.dump();
        EXPECT_EQ(count(seen, EventKind::AttackEnded), 1);
    }
}

// The scene's replay of seeded stress matches strikes Walter's follow-ups 61 ticks apart: the next
// swing waits for his one-second attack clip to run out and a frame of standing, then reaches its hit
// frame. Only the phase's first strike comes at the hit frame after the order.
TEST(FollowUps, WalterStrikesAgainOnlyOnceTheSwingBeforeHasPlayedOut) {
    struct Case {
        const char* name;
        const char* board;
    };
    const Case cases[] = {
        {"one target struck three times", "red Walter e9 dmg=10; blue Vudoz e8; attacks red"},
        {"the first blow kills, the next finds another",
         "red Walter e9 dmg=10; blue Vudoz e8 lives=10; blue Vudoz d8; attacks red"},
    };
    for (const auto& [name, board] : cases) {
        SCOPED_TRACE(name);
        BattleState s = stateFromText(board);
        Events seen;
        ASSERT_GE(runUntil(s, seen, EventKind::TurnEnded), 0) << s.dump();
        std::vector<long> started, hits;
        for (const Event& e : seen) {
            if (e.kind == EventKind::AttackStarted) started.push_back(e.tick);
            if (e.kind == EventKind::UnitHit) hits.push_back(e.tick);
        }
        ASSERT_EQ(hits.size(), 3u) << s.dump();
        ASSERT_EQ(started.size(), 3u);
        EXPECT_EQ(hits[0] - started[0], ticks::clipTicksOf("Walter").hitFrame);
        EXPECT_EQ(hits[1] - hits[0], 61);
        EXPECT_EQ(hits[2] - hits[1], 61);
        // Each follow-up's order still comes at the strike before it.
        EXPECT_EQ(started[1], hits[0]);
        EXPECT_EQ(started[2], hits[1]);
    }
}

TEST(EveNerf, WalkNerfBeforeTheBlowAlsoOnAKill) {
    BattleState s = stateFromText("red Eve e9 dmg=30; blue Vudoz e8 lives=30 mve=3; attacks red");
    runUntil(s, EventKind::AttackEnded);
    const Unit& v = *s.unitNamed("blue1");
    EXPECT_EQ(v.doing, Doing::Dying) << s.dump();
    EXPECT_EQ(v.moveEnergy, 9);
}

TEST(UmbertoChain, StrikesEveryConnectedEnemyOnceAndTheCastleOnce) {
    // e8 is the target; d7 touches it, c6 touches d7; a1 stands apart. Two castle parts touch c6.
    BattleState s = stateFromText("red Umberto e9 dmg=20; blue Vudoz e8; blue Vudoz d7; blue Vudoz c6; "
                                  "blue Vudoz a1; red Vudoz f8; castle blue 500; attacks red");
    s.cell({1, 5}).castle = true;
    s.cell({2, 5}).castle = true;
    runUntil(s, EventKind::AttackEnded);
    for (const char* linked : {"blue1", "blue2", "blue3"})
        EXPECT_EQ(s.unitNamed(linked)->lives, 80) << linked << "\n" << s.dump();
    EXPECT_EQ(s.unitNamed("blue4")->lives, 100);
    EXPECT_EQ(s.unitNamed("red2")->lives, 100);
    EXPECT_EQ(s.castle(Side::Blue).lives, 480);
}

TEST(WaldoConversion, EnemyPawnsBesideHimChangeSidesAtFullLives) {
    BattleState s = stateFromText("red Waldo e9; blue Vudoz e8 lives=100; blue Baba d8; turn red");
    s.unitNamed("blue1")->lives = 10;
    s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
    EXPECT_EQ(s.unitNamed("blue1")->side, Side::Red) << s.dump(); // the pawn
    EXPECT_EQ(s.unitNamed("blue1")->lives, 100);
    EXPECT_FALSE(s.unitNamed("blue1")->attackFinish);  // it attacks with red in this phase
    EXPECT_EQ(s.unitNamed("blue2")->side, Side::Blue); // a rook is no pawn
}

TEST(Tombs, GiliAndJeromeRiseAtTheThirdTurnChange) {
    for (const char* toy : {"Gili", "Jerome"}) {
        SCOPED_TRACE(toy);
        BattleState s = stateFromText(std::string("red ") + toy + " e9 lives=45; turn red");
        Events ev;
        Step step{s, ev};
        step.hitUnit(0, 100, -1);
        const Unit& u = s.units[0];
        ASSERT_TRUE(u.tomb) << s.dump();
        EXPECT_EQ(u.lives, 22);
        EXPECT_TRUE(u.lockAttack);
        EXPECT_FALSE(testing::busy(s, 0)); // no death clip runs for a tomb
        for (int change = 0; change < 3; ++change) {
            s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
            runUntil(s, EventKind::TurnStarted);
        }
        EXPECT_FALSE(u.tomb) << s.dump();
        EXPECT_EQ(u.lives, 31);
        EXPECT_EQ(u.firstLives, 45);
        // Killed again, the same tomb.
        step.hitUnit(0, 100, -1);
        EXPECT_TRUE(s.units[0].tomb);
        EXPECT_EQ(s.units[0].lives, 22);
    }
}

} // namespace
} // namespace tt
