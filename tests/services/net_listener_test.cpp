// The listening side both network servers share: the accept loop under a failure that repeats at once,
// and the places per server and per address.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/net/listener.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// An accept that fails again the moment it is tried, as it does with no file descriptor left (a
// connection waits, but taking it needs a descriptor): here an acceptor that is open but not listening
// yet, which fails the same way, at once, every time. The loop must not spin on it.
TEST(AcceptLoop, AFailureThatRepeatsAtOnceIsRetriedAfterAPauseAndLoggedOnceThenServesAgain) {
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc);
    acceptor.open(tcp::v4());
    acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
    std::vector<std::string> log;
    int accepted = 0;
    netbase::AcceptLoop loop(
        acceptor, [&](const std::string& line) { log.push_back(line); }, [&](tcp::socket) { ++accepted; });
    loop.maxBackoff = 100ms;
    loop.start();
    ioc.run_for(600ms);
    // Without a pause this would be hundreds of thousands of tries and as many log lines.
    EXPECT_GE(loop.failures(), 3);
    EXPECT_LE(loop.failures(), 20);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("accept failed"), std::string::npos) << log[0];

    // Once it can accept again, the next try takes the waiting connection.
    acceptor.listen();
    tcp::socket client(ioc);
    client.connect(acceptor.local_endpoint());
    for (int i = 0; i < 100 && accepted == 0; ++i)
        ioc.run_for(10ms);
    EXPECT_EQ(accepted, 1);
    loop.stop();
}

TEST(AcceptLoop, RepeatedFailuresAreCountedInTheNextReportAfterTheInterval) {
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc);
    acceptor.open(tcp::v4());
    std::vector<std::string> log;
    netbase::AcceptLoop loop(
        acceptor, [&](const std::string& line) { log.push_back(line); }, [](tcp::socket) {});
    loop.maxBackoff = 20ms;
    loop.logInterval = 200ms;
    loop.start();
    ioc.run_for(500ms);
    loop.stop();
    ASSERT_GE(log.size(), 2u);
    EXPECT_LE(log.size(), 3u);
    EXPECT_NE(log[1].find("times since the last report"), std::string::npos) << log[1];
}

TEST(ConnectionGate, PlacesPerServerAndPerAddressAreTakenAndGivenBack) {
    const auto a = asio::ip::make_address("10.0.0.1"), b = asio::ip::make_address("10.0.0.2");
    const auto aMapped = asio::ip::make_address("::ffff:10.0.0.1");
    struct Case {
        std::size_t total, perAddress;
        std::vector<asio::ip::address> from;
        std::vector<bool> admitted;
        const char* why;
    };
    const std::vector<Case> cases = {
        {0, 2, {a, a, a, b}, {true, true, false, true}, "two from one address"},
        {0, 2, {a, aMapped, a}, {true, true, false}, "an address and its IPv6-mapped form are one"},
        {3, 0, {a, b, a, b}, {true, true, true, false}, "three in all"},
        {0, 0, {a, a, a, a}, {true, true, true, true}, "no limits"},
    };
    for (const auto& k : cases) {
        netbase::ConnectionGate gate(k.total, k.perAddress);
        std::vector<netbase::ConnectionGate::Ticket> held;
        for (std::size_t i = 0; i < k.from.size(); ++i) {
            std::string why;
            auto t = gate.admit(k.from[i], why);
            EXPECT_EQ(static_cast<bool>(t), k.admitted[i]) << k.why << " #" << i;
            if (t) {
                held.push_back(std::move(t));
            } else {
                EXPECT_NE(why.find("already"), std::string::npos) << why;
            }
        }
        EXPECT_EQ(gate.count(), held.size()) << k.why;
        // A closed connection gives its place back.
        held.erase(held.begin());
        std::string why;
        EXPECT_TRUE(gate.admit(k.from.front(), why)) << k.why;
    }
}

