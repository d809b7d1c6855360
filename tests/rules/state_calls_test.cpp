// The relayed calls on the battle state: each call's checks (sender, phase, reach, price, counts) and
// effect, the turn cycle and its timers in ticks, the turn limit, giving up, and the value's own
// copy, hash and equality.
#include "battle/match_result.h"
#include "rules/battle_calls.h"
#include "rules/battle_state.h"
#include "rules/replay_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "tests/rules/support/state_events.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tt {
namespace {

CallArg n(int v) {
    return CallArg::of(v);
}
CallArg t(std::string v) {
    return CallArg::of(std::move(v));
}
// A cell written chess-like ("c10"), as the calls name it: the game's tile name.
CallArg tile(const char* cell) {
    return CallArg::of(tileName(*cellFromText(cell)));
}
BattleCall call(std::string name, Side from, std::vector<CallArg> args = {}) {
    return {std::move(name), from, std::move(args)};
}
using testing::refusal;
using testing::tickOf;
const Event* find(const Events& ev, EventKind k) {
    return testing::findEvent(ev, k);
}

// Every refusal leaves the state exactly as it was and names its reason.
TEST(StateCalls, RefusalsChangeNothing) {
    struct Case {
        const char* board;
        BattleCall call;
        const char* why;
    };
    const Case cases[] = {
        {"placement; slot red Adam 1", call("redTeamSpawn", Side::Blue, {tile("c10"), n(0)}),
         "acts only for itself"},
        {"placement; slot red Adam 1", call("redTeamSpawn", Side::Red, {tile("c3"), n(0)}),
         "outside the side's half"},
        {"placement; slot red Adam 0", call("redTeamSpawn", Side::Red, {tile("c10"), n(0)}), "no unit left"},
        {"placement; slot red Adam 1", call("redTeamSpawn", Side::Red, {tile("c10"), n(3)}), "no such slot"},
        {"placement; slot red Adam 1; red Eve c10", call("redTeamSpawn", Side::Red, {tile("c10"), n(0)}),
         "the tile is taken"},
        {"placement; slot red Adam 1; obstacle c10", call("redTeamSpawn", Side::Red, {tile("c10"), n(0)}),
         "the tile is taken"},
        {"slot red Adam 1", call("redTeamSpawn", Side::Red, {tile("c10"), n(0)}), "not in the placement"},
        {"placement; slot red Adam 1", call("redTeamSpawn", Side::Red, {n(0), n(0)}), "wrong type"},
        {"placement; slot red Adam 1", call("redTeamSpawn", Side::Red, {tile("c10")}), "wrong number"},
        {"red Adam c10; turn red; energy 24", call("MovingToy", Side::Blue, {tile("c9"), t("red1"), n(1)}),
         "not in turn"},
        {"red Adam c10 mve=2; turn red; energy 4",
         call("MovingToy", Side::Red, {tile("c5"), t("red1"), n(10)}), "cannot reach"},
        {"red Adam c10 mve=2; turn red; energy 24",
         call("MovingToy", Side::Red, {tile("c9"), t("red1"), n(1)}), "price differs"},
        {"red Adam c10 mve=5; turn red; energy 4",
         call("MovingToy", Side::Red, {tile("c9"), t("red1"), n(5)}), "cannot reach"},
        {"red Adam c10 lockMove; turn red; energy 24",
         call("MovingToy", Side::Red, {tile("c9"), t("red1"), n(1)}), "may not move"},
        {"blue Adam c4; turn red; energy 24", call("MovingToy", Side::Red, {tile("c5"), t("blue1"), n(1)}),
         "not a unit of the side in turn"},
        {"red Adam c10; attacks red", call("MovingToy", Side::Red, {tile("c9"), t("red1"), n(1)}),
         "already ended"},
        {"red Adam c10; attacks red", call("ChangingTurn", Side::Red, {n(0)}), "already ended"},
        {"turn red", call("ChangingTurn", Side::Blue, {n(0)}), "not in turn"},
        {"turn red", call("allPlace", Side::Red), "has started"},
        {"", call("allPlace", Side::Blue), "only red"},
        {"", call("GiveUpShoot", Side::Red, {t("red")}), "not started"},
        // The turn starts and the attack order's targets are the state's own: no call makes them.
        {"red Adam c10; attacks red", call("BlueTurn", Side::Red), "unknown call"},
        {"red Adam c10; blue Eve c9; attacks red", call("sendTarget", Side::Red, {t("red1"), tile("c9")}),
         "unknown call"},
        {"turn red", call("GiveUpShoot", Side::Blue, {t("red")}), "acts only for itself"},
        {"turn red", call("Teleport", Side::Red), "unknown call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board + std::string(" / ") + c.call.name);
        BattleState s = stateFromText(c.board);
        const BattleState before = s;
        const Events ev = s.apply(c.call);
        EXPECT_NE(refusal(ev).find(c.why), std::string::npos) << refusal(ev);
        EXPECT_EQ(ev.size(), 1u);
        EXPECT_EQ(s, before) << s.dump();
    }
}

TEST(StateCalls, AUnitWonOverIsMovedByItsNewSideUnderItsOldName) {
    // A pawn Waldo won over keeps its name: "blue1" is red's now, red moves it and blue no longer can.
    BattleState s = stateFromText("blue Adam c9; turn red; energy 24");
    s.unitNamed("blue1")->side = Side::Red;
    EXPECT_EQ(refusal(s.apply(call("MovingToy", Side::Red, {tile("c8"), t("blue1"), n(1)}))), "");
    EXPECT_EQ(s.unitNamed("blue1")->at, (Cell{2, 8}));
    EXPECT_EQ(s.energy, 23);
}

TEST(StateCalls, PlacementTakesASlotsUnitAndNamesIt) {
    BattleState s = stateFromText("placement; slot red Adam 2 lives=300 dmg=40; slot blue Rex 1");
    EXPECT_EQ(refusal(s.apply(call("redTeamSpawn", Side::Red, {tile("c10"), n(0)}))), "");
    EXPECT_EQ(refusal(s.apply(call("redTeamSpawn", Side::Red, {tile("d7"), n(0)}))),
              ""); // the middle row is both
    EXPECT_EQ(refusal(s.apply(call("blueTeamSpawn", Side::Blue, {tile("d6"), n(0)}))), "");
    EXPECT_NE(refusal(s.apply(call("redTeamSpawn", Side::Red, {tile("e10"), n(0)}))), "");
    ASSERT_NE(s.unitNamed("red2"), nullptr);
    EXPECT_EQ(s.unitNamed("red2")->at, (Cell{3, 7}));
    EXPECT_EQ(s.unitNamed("red1")->lives, 300);
    EXPECT_EQ(s.unitNamed("red1")->damage, 40);
    EXPECT_EQ(s.unitNamed("blue1")->kind, CHESS_TYPE::KING);
    EXPECT_EQ(s.unitsToPlace(Side::Red), 0);
}

TEST(StateCalls, MovesPayTheBoardsPriceAndWalkOnTheClock) {
    // A pawn (red advances toward row 0) pays its move energy a tile; a rook pays more with distance.
    BattleState s = stateFromText("red Adam c10 mve=3; red Baba a10 mve=2 mvd=2; turn red");
    ASSERT_EQ(s.energy, 24);
    const Events ev = s.apply(call("MovingToy", Side::Red, {tile("c9"), t("red1"), n(3)}));
    ASSERT_EQ(refusal(ev), "");
    EXPECT_EQ(s.energy, 21);
    EXPECT_EQ(s.unitNamed("red1")->at, (Cell{2, 9}));
    EXPECT_EQ(s.unitNamed("red1")->doing, Doing::Walking);
    EXPECT_FALSE(s.cycle.idle(Side::Red));
    const long moved = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::WalkEnded), moved + ticks::kWalkPerTile);
    EXPECT_EQ(s.unitNamed("red1")->doing, Doing::Idle);
    // The whole energy of a turn is the limit: a move it cannot pay is refused.
    s.energy = 1;
    EXPECT_NE(refusal(s.apply(call("MovingToy", Side::Red, {tile("a9"), t("red2"), n(2)}))), "");
}

