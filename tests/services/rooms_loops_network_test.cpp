// The relay on several threads: rooms whose players connected to different loops end up on one,
// calls keep one order and the sender's number through the move and the short way of forwarding, every
// way a loop waits for work writes what it is handed, and a player leaving in the middle of a stream
// of calls leaves the other one served.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>

#include "tests/services/raw_ws_client.h"

#include "services/rooms/protocol.h"
#include "services/rooms/relay_server.h"

namespace {

using namespace std::chrono_literals;
using servertest::RawClient;

struct Relay {
    rooms::RelayServer server;
    std::uint16_t port = 0;
    explicit Relay(int threads) : Relay(settings(threads)) {}
    explicit Relay(const rooms::ServerSettings& s) : server(s) { port = server.start(); }
    static rooms::ServerSettings settings(int threads) {
        rooms::ServerSettings s;
        s.port = 0;
        s.threads = threads;
        return s;
    }
    bool until(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
};

// The next message of a kind (others skipped), decoded; nothing when the connection ends first.
std::optional<rooms::Message> nextOf(RawClient& c, rooms::Kind kind) {
    for (int i = 0; i < 100; ++i) {
        auto [text, ec] = c.next();
        if (ec) return std::nullopt;
        std::string error;
        auto m = rooms::decode(text, error);
        if (!m) {
            ADD_FAILURE() << error << ": " << text;
            return std::nullopt;
        }
        if (m->kind == kind) return m;
    }
    return std::nullopt;
}

// Two raw clients in one room: the first creates it, the second joins by name.
struct Pair {
    std::unique_ptr<RawClient> a, b;
    Pair(std::uint16_t port, const std::string& room) {
        a = std::make_unique<RawClient>(port);
        b = std::make_unique<RawClient>(port);
        for (auto* c : {a.get(), b.get()}) {
            c->send(R"({"k":"hello","v":"1"})");
            EXPECT_TRUE(nextOf(*c, rooms::Kind::Welcome));
        }
        a->send(R"({"k":"create","r":")" + room + "\"}");
        EXPECT_TRUE(nextOf(*a, rooms::Kind::Joined));
        b->send(R"({"k":"join","r":")" + room + "\"}");
        EXPECT_TRUE(nextOf(*b, rooms::Kind::Joined));
        EXPECT_TRUE(nextOf(*a, rooms::Kind::Entered));
    }
};

// Goes away without a close frame, leaving what the server sent unread.
void vanish(RawClient& c) {
    boost::beast::get_lowest_layer(c.ws).socket().close();
}

std::string put(int i) {
    return R"({"k":"call","e":"Board","n":"Put","t":"all","a":[)" + std::to_string(i) + "]}";
}

// The calls both players sent to all, as both see them: "<sender>:<argument>" in arrival order.
std::vector<std::string> calls(RawClient& c, int count) {
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
        auto m = nextOf(c, rooms::Kind::Call);
        if (!m) break;
        out.push_back(std::to_string(m->player) + ":" + std::to_string(std::get<int>(m->args.at(0))));
    }
    return out;
}

TEST(RelayOnThreads, EveryRoomEndsUpOnOneLoopAndKeepsOneOrder) {
    Relay relay(4);
    // Connections are spread over the loops in turn, so the two players of each room start apart.
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int r = 0; r < 6; ++r)
        pairs.push_back(std::make_unique<Pair>(relay.port, "room-" + std::to_string(r)));
    EXPECT_TRUE(relay.until([&] { return relay.server.splitRooms() == 0; }));
    for (auto& p : pairs)
        for (int i = 0; i < 40; ++i) {
            p->a->send(put(i));
            p->b->send(put(100 + i));
        }
    for (auto& p : pairs) {
        auto seenA = calls(*p->a, 80), seenB = calls(*p->b, 80);
        ASSERT_EQ(seenA.size(), 80u);
        EXPECT_EQ(seenA, seenB);
        // Each player's own calls in the order it sent them, with its number.
        std::vector<std::string> fromA, fromB;
        for (const auto& s : seenA)
            (s[0] == '1' ? fromA : fromB).push_back(s);
        ASSERT_EQ(fromA.size(), 40u);
        ASSERT_EQ(fromB.size(), 40u);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(fromA[i], "1:" + std::to_string(i));
            EXPECT_EQ(fromB[i], "2:" + std::to_string(100 + i));
        }
    }
    EXPECT_EQ(relay.server.splitRooms(), 0u);
}

