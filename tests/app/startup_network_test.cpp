// The start-up over the network back end (--backend HOST:PORT): replies come from the client's network
// thread and are handed to the frame loop; a new player still reaches the lobby with the charts
// imported, and a second start skips them.
#include "road_fixture.h"

#include "services/backend/net_server.h"

using namespace roadtest;

namespace {

TEST_F(Road, ANewPlayerReachesTheLobbyOverTheNetworkBackEnd) {
    backend::NetworkServerSettings ns;
    ns.port = 0;
    backend::NetworkServer server(*store, ns, [](const std::string&) {});
    const std::uint16_t port = server.start();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    auto parsed = front::parseOptions(std::vector<const char*>{"--backend", address.c_str()});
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
    app::startGame(*world, *network);
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer("Nora"));
    EXPECT_EQ(runToNextScene(60), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    auto chart = Vaultmere::Saver::of(*world).Load<Vaultmere::ChartSd>("ChartData");
    EXPECT_EQ(chart.ToyCharacterStatic, "toy-static-v1");
    EXPECT_GT(Vaultmere::Saver::of(*world).Load<Vaultmere::CastleSd>("CastleData").HcLi1, 0);
    stop(); // before the server goes
    network.reset();
}

} // namespace
