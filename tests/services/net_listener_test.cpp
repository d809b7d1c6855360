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

// No reserve, nothing to remember: the relay's gate keeps no list.
TEST(ConnectionGate, WithoutAReserveNoAddressIsRemembered) {
    netbase::ConnectionGate gate(10, 2);
    std::string why;
    { auto t = gate.admit(asio::ip::make_address("10.0.0.1"), why); }
    EXPECT_EQ(gate.quietCount(), 0u);
}

} // namespace
