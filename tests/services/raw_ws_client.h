// A plain WebSocket client driven synchronously from a test, for messages no game client sends:
// the network servers' tests use it to send malformed or oversized frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace servertest {

struct RawClient {
    boost::asio::io_context ioc;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws{ioc};

    explicit RawClient(std::uint16_t port) {
        boost::asio::ip::tcp::resolver res(ioc);
        boost::beast::get_lowest_layer(ws).connect(res.resolve("127.0.0.1", std::to_string(port)));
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

// Runs this process out of file descriptors: lowers the soft limit and takes every descriptor but
// `spare`, until destroyed. The process is the test's own (each test runs in a process of its own).
// While it lasts, the sanitizers cannot check an object they have not seen before (they need a pipe
// for that), so the test makes its objects first and only connects and waits meanwhile.
struct OutOfDescriptors {
    rlimit old{};
    std::vector<int> taken;

    explicit OutOfDescriptors(int spare) {
        // The error texts a failing accept logs, looked up once while that is still possible.
        (void)boost::system::error_code(EMFILE, boost::system::system_category()).message();
        (void)boost::system::error_code(EMFILE, boost::system::generic_category()).message();
        getrlimit(RLIMIT_NOFILE, &old);
        std::size_t open = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
             it != std::filesystem::directory_iterator(); ++it)
            ++open;
        rlimit low = old;
        low.rlim_cur = open + 64;
        setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            taken.push_back(fd);
        }
        for (int i = 0; i < spare && !taken.empty(); ++i) {
            ::close(taken.back());
            taken.pop_back();
        }
    }
    ~OutOfDescriptors() { release(); }
    void release() {
        for (int fd : taken)
            ::close(fd);
        taken.clear();
        setrlimit(RLIMIT_NOFILE, &old);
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
