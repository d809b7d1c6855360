// The network relay: a server started here on a free loopback port, game clients over the WebSocket
// transport, and raw WebSocket clients that misbehave. Every wait is bounded by a few seconds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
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
        p.connectTo(port, 2.0f);
        EXPECT_TRUE(until([&] { return p.rc.inLobby(); }));
        return p;
    }
    // Steps every World (about 1 ms apart) until cond holds; false after 3 s.
    bool until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
        return roomtest::stepUntil(players, cond, limit);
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

// Joins the raw client to the named room; the game client `host` sees it enter.
void rawJoins(NetworkRooms& f, RawClient& raw, Player& host, const std::string& room) {
    raw.send(R"({"k":"hello","v":"1"})");
    raw.next();
    raw.send(R"({"k":"join","r":")" + room + "\"}");
    ASSERT_NE(raw.next().first.find("joined"), std::string::npos);
    ASSERT_TRUE(f.until([&] { return host.rc.playerCount() == 2; }));
}

TEST_F(NetworkRooms, APeerCannotSeizeTheOtherSidesHandNorHideOrCloseTheRoom) {
    Player& a = add();
    a.rc.createRoom("zero", {});
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    auto& hand = a.world->createObject("rThumbRed").addComponent<rooms::RoomView>();
    auto& blue = a.world->createObject("rThumbBlue").addComponent<rooms::RoomView>();
    RawClient peer(port);
    rawJoins(*this, peer, a, "zero");
    // The peer claims red's hand and tries to hide and close the room; then a call to all marks the end
    // of what it sent.
    peer.send(R"({"k":"owner","e":"rThumbRed","o":2})");
    peer.send(R"({"k":"room","vis":false,"open":false})");
    peer.send(R"({"k":"call","e":"Board","n":"Put","t":"all","a":[1]})");
    std::vector<std::string> heard;
    for (;;) {
        auto [text, ec] = peer.next();
        ASSERT_FALSE(ec) << ec.message();
        if (text.find("\"call\"") != std::string::npos) break;
        heard.push_back(text);
    }
    for (const auto& h : heard) {
        EXPECT_EQ(h.find("owner"), std::string::npos) << "a refused claim is not relayed: " << h;
        EXPECT_EQ(h.find("roomChanged"), std::string::npos) << h;
    }
    // The call came after the rest to a too (it waits there: a has no board).
    ASSERT_TRUE(until([&] { return a.rc.heldCalls() > 0; }));
    EXPECT_TRUE(hand.isMine());
    EXPECT_EQ(hand.owner(), 1);
    EXPECT_TRUE(a.rc.room()->visible);
    EXPECT_TRUE(a.rc.room()->open);
    // What the master gives does reach the peer, and then that hand is the peer's to give on.
    blue.transferOwnership(2);
    auto [given, ec] = peer.next();
    ASSERT_FALSE(ec);
    EXPECT_NE(given.find("\"owner\""), std::string::npos) << given;
    EXPECT_NE(given.find("rThumbBlue"), std::string::npos) << given;
    peer.send(R"({"k":"owner","e":"rThumbBlue","o":1})");
    ASSERT_TRUE(until([&] { return blue.isMine(); }));
    EXPECT_TRUE(hand.isMine());
}