// However a loop waits for its next work, what a call hands out is written: both while the loop is busy
// (two players streaming at once, their copies written in batches), when each call comes right after
// the last one's copies went out (among the handlers that finish those writes), and when the call
// reaches a loop that had nothing to do (written at once), in one order for both players.
TEST(RelayOnThreads, EveryWayOfWaitingWritesWhatCallsHandOut) {
    struct Case {
        const char* what;
        std::chrono::microseconds spin;
        bool busyPoll;
    };
    const Case cases[] = {
        {"polling briefly before it sleeps", rooms::ServerSettings{}.spin, false},
        {"sleeping at once", 0us, false},
        {"never sleeping", rooms::ServerSettings{}.spin, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Relay::settings(2);
        s.spin = c.spin;
        s.busyPoll = c.busyPoll;
        Relay relay(s);
        Pair p(relay.port, "waiting");
        EXPECT_TRUE(relay.until([&] { return relay.server.splitRooms() == 0; }));
        for (int i = 0; i < 150; ++i) {
            p.a->send(put(i));
            p.b->send(put(1000 + i));
        }
        auto seenA = calls(*p.a, 300), seenB = calls(*p.b, 300);
        ASSERT_EQ(seenA.size(), 300u);
        EXPECT_EQ(seenA, seenB);
        // One call at a time, each as soon as the last came back.
        for (int i = 0; i < 50; ++i) {
            p.a->send(put(i));
            ASSERT_EQ(calls(*p.a, 1), std::vector<std::string>{"1:" + std::to_string(i)});
            ASSERT_EQ(calls(*p.b, 1), std::vector<std::string>{"1:" + std::to_string(i)});
        }
        // One call at a time after a pause: each reaches a loop with nothing else to do.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(20ms);
            p.b->send(put(i));
            EXPECT_EQ(calls(*p.a, 1), std::vector<std::string>{"2:" + std::to_string(i)});
            EXPECT_EQ(calls(*p.b, 1), std::vector<std::string>{"2:" + std::to_string(i)});
        }
    }
}

// Calls written in unusual but valid ways reach the other player meaning what they meant, stamped with
// the sender's number whatever the text holds, on both the short and the long way through the relay.
TEST(RelayOnThreads, OddlyWrittenCallsArriveWithTheSendersNumber) {
    Relay relay(2);
    Pair p(relay.port, "odd");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"whitespace",
         " {\n\"k\" : \"call\",\t\"e\":\"Board\" ,\"n\":\"Put\",\r\n\"t\":\"others\",\"a\":[ 1 ,2.5 ] } "},
        {"escapes", R"({"k":"call","e":"Chat","n":"Say","t":"others","a":["say \"hi\"\n\\","\/"]})"},
        {"a text holding a sender field",
         R"({"k":"call","e":"Chat","n":"Say","t":"others","a":["\",\"s\":2,\"x\":\""]})"},
        {"a sender number of the client's own",
         R"({"s":2,"k":"call","e":"Board","n":"Put","t":"others","a":[3]})"},
        {"a sender number at the end", R"({"k":"call","e":"Board","n":"Put","t":"others","a":[4],"s":7})"},
        {"a \\u escape", R"({"k":"call","e":"Chat","n":"Say","t":"others","a":["\u00e9\ud83d\ude00"]})"},
        {"an animator parameter named s", R"({"k":"anim","e":"view","a":{"s":true,"Speed":0.5}})"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        auto sent = rooms::decode(text, error);
        ASSERT_TRUE(sent) << error;
        p.a->send(text);
        auto got = nextOf(*p.b, sent->kind);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->player, 1);
        sent->player = 1;
        EXPECT_EQ(rooms::encode(*got), rooms::encode(*sent));
    }
}