TEST(StateCalls, TurnTimersInTicks) {
    // The placement runs out into red's turn; a turn runs out into its attacks; the attacks hand over to
    // blue after the next-turn delay; a side that did nothing gets the short timer next time.
    BattleState s = stateFromText("");
    ASSERT_EQ(refusal(s.apply(call("allPlace", Side::Red))), "");
    EXPECT_EQ(s.timerEnds, s.tick + ticks::kPlacement);
    s.advance(ticks::kPlacement);
    ASSERT_EQ(s.cycle.phase(), Phase::Moves);
    EXPECT_EQ(s.cycle.inTurn(), Side::Red);
    EXPECT_EQ(s.timerEnds, s.tick + ticks::kTurn);
    s.advance(ticks::kTurn);
    EXPECT_EQ(s.cycle.phase(), Phase::Attacks);
    s.advance(ticks::kAttackDelay + ticks::kNextTurnDelay);
    EXPECT_EQ(s.cycle.inTurn(), Side::Blue) << s.dump();
    EXPECT_EQ(s.timerEnds, s.tick + ticks::kTurn);
    // Blue ends its turn with the button: it counts as acted, both clients alike.
    s.apply(call("ChangingTurn", Side::Blue, {n(1)}));
    s.advance(ticks::kAttackDelay + ticks::kNextTurnDelay);
    ASSERT_EQ(s.cycle.inTurn(), Side::Red);
    EXPECT_EQ(s.timerEnds, s.tick + ticks::kIdleTurn); // red was idle in its last turn
    s.apply(call("ChangingTurn", Side::Red, {n(0)}));
    s.advance(ticks::kAttackDelay + ticks::kNextTurnDelay);
    ASSERT_EQ(s.cycle.inTurn(), Side::Blue);
    EXPECT_EQ(s.timerEnds, s.tick + ticks::kTurn); // blue acted
}

