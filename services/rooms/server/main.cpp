// toytactics-rooms: pairs players into rooms of two and relays their calls over WebSocket.
//
//   toytactics-rooms [--address 127.0.0.1] [--port 27615] [--rate 2000] [--burst 4000] [--cap 10000]
//                    [--idle-ms 30000] [--threads 1] [--busy-poll]
//
// It listens on loopback unless --address says otherwise. --rate/--burst/--cap 0 turn the per-client
// limits off. --busy-poll keeps each thread polling (lower latency, a whole core per thread). Prints
// "listening on <address>:<port>" once ready; stops on SIGINT or SIGTERM.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "services/rooms/relay_server.h"

namespace {

void usage() {
    std::cerr << "usage: toytactics-rooms [--address A] [--port P] [--rate N] [--burst N] [--cap N] "
                 "[--idle-ms N] [--threads N] [--busy-poll]\n";
}

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && out >= 0;
}

} // namespace

int main(int argc, char** argv) {
    rooms::ServerSettings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (a == "--busy-poll") {
            s.busyPoll = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const char* v = argv[++i];
        double n = 0;
        if (a == "--address") {
            s.address = v;
            continue;
        }
        if (!number(v, n)) {
            std::cerr << "toytactics-rooms: " << a << " needs a number, not \"" << v << "\"\n";
            return 2;
        }
        if (a == "--port" && n <= 65535)
            s.port = static_cast<std::uint16_t>(n);
        else if (a == "--rate")
            s.rateLimitPerSecond = n;
        else if (a == "--burst")
            s.rateBurst = n;
        else if (a == "--cap")
            s.hardCapPerSecond = n;
        else if (a == "--idle-ms")
            s.idleTimeout = std::chrono::milliseconds(static_cast<long>(n));
        else if (a == "--threads" && n >= 1 && n <= 64)
            s.threads = static_cast<int>(n);
        else {
            usage();
            return 2;
        }
    }

    std::mutex outLock;
    rooms::RelayServer server(s, [&](const std::string& line) {
        std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
        std::lock_guard g(outLock);
        std::cout << stamp << " " << line << std::endl;
    });
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "toytactics-rooms: " << e.what() << "\n";
        return 1;
    }
    boost::asio::io_context signals;
    boost::asio::signal_set set(signals, SIGINT, SIGTERM);
    set.async_wait([](const boost::system::error_code&, int) {});
    signals.run();
    server.stop();
    return 0;
}