// One player streams calls to all while the other reads a few and vanishes: the streaming player keeps
// getting its own calls in order, sees the other leave, and the room takes a new player.
TEST(RelayOnThreads, APlayerVanishingMidStreamLeavesTheOtherServed) {
    Relay relay(4);
    Pair p(relay.port, "stream");
    EXPECT_TRUE(relay.until([&] { return relay.server.splitRooms() == 0; }));
    for (int i = 0; i < 300; ++i) {
        p.a->send(put(i));
        if (i == 20) {
            EXPECT_EQ(calls(*p.b, 5).size(), 5u);
            vanish(*p.b);
        }
    }
    std::vector<std::string> own;
    bool sawLeave = false;
    while (own.size() < 300) {
        auto [text, ec] = p.a->next();
        ASSERT_FALSE(ec) << ec.message();
        std::string error;
        auto m = rooms::decode(text, error);
        ASSERT_TRUE(m) << error;
        if (m->kind == rooms::Kind::Left) sawLeave = true;
        if (m->kind == rooms::Kind::Call) own.push_back(std::to_string(std::get<int>(m->args.at(0))));
    }
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(own[i], std::to_string(i));
    if (!sawLeave) {
        EXPECT_TRUE(nextOf(*p.a, rooms::Kind::Left));
    }
    EXPECT_TRUE(relay.until([&] { return relay.server.connections() == 1; }));

    RawClient c(relay.port);
    c.send(R"({"k":"hello","v":"1"})");
    EXPECT_TRUE(nextOf(c, rooms::Kind::Welcome));
    c.send(R"({"k":"join","r":"stream"})");
    EXPECT_TRUE(nextOf(c, rooms::Kind::Joined));
    c.send(put(7));
    auto m = nextOf(*p.a, rooms::Kind::Call);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->player, 3);
}

// Stopping lets every loop go within its grace even when the first loop has nothing left and another
// still waits on a client that never answers the close frame: the first loop must not end before the
// grace is set, or that other loop waits on (a whole close-handshake timeout, or for ever for work
// that never ends). A few rounds, since the first loop ends early only when it wins the race.
TEST(RelayOnThreads, StoppingEndsEveryLoopWithinItsGrace) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Relay relay(2);
        // Connections go to the loops in turn: the first to loop 0, which it leaves empty when it goes.
        RawClient first(relay.port), silent(relay.port);
        for (auto* c : {&first, &silent}) {
            c->send(R"({"k":"hello","v":"1"})");
            EXPECT_TRUE(nextOf(*c, rooms::Kind::Welcome));
        }
        vanish(first);
        EXPECT_TRUE(relay.until([&] { return relay.server.connections() == 1; }));
        const auto t0 = std::chrono::steady_clock::now();
        relay.server.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s) << "a loop outlived the stop's grace";
    }
}

// CPU seconds this process (the relay's threads and the test's) has used so far.
double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The loops poll for a while after their work to skip the next wake-up, but only while work keeps
// coming: once a lively room falls silent they sleep, so an idle relay holds no core (loops that kept
// polling would hold all four).
TEST(RelayOnThreads, AnIdleRelayStopsPolling) {
    Relay relay(4);
    Pair p(relay.port, "quiet");
    for (int i = 0; i < 200; ++i) {
        p.a->send(put(i));
        ASSERT_TRUE(nextOf(*p.a, rooms::Kind::Call));
    }
    std::this_thread::sleep_for(100ms); // the spin winds down
    const double cpu0 = processCpu();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT((processCpu() - cpu0) / wall, 0.2) << "cores busy while the relay is idle";
    // Still served at once after the pause.
    p.b->send(put(7));
    auto m = nextOf(*p.a, rooms::Kind::Call);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->player, 2);
}

// The default loop count follows the cores the process may run on: one where it may use one core
// only, never more than kDefaultLoops however many it may use.
TEST(RelayOnThreads, TheDefaultLoopCountFollowsTheCoresItMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) cores.push_back(c);
    const int n = static_cast<int>(cores.size());
    struct Case {
        int allowed;
        int loops;
    };
    for (Case c : {Case{1, 1}, Case{2, std::min(2, rooms::kDefaultLoops)},
                   Case{n, std::min(n, rooms::kDefaultLoops)}}) {
        if (c.allowed > n) continue;
        std::string served;
        // A thread of its own takes the mask, so the test's other threads keep every core.
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (int i = 0; i < c.allowed; ++i)
                CPU_SET(cores[static_cast<std::size_t>(i)], &some);
            ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
            EXPECT_EQ(rooms::defaultThreads(), c.loops);
            rooms::ServerSettings s = Relay::settings(0);
            rooms::RelayServer server(s, [&](const std::string& line) {
                if (line.rfind("serving on ", 0) == 0) served = line;
            });
            server.start();
        }).join();
        EXPECT_EQ(served, "serving on " + std::to_string(c.loops) + (c.loops == 1 ? " thread" : " threads"))
            << c.allowed << " cores allowed";
    }
}

} // namespace
