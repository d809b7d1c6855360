// Relayed calls are checked before they act, with the same verdict on both clients: a call from the
// wrong side, out of phase, naming what does not exist or carrying a price this board does not give is
// dropped and logged, and the boards stay as they were.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "services/rooms/room_view.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

// Each test starts in red's first move phase with one unit per side, red's on 48 and blue's on 46,
// and with one drop already in red's log.
struct RelayChecks : ::testing::Test {
    TwoClientMatch m;
    int dropped(MatchClient& c) { return c.world().log().count(eng::LogKind::Warning, "dropped"); }
    // Returns only once the call has come due: it is stamped kInputDelay ticks ahead on the
    // sender's clock, and both clients then run three frames past that. Callers can therefore
    // check the outcome at once, and two sends in a row never share an effect tick.
    template <class... A> void send(MatchClient& from, const char* name, A... args) {
        // Stamped for its effect tick as the hub stamps its own calls.
        from.hub().relay->call(name, rooms::Target::All,
                               int(from.hub().battleTick() + BattleHub::kInputDelay), args...);
        m.frames(BattleHub::kInputDelay + 3);
    }
    // The start needs a few frames to take effect before units can be placed. Both spawns have to
    // go out before the wait for "red", as the placement phase is over by then.
    void SetUp() override {
        m.red().hub().StartGame();
        m.frames(3);
        m.red().hub().redTeamSpawnAI("49", 0); // not a direct match: refused
        send(m.red(), "redTeamSpawn", std::string("48"), 0);
        send(m.blue(), "blueTeamSpawn", std::string("46"), 1);
        // Two units, not three: the refused direct spawn on 49 left nothing behind.
        ASSERT_EQ(snapshot(m.red().hub()).size(), 2u);
        ASSERT_TRUE(m.untilBoth("red", 40));
        m.frames(2);
    }
};

TEST_F(RelayChecks, ForgedOrMalformedCallsAreDroppedOnBothClients) {
    const auto board = snapshot(m.red().hub());
    const int energy = m.red().hub().state().energy;
    const int before = dropped(m.red());
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The lambdas only run in the loop below, in this order, all within the same red move phase.
    // Apart from the fault it is named for, a call should be plausible, or another check could
    // drop it first.
    const Case cases[] = {
        {"blue moves in red's turn",
         [&] { send(m.blue(), "MovingToy", std::string("45"), std::string("blue1"), 4); }},
        {"a price below this board's",
         [&] { send(m.red(), "MovingToy", std::string("47"), std::string("red1"), -20); }},
        {"a tile out of reach",
         [&] { send(m.red(), "MovingToy", std::string("41"), std::string("red1"), 4); }},
        {"no such unit", [&] { send(m.red(), "MovingToy", std::string("47"), std::string("red9"), 4); }},
        {"a malformed tile", [&] { send(m.red(), "MovingToy", std::string("4;7"), std::string("red1"), 4); }},
        {"blue spawns in red's turn", [&] { send(m.blue(), "blueTeamSpawn", std::string("45"), 0); }},
        {"red spawns on blue's half", [&] { send(m.red(), "redTeamSpawn", std::string("43"), 1); }},
        {"a slot out of range", [&] { send(m.red(), "redTeamSpawn", std::string("410"), 12); }},
        {"a taken tile", [&] { send(m.red(), "redTeamSpawn", std::string("48"), 1); }},
        {"blue ends red's turn", [&] { send(m.blue(), "ChangingTurn", 0); }},
        {"an aim off the board", [&] { send(m.red(), "HumanArrow", 40, 3, 3); }},
        {"an aim with another arrow count", [&] { send(m.red(), "HumanArrow", 4, 6, 14); }},
        {"another race's skill", [&] { send(m.red(), "GoblinShoot"); }},
        {"obstacles from blue", [&] { send(m.blue(), "SmallLockedShare", 0, 4, 9, 10); }},
    };
    // Counts on from the drop made in SetUp: 1 before the loop and, with fourteen cases, 15 after
    // it.
    int expected = before;
    for (const Case& c : cases) {
        c.run();
        ++expected;
        EXPECT_EQ(dropped(m.red()), expected) << c.what;
        // Compared with the board from before the first case, so a change that slips through
        // cannot become the new baseline. This reads red's board only; boardsEqual below extends
        // the result to blue's.
        EXPECT_EQ(snapshot(m.red().hub()), board) << c.what;
        EXPECT_EQ(m.red().hub().state().energy, energy) << c.what;
        std::string why;
        EXPECT_TRUE(m.boardsEqual(&why)) << c.what << "\n" << why;
    }
    EXPECT_EQ(dropped(m.blue()), dropped(m.red()) - 1); // the direct spawn was refused on red only
    EXPECT_EQ(m.red().hub().state().cycle.word(), "red");
    EXPECT_FALSE(m.red().hub().state().cycle.movesClosed());
}

TEST_F(RelayChecks, AnHonestMovePaysThePriceThisBoardGives) {
    auto* u = m.red().hub().team(Side::Red)->child(0)->getComponent<tt::toy>();
    // The price is read from the unit itself, since a call carrying any other price is dropped.
    send(m.red(), "MovingToy", std::string("47"), std::string("red1"), u->moveEnergy);
    m.seconds(1);
    for (auto* c : {&m.red(), &m.blue()}) {
        // Red begins the turn with 24 energy, so a move costing 4 would leave 20, on blue's copy
        // of the match as well.
        EXPECT_EQ(c->hub().state().energy, 24 - u->moveEnergy);
        EXPECT_EQ(c->tile(4, 7)->childCount(), 1);
        EXPECT_FALSE(c->hub().state().cycle.idle(Side::Red));
    }
}

TEST_F(RelayChecks, TheTurnChangesOncePerTurn) {
    send(m.red(), "ChangingTurn", 0);
    // By now the first call has closed the moves, so this one arrives out of phase.
    send(m.red(), "ChangingTurn", 0);
    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_TRUE(c->hub().state().cycle.movesClosed());
        // Red's log holds two drops, SetUp's and the repeat, while blue's holds just the repeat;
        // taking SetUp's off red leaves 1 for each.
        EXPECT_EQ(dropped(*c) - (c == &m.red() ? 1 : 0), 1) << "the repeat is dropped";
    }
    ASSERT_TRUE(m.untilBoth("blue", 20));
    // Turn 1 became 2; a repeat that got through could have pushed it further.
    EXPECT_EQ(m.red().hub().state().turn, 2);
    EXPECT_EQ(m.blue().hub().state().turn, 2);
}

} // namespace
} // namespace tt::testing
