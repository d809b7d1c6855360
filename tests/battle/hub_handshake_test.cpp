// The battle starts by itself through the ready handshake once "battle" is loaded on both clients (as
// the Zero game's end loads it), red opening the placement phase once; against the computer 3 s after
// the scene starts. A direct StartGame besides the handshake does not start the match twice. Leaving for
// a lobby that does not exist is a logged error that leaves the screen as it is.
#include <gtest/gtest.h>

#include "battle/battle_dialogs.h"
#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "services/backend/world_client.h"
#include "services/rooms/room_client.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

bool hasHandshake(MatchClient& c) {
    return c.world().find("WaitingOp") != nullptr;
}
int refusals(MatchClient& c) {
    return c.world().log().count(eng::LogKind::Warning, "allPlace");
}

TEST(HubHandshake, TwoClientsReachThePlacementPhaseTogetherWithIdenticalBoards) {
    TwoClientMatch m(defaultDeck("HUMAN"), defaultDeck("ELF"), /*handshake=*/true);
    ASSERT_TRUE(hasHandshake(m.red()));
    ASSERT_TRUE(hasHandshake(m.blue()));
    // Nothing starts before both are known ready and the 3 s have passed.
    m.seconds(1);
    EXPECT_EQ(m.red().hub().state().cycle.word(), "");
    EXPECT_EQ(m.blue().hub().state().cycle.word(), "");
    ASSERT_TRUE(m.untilBoth("all", 6));
    // The handshake is done and removed; the placement timer runs on both.
    m.frames(2);
    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_FALSE(hasHandshake(*c));
        EXPECT_TRUE(c->hub().countTerm && c->hub().countTerm->timeRunning);
        EXPECT_EQ(refusals(*c), 0);
    }
    std::string why;
    EXPECT_TRUE(m.boardsEqual(&why)) << why;

    // A late direct start (a caller that does not know the handshake ran) changes nothing.
    m.red().hub().StartGame();
    m.blue().hub().StartGame();
    m.frames(5);
    for (auto* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->hub().state().cycle.word(), "all");
        EXPECT_EQ(refusals(*c), 0);
    }
    // The placement ends once, into red's first turn, on both.
    ASSERT_TRUE(m.untilBoth("red", 35));
    EXPECT_EQ(m.red().hub().state().turn, 1);
    EXPECT_EQ(m.blue().hub().state().turn, 1);
    EXPECT_TRUE(m.boardsEqual(&why)) << why;
}

TEST(HubHandshake, AgainstTheComputerThePlacementStartsThreeSecondsAfterTheScene) {
    MatchClient c("handshake_ai", 3, /*handshake=*/true);
    c.enterBattle(11, true, defaultDeck(), defaultDeck("UNDEAD"));
    ASSERT_TRUE(hasHandshake(c));
    const float entered = c.world().time();
    ASSERT_TRUE(c.world().runUntil([&] { return c.hub().state().cycle.word() == "all"; }, 5));
    EXPECT_NEAR(c.world().time() - entered, 3, 0.1f);
    c.world().runFor(0.5f);
    EXPECT_FALSE(hasHandshake(c));
    // A test or the tutorial starting it as well does not open a second placement.
    c.hub().StartGame();
    EXPECT_EQ(c.hub().state().cycle.word(), "all");
    EXPECT_EQ(refusals(c), 0);
}

TEST(HubHandshake, TheHubsOwnFixtureStartsOnlyWhenAsked) {
    MatchClient c("handshake_none", 4);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    EXPECT_FALSE(hasHandshake(c));
    c.world().runFor(5);
    EXPECT_EQ(c.hub().state().cycle.word(), "");
    c.hub().StartGame();
    c.hub().StartGame();
    c.world().step(); // the start takes effect at the next tick
    EXPECT_EQ(c.hub().state().cycle.word(), "all");
    EXPECT_EQ(refusals(c), 0);
}

// Answers every back-end request with a success.
struct OkService : backend::Service {
    int writes = 0;
    backend::Reply call(const backend::Request& r) override {
        writes += r.op == backend::op::kSettleMatch;
        return backend::Reply::okWith(backend::Json::object());
    }
};

TEST(HubHandshake, TakingTheWinWithoutALobbyLogsAndKeepsTheNoticeUp) {
    TwoClientMatch m;
    OkService svc;
    backend::attach(m.red().world(), svc);
    m.red().hub().StartGame();
    ASSERT_TRUE(m.until([&] { return m.red().hub().state().cycle.word() == "red"; }, 40));
    rooms::roomClient(m.blue().world()).disconnect();
    m.frames(5);
    eng::Object* notice = m.red().hub().Canvas->findChild("userOutBattle(Clone)");
    ASSERT_NE(notice, nullptr);
    auto* win = notice->findChild("Win")->getComponent<eng::Button>();
    ASSERT_TRUE(win->press());
    EXPECT_EQ(svc.writes, 1);
    m.red().world().step(); // the claim's reply is applied on a later frame
    EXPECT_EQ(m.red().world().log().count(eng::LogKind::Error, "Lobby"), 1);
    // The match goes on running without its record or room, the notice stays, the win is not paid twice.
    m.red().world().runFor(5);
    EXPECT_EQ(m.red().world().activeScene(), "battle");
    EXPECT_EQ(m.red().hub().Canvas->findChild("userOutBattle(Clone)"), notice);
    EXPECT_FALSE(win->press());
    EXPECT_EQ(svc.writes, 1);
}

TEST(HubHandshake, GivingUpWithoutALobbyEndsTheMatchAndTheResultScreenStays) {
    MatchClient c("giveup_nolobby", 6);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    c.hub().StartGame();
    ASSERT_TRUE(c.world().runUntil([&] { return c.hub().state().cycle.word() == "red"; }, 40));
    c.hub().ShootTheGiveUp();
    ASSERT_TRUE(c.world().runUntil([&] { return c.endCanvasActivations() == 1; }, 15));
    EXPECT_TRUE(c.hub().state().cycle.ended());
    EXPECT_TRUE(backToLobby(c.world(), "test") == false);
    c.world().runFor(2);
    EXPECT_EQ(c.world().activeScene(), "battle");
    EXPECT_EQ(c.endCanvasActivations(), 1);
    EXPECT_EQ(c.world().log().count(eng::LogKind::Error, "Lobby"), 1);
}

} // namespace
} // namespace tt::testing
