// toytactics-backend: serves the SQLite back-end store to game clients over WebSocket.
//
//   toytactics-backend [--folder DIR] [--address 127.0.0.1] [--port 27616] [--tls-cert PEM --tls-key PEM]
//                      [--idle-ms 60000] [--workers 2] [--max-clients 1000]
//
// It listens on loopback unless --address says otherwise, and off loopback only with TLS (--tls-cert and
// --tls-key). The database lives in --folder (default "./backend", created when missing). Prints
// "listening on <address>:<port>" once ready; stops on SIGINT or SIGTERM.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "services/backend/net_server.h"
#include "services/backend/sqlite_service.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: toytactics-backend [--folder DIR] [--address A] [--port P] [--tls-cert PEM --tls-key "
           "PEM]\n"
           "                          [--idle-ms N] [--workers N] [--max-clients N]\n"
           "  --folder DIR     database folder (default ./backend)\n"
           "  --address A      listen address (default 127.0.0.1; off loopback needs TLS)\n"
           "  --port P         listen port (default 27616)\n"
           "  --tls-cert PEM   server certificate chain; with --tls-key, every connection uses TLS\n"
           "  --tls-key PEM    server private key\n"
           "  --idle-ms N      close a client silent this long (default 60000; 0 = never)\n"
           "  --workers N      threads that run the store's calls (default 2)\n"
           "  --max-clients N  connections at once (default 1000)\n";
}

bool whole(const char* text, long max, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && end != text && *end == '\0' && out >= 0 && out <= max;
}

} // namespace

int main(int argc, char** argv) {
    backend::NetworkServerSettings s;
    std::string folder = backend::SqliteService::defaultFolder(".").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        }
        if (i + 1 >= argc) {
            usage(std::cerr);
            return 2;
        }
        const char* v = argv[++i];
        long n = 0;
        if (a == "--folder")
            folder = v;
        else if (a == "--address")
            s.address = v;
        else if (a == "--tls-cert")
            s.tlsCert = v;
        else if (a == "--tls-key")
            s.tlsKey = v;
        else if (a == "--port" && whole(v, 65535, n))
            s.port = static_cast<std::uint16_t>(n);
        else if (a == "--idle-ms" && whole(v, 24L * 3600 * 1000, n))
            s.idleTimeout = std::chrono::milliseconds(n);
        else if (a == "--workers" && whole(v, 64, n) && n >= 1)
            s.workers = static_cast<int>(n);
        else if (a == "--max-clients" && whole(v, 1000000, n) && n >= 1)
            s.maxConnections = static_cast<std::size_t>(n);
        else {
            std::cerr << "toytactics-backend: bad option " << a << " " << v << "\n";
            usage(std::cerr);
            return 2;
        }
    }

    std::mutex outLock;
    auto log = [&](const std::string& line) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::lock_guard g(outLock);
        std::cout << stamp << " " << line << std::endl;
    };
    try {
        backend::SqliteOptions o;
        o.folder = folder;
        o.log = [&](const std::string& line) { log("store: " + line); };
        backend::SqliteService store(std::move(o));
        backend::NetworkServer server(store, s, log);
        server.start();
        boost::asio::io_context signals;
        boost::asio::signal_set set(signals, SIGINT, SIGTERM);
        set.async_wait([](const boost::system::error_code&, int) {});
        signals.run();
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "toytactics-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