TEST(StateCalls, TurnLimitEndsAndTheTalliesJudgeIt) {
    // The last turn's move phase ends the match; who won is the result's to judge from both tallies.
    struct Case {
        int red, blue;
        Outcome redOutcome;
    };
    for (const Case& c :
         {Case{400, 400, Outcome::Draw}, Case{400, 100, Outcome::Win}, Case{100, 400, Outcome::Lose}}) {
        SCOPED_TRACE(std::to_string(c.red) + " against " + std::to_string(c.blue));
        BattleState s =
            stateFromText("maxTurn 1; castle red 400; castle blue 400; red Adam c10; blue Eve c4; turn red");
        s.castle(Side::Red).lives = c.red;
        s.castle(Side::Blue).lives = c.blue;
        const Events ev = s.apply(call("ChangingTurn", Side::Red, {n(0)}));
        ASSERT_NE(find(ev, EventKind::MatchEnded), nullptr);
        EXPECT_EQ(s.outcome, (MatchOutcome{true, Side::None, "turnLimit"}));
        const SideTally red = tallyOf(s, Side::Red), blue = tallyOf(s, Side::Blue);
        EXPECT_EQ(red.castleLives, c.red);
        EXPECT_EQ(blue.castleFirstLives, 400);
        EXPECT_EQ(judgeMatch(red, blue, Side::Red, 1000).outcome[0], c.redOutcome);
        EXPECT_NE(refusal(s.apply(call("ChangingTurn", Side::Red, {n(0)}))), "");
    }
}

TEST(StateCalls, ABlowThatFellsTheCastleLeavesItAtNothing) {
    // 30 lives left, a blow of 50: the castle falls at 0, as the scene shows it, not at -20.
    BattleState s = stateFromText("castle blue 30; red Adam c3 dmg=50; attacks red");
    s.cell({2, 2}).castle = true;
    ASSERT_GE(tickOf(s, EventKind::MatchEnded), 0) << s.dump();
    EXPECT_EQ(s.castle(Side::Blue).lives, 0);
    EXPECT_EQ(s.outcome, (MatchOutcome{true, Side::Red, "castle"}));
}

