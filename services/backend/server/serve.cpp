// toytactics-backend: serves the back-end store to game clients over WebSocket.
//
// It listens on loopback unless --address says otherwise, and off loopback only with TLS (--tls-cert and
// --tls-key). The store is a SQLite database in --folder (default "./backend", created when missing) or,
// with --store postgres, the PostgreSQL database --pg names (several servers may share one, each with
// its own --name). The log lives in the folder's logs/ (and on stdout; errors on stderr); the
// connection string is never logged. With --smtp it sends the store's mails (ID reminders, reset codes)
// through that SMTP server, as --mail-from, signing in with the --smtp-credentials file. Prints "listening on
// <address>:<port>" once ready; stops on SIGINT or SIGTERM. See --help.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "services/backend/server/serve.h"

#include "engine/command_line.h"
#include "engine/log_file.h"
#include "services/backend/mail.h"
#include "services/backend/net_server.h"
#include "services/backend/pg_driver.h"
#include "services/backend/sqlite_service.h"

int backend::serveBackend(int argc, char** argv, std::shared_ptr<MatchReferee> referee) {
    backend::NetworkServerSettings s;
    std::string folder = backend::SqliteService::defaultFolder(".").string();
    eng::LogOptions logOptions;
    std::string seedData;
    std::string serverName = "main";
    std::string store = "sqlite";
    std::string pg;
    std::string storeKey;
    std::string relayKeyFile;
    std::string recordKeyFile;
    long idleMs = s.idleTimeout.count();
    backend::SmtpSettings smtp;
    std::string smtpCredentials;

    CLI::App app("Serves the back-end store to game clients over WebSocket.", "toytactics-backend");
    app.get_formatter()->column_width(26);
    app.add_option("--folder", folder, "database folder, created when missing (default ./backend)")
        ->type_name("DIR")
        ->check(eng::cli::nonEmpty("a folder"));
    app.add_option("--store", store,
                   "where the store lives: sqlite (in --folder, the default) or postgres (--pg)")
        ->type_name("KIND")
        ->check(CLI::IsMember({"sqlite", "postgres"}));
    auto* pgOption =
        app.add_option(
               "--pg", pg,
               "PostgreSQL connection string (libpq form, e.g. \"host=db dbname=toytactics user=tt\"); "
               "keep a password in PGPASSWORD or ~/.pgpass rather than here")
            ->type_name("CONNINFO")
            ->check(eng::cli::nonEmpty("a connection string"));
    app.add_option("--name", serverName,
                   "this server's name among servers sharing the database; each needs its own "
                   "(default main)")
        ->type_name("NAME")
        ->check(eng::cli::nonEmpty("a name"));
    app.add_option("--store-key", storeKey,
                   "the phone store's receipt-signing public key (64 hex digits); without it store "
                   "purchases are refused")
        ->type_name("HEX")
        ->check(eng::cli::nonEmpty("a key"));
    app.add_option("--relay-key", relayKeyFile,
                   "file holding the relay-ticket signing key (a 32-byte seed as 64 hex digits, e.g. "
                   "from `head -c32 /dev/urandom | od -An -tx1 | tr -d ' \\n'`); its public key, for "
                   "toytactics-rooms "
                   "--session-key, is logged at start. Without it no relay tickets are issued")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_option("--record-key", recordKeyFile,
                   "file holding the key the relays seal their room records with (64 hex digits, the "
                   "same file as toytactics-rooms --record-key); matches are then settled from what was "
                   "played. Without it, from the players' word")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_option("--address", s.address, "listen address (default 127.0.0.1; off loopback needs TLS)")
        ->type_name("A")
        ->check(eng::cli::nonEmpty("an address"));
    app.add_option("--port", s.port, "listen port; 0 = any free one (default 27616)")
        ->type_name("P")
        ->check(CLI::Range(0, 65535));
    eng::cli::addTlsOptions(app, s.tlsCert, s.tlsKey);
    app.add_option("--idle-ms", idleMs,
                   "close a client silent this long, in milliseconds (default 60000; 0 = never)")
        ->type_name("N")
        ->check(CLI::Range(0L, 24L * 3600 * 1000));
    app.add_option("--workers", s.workers,
                   "threads that run the store's calls side by side, each on a connection of its own "
                   "to the store (default 2; PostgreSQL's max_connections must allow N + 2 per server)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    app.add_option("--max-clients", s.maxConnections, "connections at once (default 1000)")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    auto* smtpOption =
        app.add_option("--smtp", smtp.url,
                       "SMTP server the mails go through: smtp://host:port (STARTTLS when offered) or "
                       "smtps://host:port; without it mails stay queued in the store")
            ->type_name("URL")
            ->check(eng::cli::nonEmpty("a URL"));
    auto* fromOption = app.add_option("--mail-from", smtp.from, "the mails' sender address (with --smtp)")
                           ->type_name("ADDR")
                           ->check(eng::cli::nonEmpty("an address"));
    app.add_option("--smtp-credentials", smtpCredentials,
                   "file with the SMTP user on its first line and the password on its second (with --smtp)")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    eng::cli::addLogOptions(app, logOptions, "FOLDER/logs/toytactics-backend.log");
    eng::cli::addSeedDataOption(app, seedData);
    app.callback([&] {
        if (store == "postgres" && pgOption->count() == 0)
            throw CLI::ValidationError("--store postgres", "needs --pg CONNINFO");
        if (store == "sqlite" && pgOption->count() > 0)
            throw CLI::ValidationError("--pg", "is for --store postgres");
        if (smtpOption->count() > 0 && fromOption->count() == 0)
            throw CLI::ValidationError("--smtp", "needs --mail-from ADDR");
        if (smtpOption->count() == 0 && (fromOption->count() > 0 || !smtpCredentials.empty()))
            throw CLI::ValidationError("--mail-from and --smtp-credentials", "are for --smtp");
    });
    if (auto code = eng::cli::parse(app, argc, argv, std::cout, std::cerr)) return *code;
    s.idleTimeout = std::chrono::milliseconds(idleMs);
    eng::cli::useSeedData(seedData);

    eng::LogSinkSettings ls;
    ls.level = logOptions.level;
    ls.file = logOptions.file.empty() ? std::filesystem::path(folder) / "logs" / "toytactics-backend.log"
                                      : std::filesystem::path(logOptions.file);
    ls.consoleOnStdout = true;
    eng::LogSink log(ls); // stamps each line itself: safe from the network thread and the workers
    if (!log.fileError().empty()) std::cerr << "toytactics-backend: no log file: " << log.fileError() << "\n";
    auto info = [&log](const std::string& line) { log.write(eng::LogLevel::Info, line); };
    // Caught from before "listening" is printed: a stop asked for right after it still stops cleanly.
    boost::asio::io_context signals;
    boost::asio::signal_set set(signals, SIGINT, SIGTERM);
    try {
        backend::SqliteOptions o;
        o.folder = folder;
        if (store == "postgres") {
            o.postgres = pg;
            o.openPostgres = backend::sql::openPostgres;
        }
        o.serverName = serverName;
        // A connection to the store for every thread that runs calls, so none waits for another's,
        // and a hashing slot for every thread that hashes.
        o.connections = s.callThreads();
        o.hashThreads = s.hashingThreads();
        o.storePublicKey = storeKey;
        o.sendsMail = !smtp.url.empty();
        if (!relayKeyFile.empty()) {
            o.relayTicketKeys =
                std::make_shared<netbase::SigningKeys>(netbase::loadSigningKeys(relayKeyFile));
            info("relay tickets signed; the relays' --session-key is " + o.relayTicketKeys->publicHex);
        }
        // A server that takes the relays' records judges every match from what was played. Without the
        // key it could settle no relayed match at all, so it settles from the players' word, as before.
        if (!recordKeyFile.empty()) {
            o.recordKey = std::make_shared<netbase::SealKey>(netbase::loadSealKey(recordKeyFile));
            o.referee = std::move(referee);
        } else {
            info("no --record-key: matches are settled from the players' word");
        }
        o.log = [&log](const std::string& line) { log.write(eng::LogLevel::Info, "store: " + line); };
        backend::SqliteService store(std::move(o));
        backend::NetworkServer server(store, s, info);
        std::unique_ptr<backend::MailSender> mail;
        if (!smtp.url.empty()) {
            if (!smtpCredentials.empty()) backend::loadSmtpCredentials(smtpCredentials, smtp);
            mail = std::make_unique<backend::MailSender>(
                store, [smtp](const backend::OutgoingMail& m, std::string& error) {
                    return backend::sendSmtp(smtp, m.to, m.subject, m.body, error);
                });
            mail->start();
            // A URL may carry a sign-in ("smtp://user:pass@host"): only what follows it is logged.
            const auto scheme = smtp.url.find("://");
            const auto at = smtp.url.rfind('@');
            info("mail goes out through " +
                 (scheme != std::string::npos && at != std::string::npos && at > scheme
                      ? smtp.url.substr(0, scheme + 3) + smtp.url.substr(at + 1)
                      : smtp.url));
        }
        server.start();
        set.async_wait([](const boost::system::error_code&, int) {});
        signals.run();
        if (mail) mail->stop();
        server.stop();
    } catch (const std::exception& e) {
        log.write(eng::LogLevel::Error, e.what());
        return 1;
    }
    return 0;
}
