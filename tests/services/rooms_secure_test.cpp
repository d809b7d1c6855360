// The relay over TLS: a server with a throwaway certificate on a free loopback port, game clients that
// check it, and the refusals of an unsafe or broken set-up. Every wait is bounded by a few seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "services/net/relay_ticket.h"
#include "services/rooms/relay_server.h"
#include "tests/services/rooms_fixture.h"
#include "tests/services/tls_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rooms::Target;
using roomtest::Player;

class SecureRooms : public ::testing::Test {
  public:
    fs::path dir, cert, key;
    std::mutex logLock;
    std::vector<std::string> serverLog;
    std::vector<std::unique_ptr<rooms::RelayServer>> servers;
    std::vector<std::unique_ptr<Player>> players;

    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_secure_rooms_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        servertest::writeSelfSignedCert(cert, key);
    }
    void TearDown() override {
        players.clear();
        servers.clear();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A relay on a free loopback port; with TLS unless told otherwise.
    std::uint16_t start(rooms::ServerSettings s = {}, bool tls = true) {
        s.port = 0;
        if (tls) {
            s.tlsCert = cert.string();
            s.tlsKey = key.string();
        }
        servers.push_back(std::make_unique<rooms::RelayServer>(s, [this](const std::string& line) {
            std::lock_guard g(logLock);
            serverLog.push_back(line);
        }));
        return servers.back()->start();
    }
    bool logged(const std::string& text) {
        std::lock_guard g(logLock);
        for (const auto& l : serverLog)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // A game client checking the relay's certificate against `ca` (no TLS when empty), showing the
    // pass `pass` gives it, if any.
    Player& add(std::uint16_t port, const fs::path& ca, decltype(rooms::NetworkSettings::pass) pass = {}) {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        rooms::NetworkSettings n{"127.0.0.1", port, 2.0f};
        n.tls = !ca.empty();
        n.caFile = ca.string();
        n.pass = std::move(pass);
        p.connectWith(n);
        return p;
    }
    // Steps every World (about 1 ms apart) until cond holds; false after 3 s.
    bool until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
        return roomtest::stepUntil(players, cond, limit);
    }
    // Two clients in one room on the battle scene, the second having joined by a random match.
    void pair(Player& a, Player& b) {
        ASSERT_TRUE(until([&] { return a.rc.inLobby() && b.rc.inLobby(); }));
        a.rc.createRoom("", {});
        ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
        b.rc.joinRandomRoom();
        ASSERT_TRUE(until([&] { return b.rc.inRoom() && a.rc.playerCount() == 2; }));
        a.rc.loadSceneSynced("battle");
        ASSERT_TRUE(until([&] { return a.board() && b.board(); }));
    }
};

TEST_F(SecureRooms, TwoClientsPlayOverTlsAndAClientThatCannotTrustTheRelayNeverGetsIn) {
    const std::uint16_t port = start();
    EXPECT_TRUE(logged("(TLS)"));
    Player& a = add(port, cert);
    Player& b = add(port, cert);
    pair(a, b);
    for (int i = 0; i < 5; ++i) {
        a.view()->call("Put", Target::All, i);
        b.view()->call("Put", Target::Others, 100 + i);
    }
    ASSERT_TRUE(until([&] { return a.board()->got.size() == 10 && b.board()->got.size() == 5; }));
    // Bob gets Ann's calls in her order; Ann gets her own and Bob's, however the two interleave.
    EXPECT_EQ(b.board()->got,
              (std::vector<std::string>{"1:Put(0)", "1:Put(1)", "1:Put(2)", "1:Put(3)", "1:Put(4)"}));
    EXPECT_EQ(std::count_if(a.board()->got.begin(), a.board()->got.end(),
                            [](const std::string& g) { return g.rfind("2:Put(10", 0) == 0; }),
              5);

    // A plain client at the TLS relay, a TLS client at a plain relay, and clients that do not trust
    // the relay's certificate or cannot load what they should trust: none gets in, each is told.
    const std::uint16_t plainPort = start({}, false);
    const fs::path other = dir / "other.pem";
    servertest::writeSelfSignedCert(other, dir / "other-key.pem");
    struct Case {
        const char* what;
        std::uint16_t port;
        fs::path ca;
    };
    for (const Case& c :
         {Case{"plain at TLS", port, {}}, Case{"TLS at plain", plainPort, cert},
          Case{"untrusted", port, other}, Case{"no such CA file", port, dir / "missing.pem"}}) {
        SCOPED_TRACE(c.what);
        Player& p = add(c.port, c.ca);
        ASSERT_TRUE(until([&] { return p.notices.has("disconnected"); }));
        EXPECT_FALSE(p.rc.isConnected());
        EXPECT_FALSE(p.notices.reason.empty());
    }
    EXPECT_TRUE(until([&] { return logged("TLS handshake failed"); }));
    // The room goes on.
    a.view()->call("Put", Target::Others, 7);
    ASSERT_TRUE(until([&] { return b.board()->got.size() == 6; }));
    EXPECT_EQ(servers.front()->connections(), 2u);
}

