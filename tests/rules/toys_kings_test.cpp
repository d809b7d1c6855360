// King toys on the battle state: Murphy's area strike, Rex's heal.
#include "rules/ability.h"
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::runUntil;

TEST(MurphyStrike, HitsEveryEnemyOnTheBlockAndTheCastleOnce) {
    // Murphy at e8 strikes e7; the block around e7 holds two more enemies, an ally and two castle
    // parts of blue's castle.
    BattleState s = stateFromText("red Murphy e8 dmg=30; blue Vudoz e7; blue Vudoz d6; blue Vudoz a1; "
                                  "red Vudoz f7; castle blue 500; attacks red");
    s.cell({5, 6}).castle = true;
    s.cell({3, 7}).castle = true;
    ASSERT_EQ(s.castleSideOf({5, 6}), Side::Blue);
    runUntil(s, EventKind::AttackEnded);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 70) << s.dump();
    EXPECT_EQ(s.unitNamed("blue2")->lives, 70);
    EXPECT_EQ(s.unitNamed("blue3")->lives, 100);
    EXPECT_EQ(s.unitNamed("red2")->lives, 100);
    EXPECT_EQ(s.castle(Side::Blue).lives, 470);
}

TEST(MurphyStrike, ScoresTheWholeBlockCountingTheCandidateTwice) {
    BattleState s = stateFromText("red Murphy e8 dmg=80; blue Vudoz e7 lives=50; turn red");
    const Target t = s.targetAt({4, 7});
    EXPECT_EQ(abilityOf("Murphy").targetScore(s, 0, t), 100);
}

TEST(RexHeal, AtTheFourthTurnChangeThenEveryThird) {
    BattleState s = stateFromText("red Rex e9 dmg=127; red Vudoz e10 lives=200; blue Vudoz a1; turn red");
    std::vector<int> healedAt;
    for (int change = 1; change <= 10; ++change) {
        s.unitNamed("red2")->lives = 100;
        s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
        if (s.unitNamed("red2")->lives > 100) {
            EXPECT_EQ(s.unitNamed("red2")->lives, 150); // int(0.4 x 127)
            healedAt.push_back(change);
        }
        runUntil(s, EventKind::TurnStarted);
    }
    EXPECT_EQ(healedAt, (std::vector<int>{4, 7, 10})) << s.dump();
}

} // namespace
} // namespace tt
