// toytactics-rooms: pairs players into rooms of two and relays their calls over WebSocket.
//
// It listens on loopback unless --address says otherwise, and off loopback only with TLS (--tls-cert
// and --tls-key). --rate/--burst/--cap 0 turn the per-client limits off. Each thread polls briefly
// before sleeping (--spin-us); --busy-poll keeps it polling (lower latency, a whole core per thread).
// Its log goes to --folder's logs/ (and to stdout; errors to stderr). Prints "listening on
// <address>:<port>" once ready; stops on SIGINT or SIGTERM. With --redis HOST:PORT several of these
// share one room directory, and a player is sent to the process that holds the room it joins. With
// --session-key only players the back end signed in get in (their relay tickets are checked). See
// --per-address caps the connections from one address. With --record-key and --backend each room's
// pairing is recorded, sealed and handed to the back end when it ends, which settles the match from it.
// See --help.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "engine/command_line.h"
#include "engine/log_file.h"
#include "services/rooms/record_courier.h"
#include "services/rooms/relay_server.h"

int main(int argc, char** argv) {
    rooms::ServerSettings s;
    std::string folder = "rooms";
    eng::LogOptions logOptions;
    long idleMs = s.idleTimeout.count();

    CLI::App app("Pairs players into rooms of two and relays their calls over WebSocket.",
                 "toytactics-rooms");
    app.get_formatter()->column_width(26);
    app.add_option("--address", s.address, "listen address (default 127.0.0.1; off loopback needs TLS)")
        ->type_name("A")
        ->check(eng::cli::nonEmpty("an address"));
    app.add_option("--port", s.port, "listen port; 0 = any free one (default 27615)")
        ->type_name("P")
        ->check(CLI::Range(0, 65535));
    eng::cli::addTlsOptions(app, s.tlsCert, s.tlsKey);
    app.add_option("--session-key", s.sessionKey,
                   "let in only players with a back-end sign-in: the relay-ticket public key (64 hex "
                   "digits) toytactics-backend --relay-key logs at start")
        ->type_name("HEX")
        ->check(eng::cli::nonEmpty("a key"));
    app.add_option("--rate", s.rateLimitPerSecond,
                   "messages a second per client before dropping; 0 = no limit")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--burst", s.rateBurst, "messages a client may send at once above the rate")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--cap", s.hardCapPerSecond, "messages within a second that close the client; 0 = never")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--per-address", s.maxPerAddress,
                   "connections at once from one address (default " + std::to_string(s.maxPerAddress) +
                       "; 0 = no limit). It keeps one host "
                       "from taking every place of the server, and sits high because players behind one "
                       "carrier's address translation share a single address")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--idle-ms", idleMs, "close a client silent this long, in milliseconds (default 30000)")
        ->type_name("N")
        ->check(CLI::Range(0L, 24L * 3600 * 1000));
    app.add_option("--threads", s.threads, "network threads, one event loop each (default 2)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    long spinUs = s.spin.count();
    app.add_option("--spin-us", spinUs,
                   "microseconds a thread polls after its last work before it sleeps; 0 = sleep at once "
                   "(default 50)")
        ->type_name("N")
        ->check(CLI::Range(0L, 100000L));
    app.add_flag("--busy-poll", s.busyPoll,
                 "poll instead of sleeping: lower latency, a whole core per thread");
    app.add_option("--redis", s.redis,
                   "share rooms with the other relay processes through Redis at this host:port")
        ->type_name("HOST:PORT")
        ->check(eng::cli::nonEmpty("an address"));
    app.add_option("--redis-prefix", s.redisPrefix, "prefix of the shared room keys (default tt:)")
        ->type_name("TEXT")
        ->check(eng::cli::nonEmpty("a prefix"));
    app.add_option("--public", s.publicAddress,
                   "host:port players reach this process at (default the listen address and port)")
        ->type_name("HOST:PORT")
        ->check(eng::cli::nonEmpty("an address"));
    long leaseMs = s.lease.count();
    app.add_option("--lease-ms", leaseMs,
                   "a shared room lapses this long after its process last refreshed it (default 15000)")
        ->type_name("N")
        ->check(CLI::Range(300L, 3600L * 1000));
    app.add_option("--folder", folder,
                   "folder of the server's files (its logs/); created when missing "
                   "(default ./rooms)")
        ->type_name("DIR")
        ->check(eng::cli::nonEmpty("a folder"));
    std::string recordKeyFile, backendAt, backendCa;
    app.add_option("--record-key", recordKeyFile,
                   "file holding the key room records are sealed with (64 hex digits, the same file as "
                   "toytactics-backend --record-key); needs --backend and --session-key")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_option("--backend", backendAt, "the back end the records go to, HOST:PORT (with --record-key)")
        ->type_name("HOST:PORT")
        ->check(eng::cli::nonEmpty("an address"));
    app.add_option("--backend-ca", backendCa,
                   "reach the back end over TLS, checking its certificate against this PEM file")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    eng::cli::addLogOptions(app, logOptions, "FOLDER/logs/toytactics-rooms.log");
    app.callback([&] {
        if (recordKeyFile.empty() != backendAt.empty())
            throw CLI::ValidationError("--record-key and --backend", "go together");
        if (!backendAt.empty() && backendAt.rfind(':') == std::string::npos)
            throw CLI::ValidationError("--backend", "is HOST:PORT");
    });
    if (auto code = eng::cli::parse(app, argc, argv, std::cout, std::cerr)) return *code;
    s.idleTimeout = std::chrono::milliseconds(idleMs);
    s.spin = std::chrono::microseconds(spinUs);
    s.lease = std::chrono::milliseconds(leaseMs);

    eng::LogSinkSettings ls;
    ls.level = logOptions.level;
    ls.file = logOptions.file.empty() ? std::filesystem::path(folder) / "logs" / "toytactics-rooms.log"
                                      : std::filesystem::path(logOptions.file);
    ls.consoleOnStdout = true;
    eng::LogSink log(ls); // stamps each line itself: safe from every network thread
    if (!log.fileError().empty()) std::cerr << "toytactics-rooms: no log file: " << log.fileError() << "\n";

    // Caught from before "listening" is printed: a stop asked for right after it still stops cleanly.
    boost::asio::io_context signals;
    boost::asio::signal_set set(signals, SIGINT, SIGTERM);
    std::unique_ptr<rooms::RecordCourier> courier;
    try {
        if (!recordKeyFile.empty()) {
            s.recordKey = std::make_shared<netbase::SealKey>(netbase::loadSealKey(recordKeyFile));
            backend::NetworkServiceSettings b;
            const auto colon = backendAt.rfind(':');
            b.host = backendAt.substr(0, colon);
            b.port = static_cast<std::uint16_t>(std::stoi(backendAt.substr(colon + 1)));
            b.tls = !backendCa.empty();
            b.caFile = backendCa;
            b.log = [&log](const std::string& line) { log.write(eng::LogLevel::Info, "back end: " + line); };
            courier = std::make_unique<rooms::RecordCourier>(
                b, [&log](const std::string& line) { log.write(eng::LogLevel::Info, line); });
            s.handOver = courier->handOver();
        }
    } catch (const std::exception& e) {
        log.write(eng::LogLevel::Error, std::string("cannot start: ") + e.what());
        return 1;
    }
    rooms::RelayServer server(s, [&log](const std::string& line) { log.write(eng::LogLevel::Info, line); });
    try {
        server.start();
    } catch (const std::exception& e) {
        log.write(eng::LogLevel::Error, std::string("cannot start: ") + e.what());
        return 1;
    }
    set.async_wait([](const boost::system::error_code&, int) {});
    signals.run();
    server.stop();
    log.write(eng::LogLevel::Info, "stopped");
    return 0;
}