TEST_F(SecureRooms, TheRelayListensOffLoopbackOnlyWithACertificateAndKey) {
    servertest::expectEachRefused(servertest::badListenSetups(dir, cert, key), rooms::ServerSettings{},
                                  [](const rooms::ServerSettings& s) { rooms::RelayServer(s).start(); });
    // Nor with a session key that is no public key.
    for (const std::string& bad :
         std::vector<std::string>{"not hex", std::string(63, 'a'), std::string(64, 'g')}) {
        rooms::ServerSettings s;
        s.port = 0;
        s.sessionKey = bad;
        EXPECT_THROW(rooms::RelayServer(s).start(), std::runtime_error) << bad;
    }
}

// A pass that hands over the given player and ticket.
auto passOf(std::string player, std::string ticket) {
    return [player, ticket](std::function<void(rooms::RelayPass)> done) { done({player, ticket}); };
}

TEST_F(SecureRooms, WithTheSessionKeyOnlyPlayersShowingTheirOwnValidTicketGetIn) {
    const auto keys = netbase::newSigningKeys();
    const auto forger = netbase::newSigningKeys();
    rooms::ServerSettings s;
    s.sessionKey = keys.publicHex;
    const std::uint16_t port = start(s);
    const auto now = netbase::WallClock::now();
    auto ticketFor = [&](const std::string& who) { return netbase::issueRelayTicket(keys, who, now + 5min); };

    // Ann's pass comes a few frames after she asks (as a back-end reply does); Bob's at once.
    std::function<void(rooms::RelayPass)> annDone;
    Player& ann =
        add(port, cert, [&](std::function<void(rooms::RelayPass)> done) { annDone = std::move(done); });
    const std::string bobsTicket = ticketFor("bob");
    Player& bob = add(port, cert, passOf("bob", bobsTicket));
    ASSERT_TRUE(until([&] { return bob.rc.inLobby(); }));
    EXPECT_TRUE(ann.rc.isConnecting());
    ASSERT_TRUE(annDone);
    annDone({"ann", ticketFor("ann")});
    pair(ann, bob);
    ann.view()->call("Put", Target::Others, 3);
    ASSERT_TRUE(until([&] { return !bob.board()->got.empty(); }));
    EXPECT_EQ(bob.board()->got.back(), "1:Put(3)");

    struct Case {
        const char* what;
        decltype(rooms::NetworkSettings::pass) pass;
        netbase::TicketVerdict verdict; // its reason is in the relay's log and the client's notice
    };
    using V = netbase::TicketVerdict;
    const std::vector<Case> cases = {
        {"no pass", {}, V::Missing},
        {"an empty pass", passOf("", ""), V::Missing},
        {"expired", passOf("eve", netbase::issueRelayTicket(keys, "eve", now - 1s)), V::Expired},
        {"another player's", passOf("eve", ticketFor("ann")), V::OtherPlayer},
        {"forged", passOf("eve", netbase::issueRelayTicket(forger, "eve", now + 5min)), V::Forged},
        {"malformed", passOf("eve", "garbage"), V::Malformed},
        // Overheard or left behind: a ticket gets in once, even for the player it names.
        {"shown before", passOf("bob", bobsTicket), V::Used},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player& p = add(port, cert, c.pass);
        ASSERT_TRUE(until([&] { return p.notices.has("disconnected"); }));
        EXPECT_FALSE(p.notices.has("lobby"));
        const std::string why = netbase::ticketRefusal(c.verdict);
        EXPECT_NE(p.notices.reason.find(why), std::string::npos) << p.notices.reason;
        EXPECT_TRUE(until([&] { return logged("refused: " + why); }));
    }
    // The pair plays on.
    bob.view()->call("Put", Target::Others, 4);
    ASSERT_TRUE(until([&] { return !ann.board()->got.empty(); }));
    EXPECT_EQ(ann.board()->got.back(), "2:Put(4)");
}

