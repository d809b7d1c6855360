// The turn timer's display and give-up offer, and the attack order's guard against stray hand-overs.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

TEST(HubTimer, DisplayShowsMinutesAndNeverGoesBelowZero) {
    struct Case {
        float t;
        const char* shown;
    };
    for (auto c : {Case{9.5f, "00:09"}, Case{61.2f, "01:01"}, Case{0.f, "00:00"}, Case{-0.016f, "00:00"},
                   Case{120.f, "02:00"}, Case{5.99f, "00:05"}})
        EXPECT_EQ(CountHub::display(c.t), c.shown) << c.t;
    EXPECT_EQ(CountHub::ConvertWithZero(7), "07");
    EXPECT_EQ(CountHub::ConvertWithZero(12), "12");
}

TEST(HubTimer, GiveUpIsOfferedOnceTheTurnsPassTheLimit) {
    MatchClient c("giveup", 1);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    auto& hub = c.hub();
    hub.setRules({.giveUpTurn = 2});
    hub.StartGame();
    auto* three = hub.countTerm->threeButton.get();
    ASSERT_TRUE(
        c.world().runUntil([&] { return hub.state().turn == 3 && hub.state().cycle.word() == "red"; }, 120));
    EXPECT_FALSE(three->activeSelf());
    c.world().runFor(1);
    hub.countTerm->CloseTurn(); // red's own turn 3 ends with turn > giveUpTurn
    EXPECT_TRUE(three->activeSelf());
    EXPECT_FALSE(hub.countTerm->twoButton->activeSelf());
}

TEST(HubAttackOrder, StrayHandOversDuringAnAttackDoNotAdvanceTheOrder) {
    MatchClient c("order", 1);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    auto& hub = c.hub();
    hub.StartGame();
    c.world().step();
    hub.redTeamSpawnAI("48", 1);
    hub.redTeamSpawnAI("28", 1);
    hub.blueTeamSpawnAI("47", 0);
    ASSERT_TRUE(c.world().runUntil([&] { return hub.state().cycle.word() == "red"; }, 40));
    c.world().runFor(3);
    hub.countTerm->CloseTurn();
    // Stray calls before the order starts and while the first attacker is busy change nothing.
    hub.AttackTime();
    c.world().runFor(1.6f);
    for (int i = 0; i < 5; ++i)
        hub.AttackTime();
    ASSERT_TRUE(c.world().runUntil([&] { return hub.state().cycle.word() == "blue"; }, 30));
    EXPECT_EQ(hub.state().turn, 2);
    const float left = hub.countTerm->timeLeft;
    c.world().runFor(3);
    EXPECT_EQ(hub.state().turn, 2); // no second turn start from a doubled order
    EXPECT_NEAR(hub.countTerm->timeLeft, left - 3, 0.1f);
    for (int i = 0; i < hub.team(Side::Red)->childCount(); ++i)
        EXPECT_TRUE(hub.team(Side::Red)->child(i)->getComponent<tt::toy>()->attackFinish);
}

} // namespace
} // namespace tt::testing
