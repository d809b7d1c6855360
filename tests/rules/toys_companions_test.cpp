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

// What the fires took at each of the next `starts` turn starts (fire and castle hits at the start's
// tick), the side in turn ending its moves at once each turn.
std::vector<int> burnsAtTurnStarts(BattleState& s, int starts) {
    std::vector<int> burnt;
    for (int start = 0; start < starts; ++start) {
        Events seen;
        const long at = runUntil(s, seen, EventKind::TurnStarted);
        int sum = 0;
        for (const Event& e : seen)
            if (e.tick == at && ((e.kind == EventKind::UnitHit && e.other < 0) ||
                                 e.kind == EventKind::HouseHit || e.kind == EventKind::CastleHit))
                sum += e.amount;
        burnt.push_back(sum);
        s.apply({"ChangingTurn", s.cycle.inTurn(), {CallArg::of(1)}});
    }
    return burnt;
}

TEST(EstebanFire, ASecondFireOnABurningTileBurnsBesideTheFirst) {
    // Fires of 10 laid on d7 by the attacks of two red turns: each burns its own four turn starts, the
    // first one's last two beside the second one's first two.
    BattleState s =
        stateFromText("red Esteban e9 dmg=25 attd=2; blue Vudoz d7 lives=400 attd=0; attacks red");
    ASSERT_GE(runUntil(s, EventKind::AbilityUsed, "fire"), 0) << s.dump();
    const std::vector<int> first = burnsAtTurnStarts(s, 2);
    ASSERT_GE(runUntil(s, EventKind::AbilityUsed, "fire"), 0) << s.dump();
    s.unitNamed("red1")->lockAttack = true;
    std::vector<int> burnt = burnsAtTurnStarts(s, 5);
    burnt.insert(burnt.begin(), first.begin(), first.end());
    EXPECT_EQ(burnt, (std::vector<int>{10, 10, 20, 20, 10, 10, 0})) << s.dump();
    EXPECT_TRUE(s.fires.empty());
}

TEST(EstebanFire, BurnsTheHouseFirstThenWhatItSheltered) {
    // The shot takes 25 of the house's 30; the first burn brings it down, the next three burn the unit
    // it stood before.
    BattleState s = stateFromText(
        "red Esteban e9 dmg=25 attd=2; blue Vudoz d7 lives=200 attd=0; house blue d7 30; attacks red");
    ASSERT_GE(runUntil(s, EventKind::AbilityUsed, "fire"), 0) << s.dump();
    ASSERT_TRUE(s.cell(*cellFromText("d7")).house);
    s.unitNamed("red1")->lockAttack = true;
    EXPECT_EQ(burnsAtTurnStarts(s, 5), (std::vector<int>{10, 10, 10, 10, 0})) << s.dump();
    EXPECT_FALSE(s.cell(*cellFromText("d7")).house);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 170);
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