// The reserve when a flood's own sockets keep being closed under it: the flood's addresses must not
// count as new again once the server has thrown them out, or they take the reserve too.
TEST(ConnectionGate, TheReserveStaysWithNewcomersWhileFloodersChurn) {
    using Clock = netbase::ConnectionGate::Clock;
    const auto flooder = asio::ip::make_address("10.0.0.1"), other = asio::ip::make_address("10.0.0.2");
    const auto honest = asio::ip::make_address("10.0.0.9");
    struct Case {
        const char* what;
        bool flooderSettled;       // whether the flooder's connection got through its handshake
        std::chrono::seconds wait; // between its leaving and the next tries
        bool flooderInReserve, honestInReserve;
    };
    const std::vector<Case> cases = {
        {"a silent socket closed keeps its address out of the reserve", false, std::chrono::seconds(1), false,
         true},
        {"a client that finished its handshake and left is a newcomer again", true, std::chrono::seconds(1),
         true, true},
        {"after a while a silent address is forgotten", false, netbase::ConnectionGate::kQuietMemory, true,
         true},
    };
    for (const auto& k : cases) {
        auto now = std::make_shared<Clock::time_point>(Clock::time_point{} + std::chrono::hours(1));
        auto clock = [now] { return *now; };
        // Four places, the last two kept for newcomers.
        netbase::ConnectionGate gate(4, 0, 2);
        std::vector<netbase::ConnectionGate::Ticket> held;
        std::string why;
        held.push_back(gate.admit(other, why, clock));
        held.push_back(gate.admit(other, why, clock));
        {
            auto t = gate.admit(flooder, why, clock);
            ASSERT_TRUE(t) << k.what;
            if (k.flooderSettled) t.settle();
        }
        *now += k.wait;
        auto again = gate.admit(flooder, why, clock);
        EXPECT_EQ(static_cast<bool>(again), k.flooderInReserve) << k.what;
        if (!again) {
            EXPECT_NE(why.find("kept for new addresses"), std::string::npos) << why;
        }
        EXPECT_EQ(static_cast<bool>(gate.admit(honest, why, clock)), k.honestInReserve) << k.what;
    }
}

TEST(ConnectionGate, ItsMemoryOfSilentAddressesIsBounded) {
    netbase::ConnectionGate gate(10, 0, 5);
    const std::size_t many = netbase::ConnectionGate::kQuietAddresses + 100;
    for (std::size_t i = 0; i < many; ++i) {
        std::string why;
        const auto from =
            asio::ip::make_address_v4(static_cast<asio::ip::address_v4::uint_type>(0x0a000000 + i));
        ASSERT_TRUE(gate.admit(from, why)) << why;
    }
    EXPECT_EQ(gate.quietCount(), netbase::ConnectionGate::kQuietAddresses);
    // The oldest are the ones forgotten: the first address is a newcomer again, the last is not.
    std::vector<netbase::ConnectionGate::Ticket> fill;
    std::string why;
    for (int i = 0; i < 5; ++i)
        fill.push_back(gate.admit(asio::ip::make_address("192.168.0.1"), why));
    EXPECT_TRUE(gate.admit(asio::ip::make_address("10.0.0.0"), why)) << why;
    EXPECT_FALSE(gate.admit(
        asio::ip::make_address_v4(static_cast<asio::ip::address_v4::uint_type>(0x0a000000 + many - 1)), why));
}

