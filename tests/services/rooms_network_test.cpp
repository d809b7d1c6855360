// The network relay: a server started here on a free loopback port, game clients over the WebSocket
// transport, and raw WebSocket clients that misbehave. Every wait is bounded by a few seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "tests/services/raw_ws_client.h"

#include "services/rooms/relay_server.h"
#include "tests/services/rooms_fixture.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using rooms::Target;
using roomtest::Player;

using servertest::RawClient;

class NetworkRooms : public ::testing::Test {
  public:
    std::mutex logLock;
    std::vector<std::string> serverLog;
    std::unique_ptr<rooms::RelayServer> server;
    std::uint16_t port = 0;
    std::vector<std::unique_ptr<Player>> players;

    void startServer(rooms::ServerSettings s = {}) {
        s.port = 0; // a free loopback port
        server = std::make_unique<rooms::RelayServer>(s, [this](const std::string& line) {
            std::lock_guard g(logLock);
            serverLog.push_back(line);
        });
        port = server->start();
    }
    void SetUp() override { startServer(); }
    void TearDown() override {
        players.clear();
        if (server) server->stop();
    }

    bool logged(const std::string& text) {
        std::lock_guard g(logLock);
        for (const auto& l : serverLog)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    Player& add() {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.rc.useNetwork({"127.0.0.1", port, 2.0f});
        p.rc.setAutoJoinLobby(true);
        p.rc.setAutoSyncScene(true);
        roomtest::addBoardScene(*p.world, "battle");
        p.rc.connect("1");
        EXPECT_TRUE(until([&] { return p.rc.inLobby(); }));
        return p;
    }
    // Steps every World (about 1 ms apart) until cond holds; false after 3 s.
    bool until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& p : players)
                if (p) p->step();
            if (cond()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    std::pair<Player*, Player*> pairInBattle() {
        Player& a = add();
        Player& b = add();
        rooms::RoomOptions o;
        o.props = {{"roomgrade", "silver"}};
        o.lobbyProps = {"roomgrade"};
        a.rc.createRoom("", o);
        EXPECT_TRUE(until([&] { return a.rc.inRoom(); }));
        b.rc.joinRandomRoom({{"roomgrade", "silver"}});
        EXPECT_TRUE(until([&] { return b.rc.inRoom() && a.rc.playerCount() == 2; }));
        a.rc.loadSceneSynced("battle");
        b.world->loadScene("battle");
        EXPECT_TRUE(until([&] { return a.board() && b.board(); }));
        return {&a, &b};
    }
};

// Interleaved calls to all from both players, and one call to others from each.
void shortExchange(NetworkRooms& f);

TEST_F(NetworkRooms, RelaysAShortExchangeInOneOrderWithTheSendersNumber) {
    shortExchange(*this);
}

// Several server threads: the two players' connections sit on different event loops, and both still
// get the calls to all in one order.
class NetworkRoomsOnThreads : public NetworkRooms {
    void SetUp() override {
        rooms::ServerSettings s;
        s.threads = 4;
        startServer(s);
    }
};

TEST_F(NetworkRoomsOnThreads, RelaysAShortExchangeInOneOrderWithTheSendersNumber) {
    shortExchange(*this);
}

void shortExchange(NetworkRooms& f) {
    Player *a, *b; // not a structured binding: clang 14 cannot capture one in a lambda
    std::tie(a, b) = f.pairInBattle();
    auto until = [&](const std::function<bool()>& cond) { return f.until(cond); };
    EXPECT_TRUE(a->rc.isMasterClient());
    EXPECT_EQ(b->rc.localPlayer(), 2);
    for (int i = 0; i < 10; ++i) {
        a->view()->call("Put", Target::All, i);
        b->view()->call("Put", Target::All, 100 + i);
        a->step();
        b->step();
    }
    a->view()->call("MovingToy", Target::Others, "07", "Adam", 3);
    b->view()->call("Mixed", Target::Others, 1, 2.5f, true, "레드 팀");
    ASSERT_TRUE(until([&] { return a->board()->got.size() == 21 && b->board()->got.size() == 21; }));
    // The calls to all come in one order on both; each "to others" call reached only the other one.
    auto split = [](const std::vector<std::string>& got, std::vector<std::string>& puts) {
        std::vector<std::string> rest;
        for (const auto& s : got)
            (s.find(":Put(") != std::string::npos ? puts : rest).push_back(s);
        return rest;
    };
    std::vector<std::string> putsA, putsB;
    EXPECT_EQ(split(a->board()->got, putsA), (std::vector<std::string>{"Mixed(1,2.500000,true,레드 팀)"}));
    EXPECT_EQ(split(b->board()->got, putsB), (std::vector<std::string>{"1:MovingToy(07,Adam,3)"}));
    EXPECT_EQ(putsA, putsB);
    ASSERT_EQ(putsA.size(), 20u);
    std::vector<std::string> fromA;
    for (const auto& s : putsA)
        if (s[0] == '1') fromA.push_back(s);
    EXPECT_EQ(fromA.size(), 10u);
    EXPECT_EQ(fromA.front(), "1:Put(0)");
    EXPECT_EQ(fromA.back(), "1:Put(9)");
}

TEST_F(NetworkRooms, OversizedMalformedAndUnknownMessagesCloseOnlyThatClient) {
    Player *a, *b;
    std::tie(a, b) = pairInBattle();
    const std::pair<std::string, std::string> cases[] = {
        {R"({"k":"call","e":"Board","n":"Chat","t":"all","a":[")" + std::string(9000, 'x') + "\"]}",
         "message over 8192 bytes"},
        {"{\"k\":\"call\",", "malformed JSON"},
        {R"({"k":"teleport"})", "unknown message kind"},
        {R"({"k":"joined","room":{"r":"x"}})", "unexpected message kind"},
        {R"({"k":"call","e":"Board","n":"Put","t":"all","a":[[1]]})", "not an int, float, bool or text"},
    };
    for (const auto& c : cases) {
        const std::string &text = c.first, &why = c.second;
        RawClient raw(port);
        raw.send(R"({"k":"hello","v":"1"})");
        EXPECT_NE(raw.next().first.find("welcome"), std::string::npos);
        raw.send(text);
        EXPECT_TRUE(raw.closedByServer()) << why;
        EXPECT_TRUE(until([&] { return logged(why); }, 2000ms)) << why;
    }
    // The server and the game's clients go on.
    a->view()->call("Put", Target::Others, 9);
    ASSERT_TRUE(until([&] { return !b->board()->got.empty(); }));
    EXPECT_EQ(b->board()->got.back(), "1:Put(9)");
    EXPECT_EQ(server->connections(), 2u);
}

