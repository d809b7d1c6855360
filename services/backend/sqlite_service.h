// The back-end service: its rules over the store's SQL driver seam (sql.h). The store is a SQLite
// database in a folder of its own (the embedded default, opened in WAL mode) or a PostgreSQL database
// (`postgres`), which several servers may share. The seed data (charts, draw tables, coupons, chat
// channels) is loaded from data/backend/ on open. One instance per process, shared by every World's
// client (pass it to backend::attach).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/data_dir.h"
#include "services/backend/mail.h"
#include "services/backend/referee.h"
#include "services/backend/service.h"
#include "services/net/match_seal.h"
#include "services/net/signing.h"

namespace backend {

namespace sql {
class Connection;
}

struct SqliteOptions {
    std::filesystem::path folder; // the database folder (created when missing)
    // A PostgreSQL connection string (libpq's "key=value" form or a URI): when set, the store lives in
    // that database (in the connection's current schema) and `folder` is not used. Never logged.
    std::string postgres;
    // Opens that database: the servers' driver (sql::openPostgres in pg_driver.h, which only the
    // servers' library has). The game's embedded store is SQLite alone and links no PostgreSQL client.
    std::function<std::unique_ptr<sql::Connection>(const std::string& conninfo, int lockWaitMs)> openPostgres;
    std::filesystem::path seedDir = eng::seedDataDir() / "backend"; // seed data files
    std::uint64_t seed = 0;                                         // draws: 0 = seeded from the OS
    std::function<std::chrono::system_clock::time_point()> clock;   // server time; null = system clock
    // Password hashing cost (libsodium crypto_pwhash). Defaults are the interactive limits; tests may
    // lower them to the library minimum to stay fast.
    unsigned long long pwhashOps = 0; // 0 = crypto_pwhash_OPSLIMIT_INTERACTIVE
    std::size_t pwhashMem = 0;        // 0 = crypto_pwhash_MEMLIMIT_INTERACTIVE
    // Password hashes computed at once, outside the store's lock (each takes pwhashMem of memory).
    int hashThreads = 2;
    // Credential calls (sign-up, logins, recovery, password change) that one network connection and
    // one network address may make per window; past them a call answers "429" before any hashing.
    // In-process calls (no address) are not counted. 0 = no limit.
    int credentialCallsPerConnection = 10;
    int credentialCallsPerAddress = 30;
    std::chrono::milliseconds credentialWindow{60000};
    // How long a call waits for another process's lock on the database before answering "503".
    int busyTimeoutMs = 5000;
    // Connections to the database kept open at most: each call takes one for its length, so this many
    // calls run at once (opened as calls need them; the network server asks for one per thread it
    // runs calls on). A call finding every one taken waits up to busyTimeoutMs for one.
    int connections = 8;
    // How long start-up (building and upgrading the tables, seeding) waits for the lock on them. The
    // servers starting on one store take turns at it, each for as long as its start-up needs, which on
    // a loaded machine is far past a call's wait; still bounded, so a store held by a stuck process
    // stops the start with an error instead of hanging it.
    int startupLockWaitMs = 5 * 60 * 1000;
    // Chat lines (public and whispers) one player may send in 10 s. 0 = no limit.
    int chatLinesPerWindow = 5;
    // This server's name among the servers sharing the database: on start it clears the chat
    // presence its own last run left behind, and no other server's.
    std::string serverName = "main";
    // The store's receipt-signing public key (hex, see purchases.h): store purchases are granted only
    // for receipts it verifies; empty = none are. Configured, never built in; not a secret, not logged.
    std::string storePublicKey;
    // The key this server signs relay tickets with (services/net/relay_ticket.h), for relays that
    // require a back-end sign-in; null = it issues none. Given from a file, never built in or logged.
    std::shared_ptr<const netbase::SigningKeys> relayTicketKeys;
    // The key the relays seal their room records with (services/net/match_seal.h); null = no relay's
    // record is taken. Given from a file (or, for a relay in the same process, in memory), never built
    // in or logged.
    std::shared_ptr<const netbase::SealKey> recordKey;
    // Plays matches again to settle them (referee.h). Set: a match is settled only from what was played
    // (the relay's record, a computer match's log), never from the player's word. Null: from the word.
    std::shared_ptr<MatchReferee> referee;
    // A MailSender delivers this store's outbox (the network server with --smtp). Told to the game in
    // the config reply, so that the account pages never claim a mail was sent when none goes out.
    bool sendsMail = false;
    std::string serverStatus = "0"; // "2" = maintenance
    std::string latestVersion = "0.6";
    std::string versionType = "1";
    std::function<void(const std::string&)> log; // server log (never secrets); null = stderr
    // Called when a reply copied out of the store is being made into its body, with the store's lock
    // let go (what tests watch to see that other calls go on meanwhile). Null = nothing.
    std::function<void()> replyBuilding;
};

// Named for the store it began with; it serves both (the name stays: see docs/glossary.md).
class SqliteService : public Service {
  public:
    explicit SqliteService(SqliteOptions options);
    ~SqliteService() override;
    SqliteService(const SqliteService&) = delete;
    SqliteService& operator=(const SqliteService&) = delete;

    Reply call(const Request& request) override;
    // Calls that hash a password (worth their own threads in a server).
    bool slow(const Request& request) const override;

    // The default database folder: "backend" beside the game's data folder.
    static std::filesystem::path defaultFolder(const std::filesystem::path& gameDataDir) {
        return gameDataDir / "backend";
    }

    // Operator tools (not reachable through call()).
    std::filesystem::path databasePath() const; // the SQLite file; empty on PostgreSQL
    Json outbox() const;                        // queued mails, oldest first
    // Hands the queued mails that are due to `send`, without the store's lock while it works: each one
    // sent leaves the outbox; each one not sent stays, logged, and is due again after a wait that
    // doubles with each failure. Returns the mails sent.
    int deliverMail(const MailTransport& send);
    void setTableActive(const std::string& table, bool active);       // "412" while inactive
    void setPlayerBlocked(const std::string& nickname, bool blocked); // "BadPlayer"
    // The operator's adjustment of one column of a player's own row (support's corrections): sets a
    // number column to `value` or a text column to `text`. False when the player, table, column or row
    // is not found or the value does not fit the column.
    bool adjustHolding(const std::string& gamerId, const std::string& table, const std::string& column,
                       std::int64_t value);
    bool adjustHolding(const std::string& gamerId, const std::string& table, const std::string& column,
                       const std::string& text);
    // The same for several columns and rows in one transaction, in the form of the generic
    // "transactionWrite" ({"updates": [...]}), each row written as its owner's.
    Reply operatorWrite(const Json& args);
    void setServerStatus(std::string status);
    // Password verifications done so far (every login attempt does one, whether the ID exists or not).
    std::uint64_t passwordVerifications() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace backend
