// The stream that gathers what is written to a connection into one send: held bytes stay back until
// released, every byte arrives in the order written, a write made while a gathered send is under way waits
// for it, and a WebSocket close sent behind gathered messages arrives after them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/net/gather_stream.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Gather = netbase::GatherStream<tcp::socket>;
using namespace std::chrono_literals;

// Two connected loopback sockets on one loop.
struct Pair {
    asio::io_context ioc{1};
    tcp::socket near{ioc}, far{ioc};
    Pair() {
        tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), 0});
        far.connect(acceptor.local_endpoint());
        near = acceptor.accept();
        near.set_option(tcp::no_delay(true));
        near.non_blocking(true);
    }
    // Everything that has reached the far side so far.
    std::string arrived() {
        std::string out;
        char buf[65536];
        boost::system::error_code ec;
        far.non_blocking(true);
        for (;;) {
            const std::size_t n = far.read_some(asio::buffer(buf), ec);
            if (ec || n == 0) break;
            out.append(buf, n);
        }
        return out;
    }
    void settle() {
        ioc.restart();
        ioc.run_for(20ms);
    }
};

struct Owned {
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    int idles = 0;
    void attach(Gather& g) {
        g.setOwner(owner, [this] { ++idles; });
    }
};

TEST(GatherStream, HeldWritesAreReportedAtOnceAndReachThePeerOnlyWhenReleasedInTheirOrder) {
    Pair p;
    Gather g(std::move(p.near));
    Owned o;
    o.attach(g);

    std::vector<std::string> done;
    ASSERT_TRUE(g.hold());
    for (const char* text : {"one ", "two ", "three "}) {
        auto s = std::make_shared<std::string>(text);
        asio::async_write(g, asio::buffer(*s), [&done, s](boost::system::error_code ec, std::size_t n) {
            EXPECT_FALSE(ec);
            EXPECT_EQ(n, s->size());
            done.push_back(*s);
        });
    }
    p.settle();
    EXPECT_EQ(done, (std::vector<std::string>{"one ", "two ", "three "})); // all reported written
    EXPECT_EQ(p.arrived(), "");                                            // none sent yet
    EXPECT_FALSE(g.idle());

    g.release();
    p.settle();
    EXPECT_EQ(p.arrived(), "one two three ");
    EXPECT_TRUE(g.idle());
    EXPECT_EQ(o.idles, 1);

    // Released, writes go straight through again.
    asio::async_write(g, asio::buffer(std::string_view("four")),
                      [](boost::system::error_code, std::size_t) {});
    p.settle();
    EXPECT_EQ(p.arrived(), "four");
}

// A peer that does not read holds a large gathered send up; what is written meanwhile waits behind it
// (so a writer above still sees its writes pending) and nothing can be held until it has gone.
TEST(GatherStream, AWriteDuringAGatheredSendWaitsForItAndEveryByteArrivesInOrder) {
    Pair p;
    p.near.set_option(asio::socket_base::send_buffer_size(4096));
    p.far.set_option(asio::socket_base::receive_buffer_size(4096));
    Gather g(std::move(p.near));
    Owned o;
    o.attach(g);

    std::string expected;
    ASSERT_TRUE(g.hold());
    // Past the bound the gathered bytes go out without a release.
    std::vector<std::shared_ptr<std::string>> keep;
    for (int i = 0; expected.size() <= Gather::kMaxGathered; ++i) {
        auto s = std::make_shared<std::string>(std::string(1000, static_cast<char>('a' + i % 26)));
        expected += *s;
        keep.push_back(s);
        asio::async_write(g, asio::buffer(*s),
                          [](boost::system::error_code ec, std::size_t) { EXPECT_FALSE(ec); });
    }
    p.settle();
    EXPECT_FALSE(g.idle()); // sending, the peer has not read
    EXPECT_FALSE(g.hold());

    bool lastDone = false;
    const std::string last = "the end";
    expected += last;
    asio::async_write(g, asio::buffer(last), [&](boost::system::error_code ec, std::size_t n) {
        EXPECT_FALSE(ec);
        EXPECT_EQ(n, last.size());
        lastDone = true;
    });
    p.settle();
    EXPECT_FALSE(lastDone); // waits for the gathered send

    std::string got;
    for (int i = 0; i < 500 && got.size() < expected.size(); ++i) {
        got += p.arrived();
        p.settle();
    }
    EXPECT_TRUE(lastDone);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "bytes out of order";
    EXPECT_TRUE(g.idle());
}

// A gathered send whose connection has gone (its owner let go) sends nothing and holds nothing.
TEST(GatherStream, WithItsOwnerGoneAReleaseSendsNothing) {
    Pair p;
    Gather g(std::move(p.near));
    Owned o;
    o.attach(g);
    ASSERT_TRUE(g.hold());
    asio::async_write(g, asio::buffer(std::string_view("lost")),
                      [](boost::system::error_code, std::size_t) {});
    p.settle();
    o.owner.reset();
    g.release();
    p.settle();
    EXPECT_EQ(p.arrived(), "");
    EXPECT_TRUE(g.idle());
}

// Under a WebSocket stream: messages gathered, released as the close starts: the peer reads the messages,
// then the close with its reason, and the connection is torn down only after.
TEST(GatherStream, AWebSocketCloseBehindGatheredMessagesArrivesAfterThem) {
    Pair p;
    websocket::stream<Gather> server(std::move(p.near));
    websocket::stream<tcp::socket> client(std::move(p.far));
    Owned o;
    o.attach(server.next_layer());

    bool accepted = false, shook = false;
    server.async_accept([&](beast::error_code ec) { accepted = !ec; });
    client.async_handshake("127.0.0.1", "/", [&](beast::error_code ec) { shook = !ec; });
    p.settle();
    ASSERT_TRUE(accepted && shook);
    server.text(true);

    ASSERT_TRUE(server.next_layer().hold());
    std::vector<std::string> texts = {"first", "second"};
    auto it = texts.begin();
    std::function<void()> next = [&] {
        if (it == texts.end()) {
            server.next_layer().release();
            server.async_close(websocket::close_reason(websocket::close_code::policy_error, "bye"),
                               [](beast::error_code) {});
            return;
        }
        server.async_write(asio::buffer(*it++), [&](beast::error_code ec, std::size_t) {
            ASSERT_FALSE(ec);
            next();
        });
    };
    next();

    std::vector<std::string> read;
    beast::flat_buffer buf;
    beast::error_code end;
    std::function<void()> readOne = [&] {
        client.async_read(buf, [&](beast::error_code ec, std::size_t) {
            if (ec) {
                end = ec;
                return;
            }
            read.push_back(beast::buffers_to_string(buf.data()));
            buf.clear();
            readOne();
        });
    };
    readOne();
    for (int i = 0; i < 50 && !end; ++i)
        p.settle();
    EXPECT_EQ(read, texts);
    EXPECT_EQ(end, websocket::error::closed);
    EXPECT_EQ(client.reason().reason, "bye");
}

} // namespace
