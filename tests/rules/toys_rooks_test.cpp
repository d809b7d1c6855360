// Rook toys of the first set on the battle state: Baba's cage, James's shields.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::runUntil;

// Ends the move phase of the side in turn and runs the clock to the other side's turn start.
void nextTurn(BattleState& s) {
    s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
    runUntil(s, EventKind::TurnStarted);
}

TEST(BabaCage, CagesAnAdjacentAttackerOnly) {
    struct Case {
        const char* name;
        const char* attacker;
        bool caged;
    };
    const Case cases[] = {
        {"beside", "red Vudoz e6", true},
        {"diagonal", "red Vudoz f6", true},
        {"two tiles away", "red Davod e7 attd=2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(std::string("blue Baba e5 lives=500; ") + c.attacker + "; attacks red");
        s.advance(200);
        const Unit& a = *s.unitNamed("red1");
        EXPECT_EQ(a.lockAttack && a.lockMove, c.caged) << s.dump();
    }
}

TEST(BabaCage, HoldsTheLocksUntilBabaLeavesAndOneCageAtATime) {
    BattleState s = stateFromText("blue Baba e5 lives=500 mvd=3; red Vudoz e6; red Vudoz d6; attacks red");
    // Both red units attack; blue's turn follows.
    ASSERT_GE(runUntil(s, EventKind::TurnStarted), 0);
    ASSERT_EQ(s.cycle.inTurn(), Side::Blue);
    EXPECT_TRUE(s.unitNamed("red1")->lockAttack) << s.dump();
    EXPECT_FALSE(s.unitNamed("red2")->lockAttack); // the second attacker finds the cage taken
    // Another effect lifts the captive's locks: the watch puts them back on the next tick.
    s.unitNamed("red1")->lockMove = false;
    s.advance(1);
    EXPECT_TRUE(s.unitNamed("red1")->lockMove);
    // Baba glides away and the captive is free at once.
    s.energy = 20;
    const Events ev = s.apply(testing::moveCall(s, "blue1", {4, 2}));
    ASSERT_EQ(testing::count(ev, EventKind::Refused), 0) << ev.front().text;
    EXPECT_FALSE(s.unitNamed("red1")->lockAttack) << s.dump();
    EXPECT_FALSE(s.unitNamed("red1")->lockMove);
}

TEST(JamesShield, AtHisOwnSidesSecondTurnChangeThenEverySecond) {
    BattleState s = stateFromText("red James e9; red Vudoz e10; red Vudoz f10 shield; turn red");
    std::vector<int> shieldedAt; // red turn changes (1, 2, ...) at which e10 got a shield
    for (int change = 1; change <= 8; ++change) {
        const bool red = s.cycle.inTurn() == Side::Red;
        s.unitNamed("red2")->shield = false;
        nextTurn(s);
        if (red && s.unitNamed("red2")->shield) shieldedAt.push_back(change);
    }
    // Red's turn changes are the odd ones: the second (3rd overall) and every second after (7th).
    EXPECT_EQ(shieldedAt, (std::vector<int>{3, 7})) << s.dump();
}

} // namespace
} // namespace tt
