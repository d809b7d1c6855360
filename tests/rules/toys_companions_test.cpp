// What the toys leave on the board: Esteban's fire tile, Zeki kept out of the attack order.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

TEST(EstebanFire, BurnsAtTheNextFourTurnStartsOfEitherSide) {
    // Esteban's shot lands on e7 and leaves a fire of int(0.4 x 25) = 10 there.
    BattleState s =
        stateFromText("red Esteban e9 dmg=25 attd=2; blue Vudoz d7 lives=200 attd=0; attacks red");
    ASSERT_GE(runUntil(s, EventKind::AbilityUsed, "fire"), 0) << s.dump();
    EXPECT_EQ(s.unitNamed("blue1")->lives, 175);
    s.unitNamed("red1")->lockAttack = true; // only the fire, from here on
    std::vector<int> lives;
    for (int start = 0; start < 5; ++start) {
        runUntil(s, EventKind::TurnStarted);
        lives.push_back(s.unitNamed("blue1")->lives);
        s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
    }
    EXPECT_EQ(lives, (std::vector<int>{165, 155, 145, 135, 135})) << s.dump();
}

TEST(Zeki, NeverJoinsTheAttackOrder) {
    BattleState s = stateFromText("red Zeki e9; blue Vudoz e8; attacks red");
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::TurnEnded), 0) << s.dump();
    EXPECT_EQ(count(seen, EventKind::AttackerChosen), 0);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 100);
}

} // namespace
} // namespace tt
