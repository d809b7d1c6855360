// Queen toys on the battle state: Bianca's aura, Grace's row volley.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::runUntil;

// The damage of the board's Vudoz right after the tick red's turn starts in.
int allyDamageAtRedTurnStart(const std::string& board) {
    BattleState s = stateFromText(board);
    EXPECT_GE(runUntil(s, EventKind::TurnStarted), 0) << s.dump();
    for (const Unit& u : s.units)
        if (u.toy == "Vudoz") return u.damage;
    return -1;
}

TEST(BiancaAura, DamageAtATurnStartDoesNotDependOnTheOrderOfItsSteps) {
    // The same board with its units listed in different orders: the turn start's steps (the
    // turn-start hooks, the aura) meet them in unit order, and the aura must come out the same, on
    // the very tick the turn starts.
    const std::string boards[] = {
        "red Bianca e5 dmg=46; red Vudoz e6 dmg=46; red Mattew a1; attacks blue",
        "red Vudoz e6 dmg=46; red Bianca e5 dmg=46; red Mattew a1; attacks blue",
        "red Mattew a1; red Vudoz e6 dmg=46; red Bianca e5 dmg=46; attacks blue",
    };
    for (const std::string& b : boards) {
        SCOPED_TRACE(b);
        EXPECT_EQ(allyDamageAtRedTurnStart(b), 92);
    }
}

TEST(BiancaAura, HoldsOnlyDuringHerSidesTurnAndEndsWithHer) {
    BattleState s = stateFromText("red Bianca e5 dmg=46; red Vudoz e6 dmg=46; blue Vudoz e3; attacks blue");
    // Blue's turn: the aura stands still (it has not come on yet).
    s.advance(1);
    EXPECT_EQ(s.unitNamed("red2")->damage, 46);
    ASSERT_GE(runUntil(s, EventKind::TurnStarted), 0);
    EXPECT_EQ(s.unitNamed("red2")->damage, 92) << s.dump();
    // Her death gives the doubling back at once.
    Events ev;
    Step step{s, ev};
    step.hitUnit(s.unitNamed("red1")->id, 1000, -1);
    EXPECT_EQ(s.unitNamed("red2")->damage, 46) << s.dump();
}

TEST(BiancaAura, AnAllyThatWalksAwayLosesItAndOneThatComesGainsIt) {
    BattleState s = stateFromText("red Bianca e5 dmg=46; red Baba e6 dmg=46 mvd=2; red Baba g6 dmg=46; "
                                  "turn red; energy 20");
    s.advance(1);
    ASSERT_EQ(s.unitNamed("red2")->damage, 92) << s.dump();
    ASSERT_EQ(s.unitNamed("red3")->damage, 46);
    // red2 glides two rows up, out of the eight tiles; red3 glides beside her. The move order puts
    // them on their cells at once, so the aura follows in the same call.
    for (auto [who, to] : {std::pair{"red2", Cell{4, 8}}, std::pair{"red3", Cell{5, 6}}}) {
        const Events ev = s.apply(testing::moveCall(s, who, to));
        ASSERT_EQ(testing::count(ev, EventKind::Refused), 0) << who << ": " << ev.front().text;
    }
    EXPECT_EQ(s.unitNamed("red2")->damage, 46) << s.dump();
    EXPECT_EQ(s.unitNamed("red3")->damage, 92);
}

TEST(GraceVolley, OneShotPerEnemyOnTheRowAndTheAttackEndsAtOnce) {
    BattleState s =
        stateFromText("blue Grace e5 dmg=30 attd=1; red Vudoz d5 lives=100; red Vudoz a5 lives=100; "
                      "red Vudoz i5 lives=100; red Vudoz e9 lives=100; house red h5 100; attacks blue");
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AttackEnded), 0);
    EXPECT_EQ(testing::count(seen, EventKind::ShotFired), 4) << s.dump(); // three units and the house
    EXPECT_EQ(s.unitNamed("red1")->lives, 100);                           // nothing lands before the flight
    s.advance(ticks::kLauncherShotFlight - 1);
    EXPECT_EQ(s.unitNamed("red1")->lives, 100);
    s.advance(1); // the launcher's flight, as the toys' shots fly
    for (const char* hit : {"red1", "red2", "red3"})
        EXPECT_EQ(s.unitNamed(hit)->lives, 70) << hit;
    EXPECT_EQ(s.unitNamed("red4")->lives, 100);
    EXPECT_EQ(s.cell({7, 5}).house->lives, 70);
}

} // namespace
} // namespace tt
