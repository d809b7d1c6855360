// The start-up over the network back end (--backend HOST:PORT): replies come from the client's network
// thread and are handed to the frame loop; a new player still reaches the lobby with the charts
// imported, and a second start skips them. With several back ends on one store (--backend A,B), the
// loss of the one in use hands the player to the next.
#include "road_fixture.h"

#include "child_process.h"
#include "records/captions.h"
#include "services/backend/net_server.h"
#include "services/backend/world_client.h"

using namespace roadtest;

namespace {

class NetworkRoad : public Road {
  protected:
    // The game started as the executable starts it with `--backend backends`.
    void startOn(const std::string& backends, std::string_view language = {}) {
        auto parsed = front::parseOptions(std::vector<const char*>{"--backend", backends.c_str()});
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        std::string error;
        network = app::makeBackend(parsed.options, data.string(), error);
        ASSERT_TRUE(network) << error;
        realTime = true;
        world = std::make_unique<eng::World>(app::worldOptions({}, data.string()));
        screen = std::make_unique<front::ScreenSession>(*world);
        services = std::make_unique<startup::ScriptedGameServices>(*world);
        services->secret = std::string(64, '5'); // a network back end takes no identity without its secret
        startup::useGameServices(*world, services.get());
        ASSERT_TRUE(app::startGame(*world, *network, language, error)) << error;
    }
    void finish() {
        stop(); // before the servers go
        network.reset();
    }
};

TEST_F(NetworkRoad, ANewPlayerReachesTheLobbyOverTheNetworkBackEnd) {
    backend::NetworkServerSettings ns;
    ns.port = 0;
    backend::NetworkServer server(*store, ns, [](const std::string&) {});
    ASSERT_NO_FATAL_FAILURE(startOn("127.0.0.1:" + std::to_string(server.start())));
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer("Nora"));
    EXPECT_EQ(runToNextScene(60), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    auto chart = Vaultmere::Saver::of(*world).Load<Vaultmere::ChartSd>("ChartData");
    EXPECT_EQ(chart.ToyCharacterStatic, "toy-static-v1");
    EXPECT_GT(Vaultmere::Saver::of(*world).Load<Vaultmere::CastleSd>("CastleData").HcLi1, 0);
    finish();
}

std::string portOf(const childkit::Process& p) {
    const std::string out = p.out(), mark = "listening on 127.0.0.1:";
    const std::string rest = out.substr(out.find(mark) + mark.size());
    return rest.substr(0, rest.find_first_not_of("0123456789"));
}

// Two back-end processes on one store. The one the game talks to is killed in the lobby while the
// other is held still: the player sees the "reconnecting" line, in their language, over a lobby that
// stays; once the other answers the line goes and the session carries on there, with no offline
// warning and no trip back through "Loading".
TEST_F(NetworkRoad, AKilledBackEndHandsThePlayerToTheNextWithAReconnectingLine) {
    for (const auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        const bool ko = language == Vaultmere::Language::Korean;
        SCOPED_TRACE(ko ? "Korean" : "English");
        const fs::path run = dir / (ko ? "ko" : "en");
        fs::create_directories(run);
        std::vector<std::unique_ptr<childkit::Process>> servers;
        for (const char* name : {"a", "b"}) {
            servers.push_back(std::make_unique<childkit::Process>(
                TT_BACKEND_EXE,
                std::vector<std::string>{"--port", "0", "--folder", (run / "store").string(), "--name", name},
                run));
            ASSERT_TRUE(servers.back()->waitForOutput("listening on 127.0.0.1:")) << servers.back()->err();
        }
        childkit::Process &first = *servers[0], &second = *servers[1];
        ASSERT_NO_FATAL_FAILURE(startOn("127.0.0.1:" + portOf(first) + ",127.0.0.1:" + portOf(second),
                                        ko ? "Korean" : "English"));
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer(ko ? "Hana" : "Ines"));
        ASSERT_EQ(runToNextScene(60), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");

        second.signal(SIGSTOP);
        first.signal(SIGKILL);
        EXPECT_NE(first.wait(), 0);
        ASSERT_TRUE(waitFor("LobbyCanvas/Reconnecting(Clone)", 3)) << "no reconnecting line";
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Reconnecting(Clone)/Text"),
                  Vaultmere::caption("warning.reconnecting", language));
        check("reconnecting line", ko ? "reconnecting-ko.png" : "reconnecting.png");
        second.signal(SIGCONT);
        EXPECT_TRUE(until([&] { return !shown("LobbyCanvas/Reconnecting(Clone)"); }, 10));

        // Past the watchdog's next check: still the lobby, no warning, and the session holds on the other.
        world->runFor(tt::InternetChecker::kPeriod + 1, dt);
        EXPECT_EQ(world->activeScene(), "Lobby");
        EXPECT_FALSE(shown("LobbyCanvas/InternetCheck(Clone)"));
        backend::Reply info = backend::client(*world).userInfo();
        EXPECT_TRUE(info.ok()) << info.status << " " << info.message;
        EXPECT_EQ(info.json["row"]["nickname"], ko ? "Hana" : "Ines");
        finish();
        servers.clear();
    }
}

} // namespace
