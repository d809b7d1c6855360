// The Zero game against the computer: the player's own phone decides every turn, the computer's hands
// and guess move at random, and "battle" loads after the last turn.

#include "match/support/match_fixture.h"

#include "match/zero_m.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::MatchClient;
using testing::runAll;

using testing::zeroOf;

TEST(ZeroAgainstTheComputer, PlaysItsTurnsAndLoadsBattle) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "solo", 31);
    Launcher& l = red.openMatching(100);
    l.waitingTime = 1;
    ASSERT_TRUE(runAll(
        {&red}, [&] { return zeroOf(red) != nullptr; }, 10));
    ASSERT_TRUE(red.record()->blueTeamAI);
    // Sum 0 would start the lucky pick, which ends by itself when the player opens nothing.
    int lastTurn = 0;
    ASSERT_TRUE(runAll(
        {&red},
        [&] {
            if (ZeroM* z = zeroOf(red)) lastTurn = z->turn;
            return red.battleLoads() == 1;
        },
        150));
    EXPECT_EQ(lastTurn, 5);
    int granted = 0;
    for (const auto& p : red.record()->redSlot)
        granted += p.sumCount;
    for (const auto& p : red.record()->blueSlot)
        granted += p.sumCount;
    EXPECT_GT(granted, 0);
    EXPECT_EQ(testing::errorsWith(red.world(), ""), 0);
}

} // namespace
} // namespace tt
