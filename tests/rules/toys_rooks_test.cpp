// Rook toys of the first set on the battle state: Baba's cage, James's shields.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <string>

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
        // Adam's house stands on his tile with him: he is not alone there and goes free.
        {"sharing its tile with a house", "red Vudoz e6; house red e6 50", false},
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
        Unit& ally = *s.unitNamed("red2");
        ally.guardLives = -1;
        ally.lives = ally.firstLives;
        nextTurn(s);
        if (red && s.unitNamed("red2")->guardLives >= 0) shieldedAt.push_back(change);
    }
    // Red's turn changes are the odd ones: the second (3rd overall) and every second after (7th).
    EXPECT_EQ(shieldedAt, (std::vector<int>{3, 7})) << s.dump();
}

// James at e9 with an ally at e10 (80 of 100 lives), run to the turn change that shields it.
BattleState shieldedByJames(const std::string& ally) {
    BattleState s = stateFromText("red James e9; red " + ally + " e10 lives=100; turn red");
    s.unitNamed("red2")->lives = 80;
    for (int change = 1; change <= 3; ++change)
        nextTurn(s);
    return s;
}

TEST(JamesShield, TheNextBlowOrHealChangesNothingAndEndsTheMarker) {
    struct Case {
        const char* name;
        int blows;    // blows of 30 on the same tick
        int overkill; // a blow of this much instead (0: none)
        int heal;
    };
    const Case cases[] = {
        {"one blow", 1, 0, 0},
        {"two blows on one tick", 2, 0, 0},
        {"a blow that would kill", 0, 500, 0},
        {"a heal", 0, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = shieldedByJames("Vudoz");
        Unit* ally = s.unitNamed("red2");
        ASSERT_EQ(ally->guardLives, 80) << s.dump();
        Events ev;
        Step step{s, ev};
        for (int i = 0; i < c.blows; ++i)
            step.hitUnit(ally->id, 30, -1);
        if (c.overkill > 0) step.hitUnit(ally->id, c.overkill, -1);
        if (c.heal > 0) step.healUnit(ally->id, c.heal);
        s.advance(1);
        ally = s.unitNamed("red2");
        EXPECT_EQ(ally->lives, 80) << s.dump();
        EXPECT_TRUE(ally->alive());
        EXPECT_EQ(ally->guardLives, -1);
        // A heal leaves the shield flag for the next hit to take; a blow has taken it.
        EXPECT_EQ(ally->shield, c.heal > 0);
    }
}

TEST(JamesShield, OnZazaABlowOnTheTickHerOwnShieldBreaksCostsNothing) {
    BattleState s = shieldedByJames("Zaza");
    const int zaza = s.unitNamed("red2")->id;
    ASSERT_EQ(s.unitNamed("red2")->guardLives, 80) << s.dump();
    Events ev;
    Step step{s, ev};
    step.hitUnit(zaza, 62, -1); // takes her shield; her defence restores her
    step.hitUnit(zaza, 62, -1); // a plain blow, on the parked lives
    s.advance(1);
    EXPECT_EQ(s.unitNamed("red2")->lives, 80) << s.dump();
    // Her own shield is spent: the next blow hurts.
    Events later;
    Step next{s, later};
    next.hitUnit(zaza, 30, -1);
    EXPECT_EQ(s.unitNamed("red2")->lives, 50) << s.dump();
}

} // namespace
} // namespace tt
