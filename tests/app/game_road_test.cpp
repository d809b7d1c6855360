// The whole road of the game as players meet it, from an empty data folder, driven only by taps and
// drags at what is drawn: the account made on the start-up's pages, the lobby, a deck edited on the
// toy panel, the fight button, the matching screen, the Zero game, the battle (ended the quickest
// honest way: the turns closed with their button, then the give-up once it is offered), the result
// screen and the way back to the lobby. Afterwards the player's back-end rows must hold what the
// result screen showed, and the battle must have begun with the deck as edited.
//
// Against the computer the game runs in this process, with no room service. Relayed, two copies of
// this test executable play each other as two separate processes over a toytactics-rooms server on a
// free loopback port, each with its own data folder and back end, at different jittered frame rates and
// each behind a line that delays what it carries by a different time.
#include "child_process.h"
#include "delay_proxy.h"
#include "road_player.h"

#include <cstdlib>

using namespace roadtest;

namespace {

TEST_F(Road, AgainstTheComputerTheWholeRoadSettlesWhatTheResultScreenShows) {
    Player p(*this);
    ASSERT_NO_FATAL_FAILURE(p.toTheLobby("Mina"));
    ASSERT_NO_FATAL_FAILURE(p.swapCells(0, 1));
    // No room service: the computer steps in after the matching screen's wait.
    ASSERT_NO_FATAL_FAILURE(p.fight(60));
    EXPECT_EQ(p.side, tt::Side::Red);
    ASSERT_NO_FATAL_FAILURE(p.playToTheResult(true));
    ASSERT_NO_FATAL_FAILURE(p.rowsMatchTheScreenAndBack());
}

// ---- relayed: two processes ----------------------------------------------------------------------

// One player of the relayed road, run in a process of its own by the test below (disabled otherwise).
// The environment names the relay, the player and the file the player's findings go to.
TEST_F(Road, DISABLED_RelayedPlayer) {
    const char* relayText = std::getenv("TT_ROAD_RELAY");
    const char* who = std::getenv("TT_ROAD_PLAYER");
    const char* out = std::getenv("TT_ROAD_OUT");
    ASSERT_TRUE(relayText && who && out) << "run by RelayedRoad only";
    const std::string r = relayText;
    relay.host = r.substr(0, r.rfind(':'));
    relay.port = static_cast<std::uint16_t>(std::stoi(r.substr(r.rfind(':') + 1)));
    const bool first = std::string(who) == "1";
    paceLikeAPhone(*this, first ? 1 : 2);
    Player p(*this);
    const Meeting meet{*this, first, out, std::getenv("TT_ROAD_OTHER") ? std::getenv("TT_ROAD_OTHER") : ""};
    ASSERT_NO_FATAL_FAILURE(p.toTheLobby(first ? "Mina" : "Jun"));
    ASSERT_NO_FATAL_FAILURE(first ? p.swapCells(0, 1) : p.swapCells(5, 4));
    meet.say("lobby");
    ASSERT_TRUE(meet.heard("lobby")) << "the other player never reached the lobby";
    ASSERT_NO_FATAL_FAILURE(p.fight(meet));
    {
        std::ofstream o(out);
        o << "side " << (p.side == tt::Side::Red ? "red" : "blue") << "\n"
          << "own " << joined(p.ownDeck) << "\n"
          << "opponent " << joined(p.opponentDeck) << "\n";
    }
    ASSERT_NO_FATAL_FAILURE(p.playToTheResult(first));
    ASSERT_NO_FATAL_FAILURE(p.rowsMatchTheScreenAndBack());
    std::ofstream(out, std::ios::app) << "done\n";
}

TEST(RelayedRoad, TwoProcessesPlayEachOtherAndEachDeckArrivesAsEdited) {
    childkit::TempDir tmp;
    childkit::Process rooms(TT_ROOMS_EXE, {"--port", "0", "--folder", (tmp.path / "rooms").string()},
                            tmp.path);
    ASSERT_TRUE(rooms.waitForOutput("listening on 127.0.0.1:", std::chrono::seconds(20))) << rooms.err();
    std::smatch m;
    const std::string listening = rooms.out();
    ASSERT_TRUE(std::regex_search(listening, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)")));
    // Each player reaches the relay over a slow line of its own: every byte held 20 ms one way for the
    // first, 45 ms for the second.
    const auto roomsPort = static_cast<std::uint16_t>(std::stoi(m[1].str()));
    childkit::DelayProxy lineOne(roomsPort, std::chrono::milliseconds(20)),
        lineTwo(roomsPort, std::chrono::milliseconds(45));
    ASSERT_NE(lineOne.port(), 0);
    ASSERT_NE(lineTwo.port(), 0);

    std::vector<std::unique_ptr<childkit::Process>> players;
    for (const char* who : {"1", "2"}) {
        const std::string relay =
            "127.0.0.1:" + std::to_string(who[0] == '1' ? lineOne.port() : lineTwo.port());
        players.push_back(std::make_unique<childkit::Process>(
            "/proc/self/exe",
            std::vector<std::string>{"--gtest_filter=Road.DISABLED_RelayedPlayer",
                                     "--gtest_also_run_disabled_tests"},
            tmp.path,
            std::vector<std::string>{
                "TT_ROAD_RELAY=" + relay, std::string("TT_ROAD_PLAYER=") + who,
                "TT_ROAD_OUT=" + (tmp.path / (std::string("player") + who)).string(),
                "TT_ROAD_OTHER=" +
                    (tmp.path / (std::string("player") + (who[0] == '1' ? "2" : "1"))).string()}));
    }
    for (auto& p : players) {
        const int code = p->wait(std::chrono::seconds(100));
        EXPECT_EQ(code, 0) << p->out() << p->err();
    }
    const std::string a = childkit::readFile(tmp.path / "player1"),
                      b = childkit::readFile(tmp.path / "player2");
    EXPECT_NE(a.find("done"), std::string::npos) << a;
    EXPECT_NE(b.find("done"), std::string::npos) << b;
    EXPECT_NE(lineOf(a, "side"), lineOf(b, "side")) << "both players on one side";
    // Each player's edited deck is the one on the other's board, toy by toy and level by level.
    EXPECT_EQ(lineOf(a, "own"), lineOf(b, "opponent"));
    EXPECT_EQ(lineOf(b, "own"), lineOf(a, "opponent"));
    rooms.signal(SIGTERM);
    EXPECT_EQ(rooms.wait(std::chrono::seconds(10)), 0);
}

} // namespace