TEST(StateCalls, GiveUpDrainsTheCastleAndNoBlowLandsMeanwhile) {
    // Blue gives up at half lives: its castle drains in 1 s, and a blow on red's castle meanwhile
    // changes nothing.
    BattleState s = stateFromText("castle blue 1000; red Adam c3 dmg=30; blue Eve c2 lives=500; turn red");
    s.castle(Side::Blue).lives = 500;
    ASSERT_EQ(refusal(s.apply(call("GiveUpShoot", Side::Blue, {t("blue")}))), "");
    EXPECT_EQ(s.draining, Side::Blue);
    Events ev;
    Step step{s, ev};
    step.hitCastle(Side::Red, 100);
    EXPECT_EQ(s.castle(Side::Red).lives, 1000);
    const long gaveUp = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::MatchEnded), gaveUp + ticks::kDrainFull / 2);
    EXPECT_EQ(s.castle(Side::Blue).lives, 0);
    EXPECT_EQ(s.outcome, (MatchOutcome{true, Side::Red, "giveUp"}));
    EXPECT_NE(refusal(s.apply(call("ChangingTurn", Side::Red, {n(0)}))), "");
    EXPECT_NE(refusal(s.apply(call("GiveUpShoot", Side::Red, {t("red")}))), "");
}

TEST(StateCalls, ASideOutOfUnitsDrains) {
    // Blue's last unit dies and its deck is empty: its castle drains and red wins.
    BattleState s =
        stateFromText("slot blue Eve 0; red Adam c3 dmg=50; blue Charlie c2 lives=40; attacks red");
    ASSERT_GE(tickOf(s, EventKind::MatchEnded), 0) << s.dump();
    EXPECT_EQ(s.outcome, (MatchOutcome{true, Side::Red, "drain"}));
}

TEST(StateCalls, LeavingIsRecordedOnce) {
    BattleState s = stateFromText("turn red");
    const Events ev = s.apply(call("playAlone", Side::Red));
    ASSERT_NE(find(ev, EventKind::Left), nullptr);
    EXPECT_TRUE(s.left[1]);
    EXPECT_NE(refusal(s.apply(call("playAlone", Side::Red))), "");
}

TEST(StateCalls, CopiesStayEqualAndHashAlike) {
    BattleState a = stateFromText("red Adam c3 dmg=30; blue Charlie c2; blue Baba f2; attacks red; seed 9");
    BattleState b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(a.advance(1), b.advance(1));
        ASSERT_EQ(a.hash(), b.hash()) << i;
    }
    EXPECT_EQ(a, b);
    // One life's difference is seen by both the comparison and the hash.
    b.units[1].lives -= 1;
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
}

