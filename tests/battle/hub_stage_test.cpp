// A battle driven by a stage (the guided tutorial) against the computer: the hold ("stop") that no
// pending or later turn start overrides, the resumed turn, the stage's own placements, units removed
// only once the board has settled, and a tutorial match that cannot end (no drain, no fallen castle,
// no give-up, no result screen) where an ordinary match does.
#include <gtest/gtest.h>

#include <functional>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct StagedMatch : ::testing::Test {
    MatchClient c{"stage", 9};
    BattleHub& hub() { return c.hub(); }
    void run(float s) { c.world().runFor(s); }
    void enter(bool tutorial) { c.enterBattle(11, true, defaultDeck(), defaultDeck(), tutorial); }
    int units(Side s) {
        int n = 0;
        if (auto* t = hub().team(s))
            for (int i = 0; i < t->childCount(); ++i)
                if (!t->child(i)->destroyed()) ++n;
        return n;
    }
    // Red's move phase with a red unit on (4, 9) and a blue one right in front of it on (4, 8), ended
    // with the end-turn button: the attacks follow.
    void faceToFaceAttacks() {
        enter(true);
        hub().StartGame();
        c.world().step(); // the start takes effect at the next tick
        hub().redTeamSpawnAI("49", 0);
        hub().holdBattle();
        hub().blueTeamSpawnAI("48", 0);
        hub().resumeTurn(Side::Red);
        ASSERT_EQ(hub().state().cycle.word(), "red");
        ASSERT_EQ(units(Side::Red), 1);
        ASSERT_EQ(units(Side::Blue), 1);
        run(3);
        hub().countTerm->CloseTurn();
    }
};

TEST_F(StagedMatch, AHeldBattleTakesNoTurnStartUntilTheStageResumesIt) {
    ASSERT_NO_FATAL_FAILURE(faceToFaceAttacks());
    // The attack order has run out and blue's turn start is due 2 s later: the hold comes first.
    ASSERT_TRUE(c.world().runUntil(
        [&] { return hub().state().cycle.attacking() == false && hub().state().cycle.movesClosed(); }, 10));
    hub().holdBattle();
    EXPECT_EQ(hub().state().cycle.word(), "stop");
    EXPECT_FALSE(hub().countTerm->timeRunning);
    const int turn = hub().state().turn;
    run(6);
    EXPECT_EQ(hub().state().cycle.word(), "stop") << "the turn start scheduled before the hold took over";
    // Turn ends arrive later: all refused.
    hub().ChangeTurn();
    hub().countTerm->CloseTurn();
    run(4);
    EXPECT_EQ(hub().state().cycle.word(), "stop");
    EXPECT_EQ(hub().state().turn, turn);
    // The stage hands the battle on as an ordinary red turn.
    hub().resumeTurn(Side::Red);
    EXPECT_EQ(hub().state().cycle.word(), "red");
    EXPECT_EQ(hub().state().energy, BattleHub::kEnergyPerTurn);
    EXPECT_TRUE(hub().countTerm->timeRunning);
    EXPECT_EQ(hub().state().turn, turn + 1);
    run(3);
    hub().countTerm->CloseTurn();
    EXPECT_TRUE(c.world().runUntil([&] { return hub().state().cycle.word() == "blue"; }, 15))
        << "the cycle did not go on";
}

TEST_F(StagedMatch, TheStagePlacesOnAnyTileOnlyWhileItHoldsTheBattle) {
    enter(true);
    hub().StartGame();
    c.world().step();
    hub().holdBattle();
    hub().resumeTurn(Side::Red);
    // In red's move phase the computer places nothing, and never on red's half.
    hub().blueTeamSpawnAI("410", 2);
    EXPECT_EQ(units(Side::Blue), 0);
    hub().holdBattle();
    for (const char* t : {"410", "511", "24"})
        hub().blueTeamSpawnAI(t, 2);
    EXPECT_EQ(units(Side::Blue), 3);
    EXPECT_EQ(hub().tileByName("410")->childCount(), 1);
    // The slot had one unit: the stage's extra ones take none beyond it.
    EXPECT_EQ(hub().ToyMagazine->blueSlot[2].sumCount, 0);
    hub().blueTeamSpawnAI("410", 2); // a taken tile stays refused
    EXPECT_EQ(units(Side::Blue), 3);
}

TEST_F(StagedMatch, UnitsGoOnlyOnceNothingOnTheBoardPlaysOut) {
    ASSERT_NO_FATAL_FAILURE(faceToFaceAttacks());
    // Mid-attack: the red unit's attack step is under way.
    ASSERT_TRUE(c.world().runUntil([&] { return !hub().boardSettled(); }, 6)) << "no attack started";
    hub().holdBattle();
    EXPECT_FALSE(hub().clearUnits());
    EXPECT_EQ(units(Side::Red), 1);
    ASSERT_TRUE(c.world().runUntil([&] { return hub().clearUnits(); }, 10)) << "the board never settled";
    run(0.1f);
    EXPECT_EQ(units(Side::Red) + units(Side::Blue), 0);
    for (const char* t : {"49", "43"})
        EXPECT_EQ(hub().tileByName(t)->childCount(), 0) << t; // Adam's house too
    // The board takes new units where the old ones stood.
    hub().blueTeamSpawnAI("49", 2);
    EXPECT_EQ(units(Side::Blue), 1);
    run(1);
}

TEST(TutorialMatch, CannotEndWhereAnOrdinaryOneDoes) {
    struct Case {
        const char* what;
        std::function<void(BattleHub&)> act;
    };
    const Case cases[] = {
        {"a lethal hit on the castle", [](BattleHub& h) { h.castle(Side::Red)->attacked(1000000); }},
        {"giving up", [](BattleHub& h) { h.ShootTheGiveUp(); }},
        {"no unit left",
         [](BattleHub& h) {
             for (auto& p : h.ToyMagazine->redSlot)
                 p.sumCount = 0;
             h.redTeamSpawnAI("49", 0); // a call on the settled board decides the drains
         }},
    };
    for (const Case& k : cases)
        for (bool tutorial : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (tutorial ? " in the tutorial" : " in a match"));
            MatchClient c{"stage_end", 9};
            c.enterBattle(11, true, defaultDeck(), defaultDeck(), tutorial);
            BattleHub& h = c.hub();
            h.StartGame();
            k.act(h);
            c.world().runFor(6);
            CastleHub& red = c.castle(Side::Red);
            EXPECT_EQ(h.state().cycle.ended(), !tutorial);
            EXPECT_EQ(red.fallen(), !tutorial);
            EXPECT_EQ(red.lives > 0, tutorial);
            EXPECT_EQ(c.endCanvasActivations(), tutorial ? 0 : 1) << "the result screen";
        }
}

} // namespace
} // namespace tt::testing