// With every place taken, a newcomer takes the place of a socket that has stayed silent past the grace,
// from the address that holds the most, instead of waiting for the server's handshake timeout.
TEST(ConnectionGate, ANewcomerTakesThePlaceOfTheOldestSilentSocketOfTheBiggestHolder) {
    using Clock = netbase::ConnectionGate::Clock;
    const auto big = asio::ip::make_address("10.0.0.1"), small = asio::ip::make_address("10.0.0.2");
    const auto honest = asio::ip::make_address("10.0.0.9");
    struct Case {
        const char* what;
        std::chrono::milliseconds silentFor;
        bool settled;        // the flood's sockets got through their handshake
        bool newcomerHolds2; // the one knocking already holds kReservedEach places
        std::size_t reserve;
        int closed; // which of the held sockets is closed for it (-1: none, the newcomer refused)
    };
    const auto grace = netbase::ConnectionGate::kSilentGrace;
    const std::vector<Case> cases = {
        {"past the grace the biggest holder's oldest socket goes", grace, false, false, 2, 0},
        {"within the grace nobody goes", grace - 1ms, false, false, 2, -1},
        {"a settled connection is nobody's to take", grace, true, false, 2, -1},
        {"an address that holds its share takes no other's place", grace, false, true, 2, -1},
        {"without a reserve (the relay's gate) nobody goes", grace, false, false, 0, -1},
    };
    for (const auto& k : cases) {
        auto now = std::make_shared<Clock::time_point>(Clock::time_point{} + std::chrono::hours(1));
        auto clock = [now] { return *now; };
        netbase::ConnectionGate gate(6, 0, k.reserve);
        std::string why;
        // Three from one address, one from another, two from the one knocking or a third address.
        std::vector<netbase::ConnectionGate::Ticket> held;
        std::vector<int> closed;
        const auto last = k.newcomerHolds2 ? honest : asio::ip::make_address("10.0.0.3");
        for (const auto& from : {big, big, small, big, last, last}) {
            held.push_back(gate.admit(from, why, clock));
            ASSERT_TRUE(held.back()) << k.what << ": " << why;
            if (k.settled) held.back().settle();
            held.back().evictable([&closed, i = static_cast<int>(held.size()) - 1] { closed.push_back(i); });
        }
        *now += k.silentFor;
        auto in = gate.admit(honest, why, clock);
        EXPECT_EQ(static_cast<bool>(in), k.closed >= 0) << k.what << ": " << why;
        EXPECT_EQ(closed, k.closed >= 0 ? std::vector<int>{k.closed} : std::vector<int>{}) << k.what;
        EXPECT_EQ(gate.count(), 6u) << k.what;
        // The closed socket's ticket going later gives nothing back twice.
        if (k.closed >= 0) {
            held[static_cast<std::size_t>(k.closed)] = {};
            EXPECT_EQ(gate.count(), 6u) << k.what;
            // and its address left unsettled: it is kept out of the reserve now.
            EXPECT_EQ(gate.quietCount(), 1u) << k.what;
        }
    }
}

TEST(ConnectionGate, RefusalsAreLoggedOncePerAddressPerInterval) {
    using Clock = netbase::ConnectionGate::Clock;
    netbase::ConnectionGate gate(1, 0);
    const auto a = asio::ip::make_address("10.0.0.1"), b = asio::ip::make_address("10.0.0.2");
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
    const auto interval = netbase::ConnectionGate::kRefusalLogInterval;
    struct Step {
        asio::ip::address from;
        Clock::duration at;
        bool logged;
        long unlogged;
    };
    const std::vector<Step> steps = {
        {a, 0s, true, 0},        {a, 1s, false, 0},      {a, 2s, false, 0},
        {b, 2s, true, 0},        {a, interval, true, 2}, {a, interval + 1s, false, 0},
        {b, interval, false, 0},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        long unlogged = 0;
        EXPECT_EQ(gate.logNow(steps[i].from, t0 + steps[i].at, unlogged), steps[i].logged) << "step " << i;
        if (steps[i].logged) {
            EXPECT_EQ(unlogged, steps[i].unlogged) << "step " << i;
        }
    }
}

// No reserve, nothing to remember: the relay's gate keeps no list.
TEST(ConnectionGate, WithoutAReserveNoAddressIsRemembered) {
    netbase::ConnectionGate gate(10, 2);
    std::string why;
    { auto t = gate.admit(asio::ip::make_address("10.0.0.1"), why); }
    EXPECT_EQ(gate.quietCount(), 0u);
}

} // namespace
