// The game's way into a relay that lets in only signed-in players: the room client as startGame sets it
// up from the command line (--relay, --relay-ca) reaches the relay over TLS and shows the back end's
// relay ticket for the signed-in player before each connection.

#include <gtest/gtest.h>

#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "app/game_setup.h"
#include "engine/world.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/world_client.h"
#include "services/rooms/relay_server.h"
#include "services/rooms/room_client.h"
#include "tests/services/tls_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The flag is kept apart from the text so that a disconnect with an empty reason still counts; it
// is never cleared, so one disconnect at any time is remembered.
struct Listener : rooms::RoomListener {
    std::string reason;
    bool gone = false;
    void onDisconnected(const std::string& why) override {
        reason = why;
        gone = true;
    }
};

TEST(RelayPass, ASignedInPlayerGetsIntoARelayThatRequiresASignInAndOneNotSignedInIsToldWhy) {
    std::random_device rd;
    // The random suffix keeps runs that overlap on one machine out of each other's certificate and
    // database.
    const fs::path dir = fs::temp_directory_path() / ("tt_relay_pass_" + std::to_string(rd()));
    fs::create_directories(dir);
    servertest::writeSelfSignedCert(dir / "cert.pem", dir / "key.pem");

    // One key pair joins the two servers: the store gets the whole pair for its relay tickets, the
    // relay only the public half as its session key. With separate pairs the two would not match.
    auto keys = std::make_shared<netbase::SigningKeys>(netbase::newSigningKeys());
    backend::SqliteOptions o;
    o.folder = dir / "db";
    o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
    o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
    o.log = [](const std::string&) {};
    o.relayTicketKeys = keys;
    backend::SqliteService store(o);

    rooms::ServerSettings rs;
    // Port 0 lets the system pick a free port, so the address can be built only from what start()
    // returns.
    rs.port = 0;
    rs.tlsCert = (dir / "cert.pem").string();
    rs.tlsKey = (dir / "key.pem").string();
    rs.sessionKey = keys->publicHex;
    rooms::RelayServer relay(rs);
    const std::string at = "127.0.0.1:" + std::to_string(relay.start());
    // The certificate is self-signed, so the file the relay presents is also the one the client
    // must be given as its authority.
    const std::string ca = (dir / "cert.pem").string();
    auto parsed =
        front::parseOptions(std::vector<const char*>{"--relay", at.c_str(), "--relay-ca", ca.c_str()});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const app::Relay where = app::relayOf(parsed.options);
    EXPECT_TRUE(where.tls);

    struct Side {
        eng::World world;
        Listener notices;
    };
    // Both players attach to the same store and take the same steps to the relay, so the sign-in
    // is the only difference between them. Side lives on the heap because the listener is
    // registered by reference and must keep its address when the pointer is returned.
    auto side = [&](bool signIn) {
        auto s = std::make_unique<Side>();
        auto& client = backend::attach(s->world, store);
        if (signIn) {
            EXPECT_TRUE(client.initialize().ok());
            backend::Reply up = client.customSignUp("id_nell", "pw_nell_secret");
            EXPECT_TRUE(up.ok()) << up.status << " " << up.message;
            EXPECT_TRUE(client.storeTokens(up).ok());
            EXPECT_TRUE(client.signedIn());
        }
        auto& rc = rooms::roomClient(s->world);
        rc.useNetwork(app::relaySettings(s->world, where));
        rc.setAutoJoinLobby(true);
        // Registered before connect, so that no early refusal goes unheard.
        rc.addListener(s->notices);
        rc.connect("1");
        return s;
    };
    auto in = side(true);
    auto out = side(false);
    auto& inRooms = rooms::roomClient(in->world);
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Both worlds are stepped in turn until one is in the lobby and the other is refused. After
    // five seconds the loop gives up and the expectations below report which half is missing.
    while (std::chrono::steady_clock::now() < end && !(inRooms.inLobby() && out->notices.gone)) {
        in->world.step();
        out->world.step();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(inRooms.inLobby()) << in->notices.reason;
    EXPECT_TRUE(out->notices.gone);
    EXPECT_NE(out->notices.reason.find("no ticket"), std::string::npos) << out->notices.reason;
    // The clients go first, while the relay and the store they refer to still exist.
    in.reset();
    out.reset();
    relay.stop();
    std::error_code ec;
    // With the error code, a failed removal does not throw and so cannot fail the test.
    fs::remove_all(dir, ec);
}

} // namespace