TEST(StateCalls, CastleAimsAreJudgedOnTheTurnsCandidates) {
    const char* board = "castle red 1000 HUMAN dmg=50 cost=10; blue Eve d9 lives=200; turn red";
    struct Case {
        BattleCall call;
        const char* why; // "" when allowed
    };
    const Case cases[] = {
        {call("HumanArrow", Side::Red, {n(3), n(9), n(3)}), ""},
        {call("HumanArrow", Side::Red, {n(4), n(10), n(3)}), ""}, // a neighbour of an enemy
        {call("HumanArrow", Side::Red, {n(0), n(0), n(3)}), "not a candidate"},
        {call("HumanArrow", Side::Red, {n(3), n(9), n(2)}), "arrow count differs"},
        {call("HumanArrow", Side::Red, {n(3), n(20), n(3)}), "off the board"},
        {call("HumanArrow", Side::Blue, {n(3), n(9), n(3)}), "not in turn"},
        {call("UndeadLighting", Side::Red, {n(3), n(9)}), "not the castle of the side in turn"},
        {call("ElfShoot", Side::Red), "not the castle of the side in turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.name);
        BattleState s = stateFromText(board);
        EXPECT_EQ(s.castle(Side::Red).bowCount, 3);
        const std::string why = refusal(s.apply(c.call));
        if (*c.why == 0)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(StateCalls, CastleVolleysLandOnTheClock) {
    {
        SCOPED_TRACE("human arrows, paid and landing after their flight");
        BattleState s =
            stateFromText("castle red 1000 HUMAN dmg=50 cost=10; blue Eve d9 lives=200; turn red");
        ASSERT_EQ(refusal(s.apply(call("HumanArrow", Side::Red, {n(3), n(9), n(3)}))), "");
        ASSERT_EQ(refusal(s.apply(call("HumanShoot", Side::Red))), "");
        EXPECT_EQ(s.energy, 14);
        EXPECT_TRUE(s.castle(Side::Red).aims.empty());
        s.advance(ticks::kShotFlight - 1);
        EXPECT_EQ(s.unitNamed("blue1")->lives, 200);
        s.advance(1);
        EXPECT_EQ(s.unitNamed("blue1")->lives, 150) << s.dump();
        s.energy = 5;
        ASSERT_EQ(refusal(s.apply(call("HumanArrow", Side::Red, {n(3), n(9), n(3)}))), "");
        EXPECT_NE(refusal(s.apply(call("HumanShoot", Side::Red))).find("not enough energy"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("a cannon ball strikes its cell and the eight around it");
        BattleState s =
            stateFromText("castle red 1000 GOBLINE dmg=10 cost=5; blue Eve d9; blue Gili e9; turn red");
        ASSERT_EQ(refusal(s.apply(call("GoblineCannon", Side::Red, {n(3), n(9)}))), "");
        ASSERT_EQ(refusal(s.apply(call("GoblinShoot", Side::Red))), "");
        s.advance(ticks::kShotFlight);
        EXPECT_EQ(s.unitNamed("blue1")->lives, 80); // the centre is struck by the ball and its blast
        EXPECT_EQ(s.unitNamed("blue2")->lives, 90);
    }
    {
        SCOPED_TRACE("a lightning chains through the enemies touching the one struck, and only them");
        // Blue's d9, e9 and f10 touch one another; blue's h9 stands apart; red's own c9 touches d9.
        BattleState s = stateFromText("castle red 1000 UNDEAD dmg=30 cost=5; blue Eve d9; blue Gili e9; "
                                      "blue Rex f10; blue Neal h9; red Adam c9; turn red");
        ASSERT_EQ(refusal(s.apply(call("UndeadLighting", Side::Red, {n(3), n(9)}))), "");
        ASSERT_EQ(refusal(s.apply(call("UndeadShoot", Side::Red))), "");
        s.advance(ticks::kLightning);
        for (const char* struck : {"blue1", "blue2", "blue3"})
            EXPECT_EQ(s.unitNamed(struck)->lives, 70) << struck << "\n" << s.dump();
        EXPECT_EQ(s.unitNamed("blue4")->lives, 100) << "not touching the chain";
        EXPECT_EQ(s.unitNamed("red1")->lives, 100) << "the castle's own side";
    }
    {
        SCOPED_TRACE("the elf heal reaches the side's units in its rows two seconds later");
        // A house standing on a unit's cell is what the heal finds there first: that unit goes unhealed.
        BattleState s = stateFromText("castle red 1000 ELF dmg=40 cost=5; red Adam c10; red Eve c5; red Adam "
                                      "e10; house red e10 50; turn red");
        for (const char* u : {"red1", "red2", "red3"})
            s.unitNamed(u)->lives = 30;
        ASSERT_EQ(refusal(s.apply(call("ElfShoot", Side::Red))), "");
        s.advance(ticks::kElfHeal);
        EXPECT_EQ(s.unitNamed("red1")->lives, 70);
        EXPECT_EQ(s.unitNamed("red2")->lives, 30); // outside red's heal rows
        EXPECT_EQ(s.unitNamed("red3")->lives, 30); // under its house
        EXPECT_EQ(s.cell({4, 10}).house->lives, 50);
    }
}

TEST(StateCalls, EveryCallDeclaredOnceWithItsFields) {
    std::vector<std::string_view> names;
    for (const CallRule& r : battleCalls()) {
        names.push_back(r.name);
        EXPECT_EQ(findCall(r.name), &r);
        EXPECT_NE(r.effect, nullptr) << r.name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

} // namespace
} // namespace tt
