// Leaper toys on the battle state: Rudolph's stomp and tomb, Nero's chain.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/toys/toy_ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

TEST(RudolphTomb, DyingInHisOwnAttackLeavesNothingOpen) {
    // His stomp lands on Hunter, whose dogs bite him while he flies home: the third bite is lethal
    // and raises his tomb in the middle of his attack.
    BattleState s =
        stateFromText("red Rudolph e6 dmg=10 lives=100; blue Hunter e5 dmg=100 lives=300; attacks red");
    const int rudolph = s.unitNamed("red1")->id;
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AbilityUsed, "tomb"), 0) << s.dump();
    const Unit& r = s.units[static_cast<std::size_t>(rudolph)];
    EXPECT_TRUE(r.tomb);
    EXPECT_EQ(r.lives, 50);
    EXPECT_TRUE(r.attackFinish);
    EXPECT_NE(s.attacker, rudolph);
    for (const Effect& e : s.effects)
        EXPECT_NE(e.unit, rudolph) << "still under way: " << effectName(e.kind) << " " << e.step;
    // The attack order has gone on and ended once: blue's turn comes, and its first call is taken.
    ASSERT_GE(runUntil(s, seen, EventKind::TurnStarted), 0) << s.dump();
    EXPECT_EQ(count(seen, EventKind::TurnEnded), 1);
    EXPECT_EQ(s.cycle.inTurn(), Side::Blue);
    s.energy = 20;
    const Events ev = s.apply(testing::moveCall(s, "blue1", {5, 3}));
    EXPECT_EQ(count(ev, EventKind::Refused), 0) << (ev.empty() ? "" : ev.front().text);
}

TEST(RudolphTomb, RisesAtTheThirdTurnChangeOrFallsForGood) {
    struct Case {
        const char* name;
        int hitsOnTomb; // blows of 60 on the tomb (50 lives) before the turn changes
        bool standsAgain;
    };
    const Case cases[] = {{"left alone", 0, true}, {"brought down", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText("red Rudolph e6 dmg=10 lives=100; turn red");
        const int id = s.unitNamed("red1")->id;
        Events ev;
        Step step{s, ev};
        step.hitUnit(id, 100, -1);
        ASSERT_TRUE(s.units[0].tomb) << s.dump();
        for (int i = 0; i < c.hitsOnTomb; ++i)
            step.hitUnit(id, 60, -1);
        for (int change = 0; change < 3; ++change) {
            s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
            runUntil(s, EventKind::TurnStarted);
        }
        const Unit& r = s.units[static_cast<std::size_t>(id)];
        EXPECT_EQ(r.alive(), c.standsAgain) << s.dump();
        if (c.standsAgain) {
            EXPECT_FALSE(r.tomb);
            EXPECT_EQ(r.lives, 70);
            EXPECT_FALSE(r.lockAttack);
        } else {
            EXPECT_EQ(r.doing, Doing::Gone);
        }
    }
}

TEST(RudolphStomp, HitsTheBlockAroundTheTargetAndTheCastleOnce) {
    BattleState s = stateFromText("red Rudolph e6 dmg=10; blue Vudoz e5; blue Vudoz d4; blue Vudoz f4; "
                                  "blue Vudoz e3; attacks red");
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AttackEnded), 0);
    // e5 is the target; d4 and f4 stand in its block, e3 does not.
    EXPECT_EQ(s.unitNamed("blue1")->lives, 90) << s.dump();
    EXPECT_EQ(s.unitNamed("blue2")->lives, 90);
    EXPECT_EQ(s.unitNamed("blue3")->lives, 90);
    EXPECT_EQ(s.unitNamed("blue4")->lives, 100);
    EXPECT_EQ(seen.back().tick - seen.front().tick >= toys::ticks::kLeapOut + toys::ticks::kLeapHome, true);
}

TEST(NeroChain, AKillWithAnEnemyAJumpAwayLeapsOnFromTheTargetsCell) {
    BattleState s =
        stateFromText("red Nero e9 dmg=50; blue Vudoz f7 lives=40; blue Vudoz g5 lives=100; attacks red");
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AbilityUsed, "chain"), 0) << s.dump();
    EXPECT_EQ(s.unitNamed("red1")->at, (Cell{5, 7}));
    ASSERT_GE(runUntil(s, seen, EventKind::AttackEnded), 0) << s.dump();
    EXPECT_EQ(s.unitNamed("blue2")->lives, 50);
    EXPECT_EQ(count(seen, EventKind::AttackEnded), 1);
}

} // namespace
} // namespace tt