// A relay that passes every claim on (an old or a tampered one): the client itself refuses a claim from
// a player who does not own the endpoint.
TEST(NetworkRoomClient, RefusesAClaimOnItsEndpointFromAPlayerWhoDoesNotOwnIt) {
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = acceptor.local_endpoint().port();
    std::atomic<bool> done{false};
    std::thread relay([&] {
        websocket::stream<tcp::socket> ws(acceptor.accept());
        ws.accept();
        auto answer = [&](const std::string& text) { ws.write(asio::buffer(text)); };
        const std::string room = R"("room":{"r":"zero","max":2,"vis":true,"open":true,"pl":[1,2],"ms":1})";
        for (int n = 0; n < 3 && !done; ++n) {
            beast::flat_buffer b;
            ws.read(b);
            std::string got = beast::buffers_to_string(b.data());
            if (got.find("hello") != std::string::npos) answer(R"({"k":"welcome"})");
            if (got.find("create") != std::string::npos) {
                answer(R"({"k":"joined","s":1,)" + room + "}");
                // Player 2 takes this client's hand, then gives it back as if it were its own.
                answer(R"({"k":"owner","e":"rThumbRed","o":2,"s":2})");
                answer(R"({"k":"owner","e":"rThumbBlue","o":2,"s":2})");
                answer(R"({"k":"call","e":"Board","n":"Ping","t":"all","s":2})");
                break;
            }
        }
        while (!done)
            std::this_thread::sleep_for(5ms);
        beast::error_code ignored;
        ws.next_layer().close(ignored);
    });
    Player a;
    roomtest::addBoardScene(*a.world, "battle");
    a.world->loadScene("battle");
    auto until = [&](const std::function<bool()>& cond) {
        for (int i = 0; i < 3000 && !cond(); ++i) {
            a.step();
            std::this_thread::sleep_for(1ms);
        }
        return cond();
    };
    ASSERT_TRUE(until([&] { return a.board() != nullptr; }));
    auto& hand = a.world->createObject("rThumbRed").addComponent<rooms::RoomView>();
    a.rc.useNetwork({"127.0.0.1", port, 2.0f});
    a.rc.connect("1");
    ASSERT_TRUE(until([&] { return a.rc.isConnected(); }));
    a.rc.createRoom("zero", {});
    ASSERT_TRUE(until([&] { return a.board() && !a.board()->got.empty(); }));
    EXPECT_TRUE(hand.isMine());
    EXPECT_EQ(hand.owner(), 1);
    EXPECT_EQ(a.rc.ownerOf("rThumbBlue"), 1);
    EXPECT_TRUE(a.world->log().contains("player 2 claimed the endpoint \"rThumbRed\""));
    done = true;
    relay.join();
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

// A server with small limits and its log, for the tests of what one client may cost.
struct LimitedRelay {
    std::mutex lock;
    std::vector<std::string> log;
    rooms::RelayServer server;
    std::uint16_t port = 0;

    explicit LimitedRelay(rooms::ServerSettings s)
        : server((s.port = 0, s), [this](const std::string& line) {
              std::lock_guard g(lock);
              log.push_back(line);
          }) {
        port = server.start();
    }
    long count(const std::string& text) {
        std::lock_guard g(lock);
        return servertest::countLines(log, text);
    }
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = 3000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (count(text) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return count(text) > 0;
    }
};

// A client that sends "to all" and never reads: its own copies pile up for it until the output limit
// cuts it off, while the other player, who reads, goes on.
TEST(NetworkRoomLimits, AClientThatSendsToAllAndNeverReadsIsCutOff) {
    rooms::ServerSettings s;
    s.maxQueuedMessages = 200;
    s.maxQueuedBytes = 256 * 1024;
    s.rateLimitPerSecond = 0;
    s.hardCapPerSecond = 0;
    LimitedRelay relay(s);
    Player a;
    roomtest::addBoardScene(*a.world, "battle");
    a.world->loadScene("battle");
    a.rc.useNetwork({"127.0.0.1", relay.port, 2.0f});
    a.rc.connect("1");
    auto until = [&](const std::function<bool()>& cond, std::chrono::milliseconds limit = 5000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!cond() && std::chrono::steady_clock::now() < end) {
            a.step();
            std::this_thread::sleep_for(1ms);
        }
        return cond();
    };
    ASSERT_TRUE(until([&] { return a.rc.isConnected(); }));
    a.rc.createRoom("flood", {});
    ASSERT_TRUE(until([&] { return a.rc.inRoom(); }));
    RawClient flood(relay.port);
    // A small receive window: less of the flood hides in the kernel's buffers before it piles up.
    beast::get_lowest_layer(flood.ws).socket().set_option(asio::socket_base::receive_buffer_size(4096));
    flood.send(R"({"k":"hello","v":"1"})");
    flood.send(R"({"k":"join","r":"flood"})");
    ASSERT_TRUE(until([&] { return a.rc.playerCount() == 2; }));
    // 6 KB a call: far more than the kernel's socket buffers and the output limits together.
    const std::string call = R"({"k":"call","e":"Board","n":"Mixed","t":"all","a":[1,2.5,true,")" +
                             std::string(6000, 'x') + "\"]}";
    // The server reads on while its copies for this client wait, so these writes go through until it
    // is cut off.
    int sent = 0;
    for (; sent < 8000 && relay.count("not reading") == 0; ++sent) {
        beast::error_code ec;
        flood.ws.write(asio::buffer(call), ec);
        if (ec) break;
        if (sent % 50 == 0) a.step(); // the player who reads keeps up
    }
    EXPECT_TRUE(relay.waitFor("not reading")) << sent << " calls sent";
    // The leave reaches the reader behind every copy still queued for it: a few seconds under the
    // thread checker on a loaded machine.
    ASSERT_TRUE(until([&] { return a.rc.playerCount() == 1; }, 20000ms));
    EXPECT_TRUE(a.rc.isConnected());
    EXPECT_GT(a.board()->got.size(), 0u);
    EXPECT_EQ(relay.server.connections(), 1u);
}

TEST(NetworkRoomLimits, ConnectionsAreCappedPerServerAndPerAddress) {
    struct Case {
        std::size_t total, perAddress;
        const char* says;
    };
    for (const Case& k : {Case{0, 3, "3 clients from 127.0.0.1 already"}, Case{3, 0, "3 clients already"}}) {
        rooms::ServerSettings s;
        s.maxConnections = k.total;
        s.maxPerAddress = k.perAddress;
        LimitedRelay relay(s);
        std::vector<std::unique_ptr<RawClient>> in;
        for (int i = 0; i < 3; ++i) {
            in.push_back(std::make_unique<RawClient>(relay.port));
            in.back()->send(R"({"k":"hello","v":"1"})");
            EXPECT_NE(in.back()->next().first.find("welcome"), std::string::npos);
        }
        // The fourth gets no WebSocket at all.
        asio::io_context ioc;
        websocket::stream<tcp::socket> extra(ioc);
        extra.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), relay.port));
        beast::error_code ec;
        extra.handshake("127.0.0.1", "/", ec);
        EXPECT_TRUE(ec) << k.says;
        EXPECT_TRUE(relay.waitFor(k.says)) << k.says;
        // A place that frees up is taken again.
        in.pop_back();
        bool again = false;
        for (int tries = 0; tries < 100 && !again; ++tries) {
            try {
                RawClient next(relay.port);
                next.send(R"({"k":"hello","v":"1"})");
                again = next.next().first.find("welcome") != std::string::npos;
            } catch (const std::exception&) {
            }
            if (!again) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(again) << k.says;
    }
}

} // namespace
