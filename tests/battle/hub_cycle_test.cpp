// The phase machine on one client against the computer: placement, turns, the attack phase's timing,
// 24 energy a turn, the 10-second rule and the turn hooks.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct ComputerMatch : ::testing::Test {
    MatchClient c{"cycle", 5};
    void SetUp() override { c.enterBattle(11, true, defaultDeck(), defaultDeck()); }
    BattleHub& hub() { return c.hub(); }
    void run(float s) { c.world().runFor(s); }
};

TEST_F(ComputerMatch, PlacementThenRedsTurnWithFullEnergy) {
    EXPECT_EQ(hub().wPlayer, 4);
    EXPECT_EQ(hub().state().cycle.word(), "");
    hub().StartGame();
    EXPECT_EQ(hub().state().cycle.word(), "") << "the start takes effect at the next tick";
    c.world().step();
    EXPECT_EQ(hub().state().cycle.word(), "all");
    EXPECT_TRUE(hub().countTerm->timeRunning);
    EXPECT_NEAR(hub().countTerm->timeLeft, 30, 1.01f * eng::World::kTick) << "30 s, less the tick that ran";
    run(29.5f);
    EXPECT_EQ(hub().state().cycle.word(), "all");
    run(1);
    EXPECT_EQ(hub().state().cycle.word(), "red");
    EXPECT_EQ(hub().state().turn, 1);
    EXPECT_EQ(hub().state().energy, 24);
    EXPECT_NEAR(hub().countTerm->timeLeft, 30, 0.6f);
}

TEST_F(ComputerMatch, AttackPhaseAndNextTurnTiming) {
    hub().StartGame();
    run(30.2f);
    ASSERT_EQ(hub().state().cycle.word(), "red");
    c.world().runFor(3); // the end-turn button is dead for the first 2 s
    hub().countTerm->CloseTurn();
    EXPECT_TRUE(hub().state().cycle.attacking());
    const float ended = c.world().time();
    ASSERT_TRUE(c.world().runUntil([&] { return hub().state().cycle.word() == "blue"; }, 10));
    // No red unit attacks: blue's turn starts 2 s after the attack phase began, 1.5 s after the move phase.
    EXPECT_NEAR(c.world().time() - ended, 3.5f, 0.05f);
    EXPECT_EQ(hub().state().turn, 2);
    EXPECT_EQ(hub().state().energy, 24);
}

TEST_F(ComputerMatch, ASideThatDidNothingGetsTenSeconds) {
    hub().StartGame();
    run(30.2f);
    ASSERT_EQ(hub().state().turn, 1);
    // Red lets its turn run out (placing would not count as acting either); blue's turn runs out too.
    ASSERT_TRUE(c.world().runUntil([&] { return hub().state().turn == 3; }, 80));
    EXPECT_EQ(hub().state().cycle.word(), "red");
    EXPECT_NEAR(hub().countTerm->timeLeft, 10, 0.1f);
    // The end-turn button counts as acting: red's next turn is full length again.
    c.world().runFor(1);
    hub().countTerm->CloseTurn(); // 9 s left of a 10 s turn: the end-turn button takes
    ASSERT_TRUE(c.world().runUntil([&] { return hub().state().turn == 5; }, 80));
    EXPECT_NEAR(hub().countTerm->timeLeft, 30, 0.1f);
}

TEST_F(ComputerMatch, RepeatedTurnChangeIsIgnored) {
    hub().StartGame();
    run(30.2f);
    c.world().runFor(3);
    hub().ChangeTurn();
    const int started = hub().state().turn;
    hub().ChangeTurn();
    hub().ChangeTurn();
    ASSERT_TRUE(c.world().runUntil([&] { return hub().state().cycle.word() == "blue"; }, 10));
    EXPECT_EQ(hub().state().turn, started + 1);
    c.world().runFor(5);
    EXPECT_EQ(hub().state().cycle.word(), "blue");
}

} // namespace
} // namespace tt::testing
