// A plain WebSocket client driven synchronously from a test, for messages no game client sends:
// the network servers' tests use it to send malformed or oversized frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace servertest {

struct RawClient {
    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws{ioc};

    // `from`: the loopback address to connect from (any of 127.0.0.0/8), as a distinct host would.
    explicit RawClient(std::uint16_t port, const std::string& from = {}) {
        auto& sock = boost::beast::get_lowest_layer(ws).socket();
        const auto to = boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
        if (!from.empty()) {
            sock.open(boost::asio::ip::tcp::v4());
            sock.bind({boost::asio::ip::make_address(from), 0});
        }
        sock.connect(to);
        ws.handshake("127.0.0.1", "/");
    }
    // The server may close before a large frame is all written: that shows in next(), not here.
    void send(const std::string& text, bool binary = false) {
        ws.binary(binary);
        boost::beast::error_code ignored;
        ws.write(boost::asio::buffer(text), ignored);
    }
    // The next message, or the error that ended the connection (timed_out after 3 s).
    std::pair<std::string, boost::beast::error_code> next() {
        using namespace std::chrono_literals;
        boost::beast::flat_buffer buf;
        boost::beast::error_code ec = boost::asio::error::timed_out;
        bool done = false;
        ws.async_read(buf, [&](boost::beast::error_code e, std::size_t) {
            ec = e;
            done = true;
        });
        ioc.restart();
        ioc.run_for(3s);
        if (!done) {
            boost::beast::get_lowest_layer(ws).cancel();
            ioc.restart();
            ioc.run_for(1s);
            ec = boost::asio::error::timed_out;
        }
        return {boost::beast::buffers_to_string(buf.data()), ec};
    }
    // Reads until the connection ends; true when it ended within the time.
    bool closedByServer() {
        for (int i = 0; i < 1000; ++i) {
            auto [text, ec] = next();
            if (ec == boost::asio::error::timed_out) return false;
            if (ec) return true;
        }
        return false;
    }
};

// Counts the lines of a server's log that contain a text.
inline long countLines(const std::vector<std::string>& log, const std::string& text) {
    long n = 0;
    for (const auto& l : log)
        n += l.find(text) != std::string::npos;
    return n;
}

} // namespace servertest