TEST_F(NetworkRooms, AClientVanishingMidCallDropsTheOtherPlayersCount) {
    Player& a = add();
    a.rc.createRoom("left-behind", {});
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    {
        RawClient raw(port);
        raw.send(R"({"k":"hello","v":"1"})");
        raw.next();
        raw.send(R"({"k":"join","r":"left-behind"})");
        ASSERT_NE(raw.next().first.find("joined"), std::string::npos);
        ASSERT_TRUE(until([&] { return a.rc.playerCount() == 2; }));
        // Half a frame header of a call, then the socket goes away without a close.
        const unsigned char partial[] = {0x81, 0xFE, 0x01};
        asio::write(beast::get_lowest_layer(raw.ws).socket(), asio::buffer(partial));
        beast::get_lowest_layer(raw.ws).socket().close();
    }
    ASSERT_TRUE(until([&] { return a.rc.playerCount() == 1; }));
    EXPECT_TRUE(a.notices.has("left 2"));
    EXPECT_TRUE(a.rc.isMasterClient());
    EXPECT_EQ(server->rooms(), 1u);
    a.rc.leaveRoom();
    ASSERT_TRUE(until([&] { return server->rooms() == 0; })); // an empty room is closed
}

TEST_F(NetworkRooms, AnUnreachableServiceReportsADisconnect) {
    server->stop();
    server.reset();
    players.push_back(std::make_unique<Player>());
    Player& p = *players.back();
    p.rc.useNetwork({"127.0.0.1", port, 1.0f});
    p.rc.connect("1");
    EXPECT_TRUE(p.rc.isConnecting());
    ASSERT_TRUE(until([&] { return p.notices.has("disconnected"); }));
    EXPECT_FALSE(p.rc.isConnected());
    EXPECT_FALSE(p.notices.reason.empty());
}

TEST(NetworkRoomLimits, TheHardCapClosesAFloodingClientAndIdleSilentOnesArePingedOut) {
    rooms::ServerSettings s;
    s.port = 0;
    s.rateLimitPerSecond = 100;
    s.rateBurst = 100;
    s.hardCapPerSecond = 300;
    s.idleTimeout = 400ms;
    std::mutex lock;
    std::vector<std::string> log;
    rooms::RelayServer server(s, [&](const std::string& line) {
        std::lock_guard g(lock);
        log.push_back(line);
    });
    std::uint16_t port = server.start();
    auto logged = [&](const std::string& text) {
        std::lock_guard g(lock);
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };

    RawClient flood(port);
    flood.send(R"({"k":"hello","v":"1"})");
    flood.next();
    for (int i = 0; i < 400; ++i) {
        beast::error_code ec;
        flood.ws.write(asio::buffer(std::string(R"({"k":"lobby"})")), ec);
        if (ec) break;
    }
    EXPECT_TRUE(flood.closedByServer());
    auto end = std::chrono::steady_clock::now() + 2s;
    while (!logged("hard cap") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(logged("over the rate limit"));
    EXPECT_TRUE(logged("hard cap of 300"));

    // A client that reads nothing never answers the pings and is dropped; one that reads stays.
    RawClient silent(port);
    silent.send(R"({"k":"hello","v":"1"})");
    Player p;
    p.rc.useNetwork({"127.0.0.1", port, 1.0f});
    p.rc.connect("1");
    end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        p.step();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(p.rc.isConnected());
    EXPECT_EQ(server.connections(), 1u);
    server.stop();
}

} // namespace