// Two relay processes sharing their rooms through Redis, both over TLS and both asking for tickets: a
// player its own process sends on to the other shows a fresh pass there and gets the seat, and a ticket
// that got into one process gets into neither again.
TEST_F(SecureRooms, APlayerSentToAnotherRelayShowsItsTicketThereToo) {
    const char* redis = std::getenv("TT_TEST_REDIS");
    if (!redis || !*redis) GTEST_SKIP() << "TT_TEST_REDIS is not set (scripts/test.sh sets it)";
    const auto keys = netbase::newSigningKeys();
    rooms::ServerSettings s;
    s.sessionKey = keys.publicHex;
    s.redis = redis;
    std::random_device rd;
    s.redisPrefix = "tt-test:" + std::to_string(rd()) + ":";
    const std::uint16_t one = start(s), two = start(s);
    std::map<std::string, int> asked;
    std::map<std::string, std::string> shown; // the last ticket of each player
    auto pass = [&](const std::string& who) {
        return [&asked, &shown, &keys, who](std::function<void(rooms::RelayPass)> done) {
            ++asked[who];
            shown[who] = netbase::issueRelayTicket(keys, who, netbase::WallClock::now() + 5min);
            done({who, shown[who]});
        };
    };
    Player& a = add(one, cert, pass("ann"));
    Player& b = add(two, cert, pass("bob"));
    ASSERT_TRUE(until([&] { return a.rc.inLobby() && b.rc.inLobby(); }));
    a.rc.createRoom("", {});
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    b.rc.joinRandomRoom();
    ASSERT_TRUE(until([&] { return b.rc.inRoom() && a.rc.playerCount() == 2; }, 5000ms));
    EXPECT_FALSE(b.notices.has("disconnected"));
    EXPECT_EQ(asked["ann"], 1);
    EXPECT_EQ(asked["bob"], 2); // its own process, then the room's
    EXPECT_FALSE(logged("refused"));

    // The ticket Ann got into one process with, shown at the other: the processes share what was shown.
    Player& thief = add(two, cert, passOf("ann", shown["ann"]));
    ASSERT_TRUE(until([&] { return thief.notices.has("disconnected"); }));
    const std::string used = netbase::ticketRefusal(netbase::TicketVerdict::Used);
    EXPECT_NE(thief.notices.reason.find(used), std::string::npos) << thief.notices.reason;
    EXPECT_TRUE(until([&] { return logged("refused: " + used); }));
}

TEST_F(SecureRooms, AClientGoneBeforeItsPassCameConnectsNowhere) {
    rooms::ServerSettings s;
    s.sessionKey = netbase::newSigningKeys().publicHex;
    const std::uint16_t port = start(s);
    std::function<void(rooms::RelayPass)> late;
    Player& p = add(port, cert, [&](std::function<void(rooms::RelayPass)> done) { late = std::move(done); });
    ASSERT_TRUE(late);
    p.rc.disconnect();
    late({"ann", "whatever"}); // the connection it was for is gone: nothing opens
    until([] { return false; }, 200ms);
    EXPECT_FALSE(p.rc.isConnected());
    EXPECT_FALSE(p.rc.isConnecting());
    EXPECT_EQ(servers.front()->connections(), 0u);
    // And a World that went away first takes a late pass without harm.
    std::function<void(rooms::RelayPass)> orphan;
    add(port, cert, [&](std::function<void(rooms::RelayPass)> done) { orphan = std::move(done); });
    players.pop_back();
    ASSERT_TRUE(orphan);
    orphan({"ann", "whatever"});
}

} // namespace
