// Internals of the embedded service, shared by its source files.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <semaphore>
#include <string>
#include <unordered_map>

#include "services/backend/connection_pool.h"
#include "services/backend/purchases.h"
#include "services/backend/schema.h"
#include "services/backend/sql.h"
#include "services/backend/sqlite_driver.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/tables.h"

namespace backend {

// The signed-in caller of a request.
struct Caller {
    std::string gamerId;
    std::string nickname;
    std::string sessionHash;
};

// A reply that ends a request early; thrown inside a request, turned into its Reply by call().
struct Refusal {
    Reply reply;
};
[[noreturn]] inline void refuse(std::string status, std::string message, std::string error = {}) {
    throw Refusal{Reply::fail(std::move(status), std::move(message), std::move(error))};
}

// A call the server cannot serve right now (out of memory for a hash): answered "503".
struct Overloaded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ChatConfig {
    std::string host = "embedded";
    int port = 0;
    int repeatLimit = 3;
    std::int64_t repeatWindowMs = 10000;
    std::int64_t muteMs = 30000;
    // Lines (public and whispers) one player may send in a window, whatever they say.
    int rateLimit = 5;
    std::int64_t rateWindowMs = 10000;
    std::vector<std::string> filterWords;
};

inline constexpr int kMaxTransactionItems = 10;

inline constexpr int kRecoveryLimit = 5;                  // tries ...
inline constexpr std::int64_t kRecoveryWindowMs = 600000; // ... per 10 minutes
// Failed logins of one ID from one address: the first 5 are free, then each waits twice the last
// from 1 s up to 15 minutes; an hour without one forgets them (a typo now and then never waits).
inline constexpr std::int64_t kFreeLoginFailures = 5;
inline constexpr std::int64_t kLoginFirstWaitMs = 1000;
inline constexpr std::int64_t kLoginMaxWaitMs = 900000;
inline constexpr std::int64_t kLoginForgetMs = 3600000;
// The wait after the n-th of a run of failures: none for the first `free`, then twice the last from
// kLoginFirstWaitMs up to kLoginMaxWaitMs.
std::int64_t backoffWaitMs(std::int64_t failures, std::int64_t free);
// Wrong coupon codes: an account's first 5 and an address's first 20 (a household, a cafe) are free,
// then each waits as failed logins do; an hour without one forgets them. Codes are 18 characters of
// 36, so even the free tries of every address there is find none.
inline constexpr std::int64_t kFreeCouponMissesPerAccount = 5;
inline constexpr std::int64_t kFreeCouponMissesPerAddress = 20;
inline constexpr std::int64_t kCouponForgetMs = 3600000;
inline constexpr const char* kUnknownCoupon = "coupon not found";
inline constexpr std::int64_t kResetCodeTries = 5;    // wrong tries that spend an issued reset code
inline constexpr std::int64_t kResetCodeMs = 1800000; // a reset code lives 30 minutes
// A session lasts a week, longer than any one run of the game; the device then signs in again with
// its refresh token, which is good for one use and lapses after 30 days unused (a device away that
// long signs in with its ID).
inline constexpr std::int64_t kSessionMs = 7LL * 24 * 3600 * 1000;
inline constexpr std::int64_t kRefreshTokenMs = 30LL * 24 * 3600 * 1000;
// The sessions a server remembers the caller of (knownSessions): a few thousand players at a time.
inline constexpr std::size_t kKnownSessions = 8192;
// Mail from the outbox: up to 20 at a time, each claimed for 5 minutes while it is being sent (more
// than an exchange's timeout); a failed one waits 10 s, then twice as long each time, up to 30 minutes.
inline constexpr int kMailBatch = 20;
inline constexpr std::int64_t kMailClaimMs = 300000;
inline constexpr std::int64_t kMailFirstRetryMs = 10000;
inline constexpr std::int64_t kMailMaxRetryMs = 1800000;
std::string maskedAddress(const std::string& e); // "p***@example.com": logs never hold an address

// Per player, across every table: rows stored (a player's own tables hold one row each). The bytes
// per row and per player are the schema's (schema.cpp).
inline constexpr int kMaxPlayerRows = 16;
// Chat events are kept this long (polls come every frame; older lines are of no use to anyone).
inline constexpr std::int64_t kChatKeepMs = 3600000;
// The word filter's replacement: at most this many bytes (a character or a short mark).
inline constexpr std::size_t kMaxMaskBytes = 8;

struct SqliteService::Impl {
    explicit Impl(SqliteOptions o);

    SqliteOptions opt;
    std::filesystem::path dbFile; // empty on PostgreSQL
    // The writers' turn shared by this store's SQLite connections (null on PostgreSQL).
    std::shared_ptr<sql::WriterTurn> sqliteWriters;
    sql::ConnectionPool pool;

    // A call's hold on the store: a connection of its own from the pool, and what the call reads once
    // (the tables switched off). Every call and operator tool opens one for its length; `db` is the
    // connection of the innermost one on the thread.
    class Scope {
      public:
        explicit Scope(Impl& impl);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        sql::Connection& connection() const { return *lease_; }
        std::optional<std::vector<std::string>> inactiveTables; // as tableOf read them in this call
        // Set by a call that copied its reply's data out of the store: call() runs it once the call's
        // connection is back in the pool. It may read only what never changes after start-up.
        std::function<Json()> finishReply;

      private:
        friend struct Impl;
        Impl& impl_;
        sql::ConnectionPool::Lease lease_;
        Scope* outer_;
        static thread_local Scope* innermost_;
    };
    Scope& scope() const;

    // The connection of the call this thread is serving, so the rules read `db.` wherever they run.
    class CallConnection final : public sql::Connection {
      public:
        explicit CallConnection(const Impl& impl) : impl_(impl) {}
        void exec(const std::string& sqlText) override { here().exec(sqlText); }
        sql::Stmt prepare(const std::string& sqlText) override { return here().prepare(sqlText); }
        bool sendsTogether() const override { return here().sendsTogether(); }
        void runTogether(const std::vector<sql::Stmt*>& stmts) override { here().runTogether(stmts); }
        void runLater(sql::Stmt st) override { here().runLater(std::move(st)); }
        void runChangingOne(sql::Stmt st, std::function<void()> refuse) override {
            here().runChangingOne(std::move(st), std::move(refuse));
        }
        std::int64_t changes() const override { return here().changes(); }
        void begin(bool write) override { here().begin(write); }
        void commit() override { here().commit(); }
        void rollback() override { here().rollback(); }
        void lockName(std::string_view name) override { here().lockName(name); }
        void setLockWait(int ms) override { here().setLockWait(ms); }
        std::vector<std::string> columnsOf(const std::string& table) override {
            return here().columnsOf(table);
        }
        std::string idColumn(bool neverReused) const override { return here().idColumn(neverReused); }
        std::string bytesOf(const std::string& expr) const override { return here().bytesOf(expr); }
        std::string forUpdate() const override { return here().forUpdate(); }
        std::string asText(const std::string& expr) const override { return here().asText(expr); }
        std::string rowText(const std::string& alias) const override { return here().rowText(alias); }
        bool packsWideRows() const override { return here().packsWideRows(); }

      private:
        sql::Connection& here() const { return impl_.scope().connection(); }
        const Impl& impl_;
    };
    CallConnection db{*this};
    Schema schema;
    // What calls share in memory apart from the store: the credential-call counts, the draws' random
    // numbers and the server status.
    std::mutex memo;
    std::counting_semaphore<64> hashSlots;
    std::string dummyHash; // verified against for unknown IDs, so they cost what known ones do
    std::atomic<std::uint64_t> verifications{0};
    // Credential calls per connection ("c:<n>") and per address ("a:<address>"), newest last.
    std::unordered_map<std::string, std::deque<std::int64_t>> credentialHits;
    std::int64_t lastHitPrune = 0;
    std::mt19937_64 rng;
    ChatConfig chat;
    std::string chartNumRowId;
    std::string operatorGamerId;

    // time and ids
    std::int64_t nowMs() const;
    static std::string iso(std::int64_t ms);
    std::string newId(); // unique ISO-8601 UTC text with milliseconds
    void log(const std::string& line) const;

    // set-up
    void createTables();
    void seed();
    void seedCharts(const Json& chartNum);
    void seedCoupons();
    void seedChat();

    // crypto
    static std::string randomToken();
    static std::string hashToken(std::string_view token);
    // Both wait for one of the hashSlots (callers hold no transaction across them, so other calls'
    // writes go on meanwhile).
    std::string hashPassword(const std::string& pw);
    bool verifyPassword(const std::string& hash, const std::string& pw);
    template <class F> auto inHashSlot(F&& f) {
        hashSlots.acquire();
        struct Release {
            std::counting_semaphore<64>& s;
            ~Release() { s.release(); }
        } release{hashSlots};
        return f();
    }
    void limitCredentialCalls(const Request& r);

    // dispatch
    Reply dispatch(const Request& r);
    Caller authenticate(const std::string& session);
    Caller authenticateHash(const std::string& hash);
    // The caller each session hash was last found to be (under memo), so that a keyed call can send
    // the session's check in the round trip of its first locks, taken for that caller, and judge it
    // there before anything else. Only ever a guess: the check in the store decides.
    std::unordered_map<std::string, Caller> knownSessions;
    std::optional<Caller> knownSession(const std::string& hash);
    // What authenticate reads, from "SELECT " on: the session whose hash is `mark`'s (five columns,
    // then `more`).
    std::string sessionColumns(const std::string& mark, const std::string& more = {}) const;
    std::string authSql; // authenticate's statement
    // The caller of the session row at `first` of `st` (null: no such session), or its refusal.
    Caller sessionCaller(const std::string& hash, sql::Stmt* st, int first);

    // accounts (sqlite_accounts.cpp)
    Reply config();
    // `networked`: the call came over the network, where an identity is taken only with its secret.
    Reply federationMember(const Json& a, bool networked);
    Reply federationAuthorize(const Json& a, bool networked);
    struct FederationClaim {
        std::string key;        // the identity's hash, as accounts store it
        std::string secretHash; // the secret's hash; empty when none was given (in-process only)
    };
    FederationClaim federationClaim(const Json& a, bool networked);
    // Refuses a claim whose secret is not the one registered; false when none is registered yet.
    bool checkFederationSecret(const FederationClaim& claim, const std::string& stored);
    Reply tokenLogin(const Json& a);
    Reply customSignUp(const Json& a);
    // `address`: where the call came from (empty in-process).
    Reply customLogin(const Json& a, const std::string& address);
    std::int64_t loginWaitUntil(const std::string& address, const std::string& id);
    void recordLoginFailure(const std::string& address, const std::string& id);
    Reply findCustomId(const Json& a);
    Reply resetPassword(const Json& a);
    Reply confirmPasswordReset(const Json& a);
    Reply updateEmail(const Caller& c, const Json& a);
    Reply checkNickname(const Caller& c, const Json& a, bool create);
    Reply userInfo(const Caller& c);
    Reply changePassword(const Caller& c, const Json& a);
    Reply logout(const Caller& c);
    Reply gamerIdByNickname(const Json& a);
    void endSessions(const std::string& gamerId, const std::string& keepRefresh,
                     const std::string& keepSession);
    Reply issueTokens(const std::string& gamerId, std::string status, bool revokeOthers);
    std::string createAccount(const std::string& customId, const std::string& pwHash,
                              const std::string& federation);
    void recordRecoveryTry(const std::string& key);
    std::int64_t queueMail(const std::string& to, const std::string& subject, const std::string& body);
    void pruneResetCodes();
    static std::string resetCodeHash(const std::string& gamerId, const std::string& code);

    // rows (sqlite_rows.cpp)
    // The table a request names ("404" none) and open to calls ("412" switched off by the operator).
    const TableDef& tableOf(const Json& a, const char* key = "table");
    const TableDef& tableNamed(const Json& a, const char* key = "table"); // "404" only
    void refuseIfInactive(const TableDef& t);                             // "412" only
    // `first`: the result column the row's fields start at.
    Json rowJson(const TableDef& t, sql::Stmt& st, int first = 0) const;
    // Per table, built once: the row SELECTs and the reply keys in sorted order (rows are built by
    // appending in that order, which is what the JSON object's map wants).
    struct TableSql {
        std::string byId, byOwner, page, insert;
        std::string usage;                             // SELECT COUNT(*), SUM(bytes of a row) WHERE owner=?
        std::string rowBytes;                          // SELECT bytes of a row WHERE inDate=?
        std::vector<std::pair<std::string, int>> keys; // key, result column (0-3: service fields)
        // Where packsWideRows: each result column's place in the table's stored row (its record
        // text), -1 for the owner's nickname, which the table does not hold.
        std::vector<int> stored;
        Json row = Json::object(); // a row's cells in key order, values blank
    };
    std::map<std::string, TableSql, std::less<>> tableSql;
    void prepareTableSql();
    const TableSql& sqlOf(const TableDef& t) const { return tableSql.find(t.name)->second; }
    Reply readOwnRows(const Caller& c, const Json& a);
    Reply readPublicRows(const Json& a);
    Reply readPublicTable(const Json& a);
    Reply insertRow(const Caller& c, const Json& a);
    Reply updateRow(const Caller& c, const Json& a);
    Reply updateRowWhere(const Caller& c, const Json& a);
    Reply transactionWrite(const Caller& c, const Json& a);
    Reply transactionRead(const std::string& session, const Json& a);
    // The statement of a transaction read of the tables in `shape` (their names in order), built by
    // `build` the first time and kept.
    std::string batchedRead(const std::string& shape, const std::function<std::string()>& build);
    std::unordered_map<std::string, std::string> batchedReads; // under memo
    Reply claimColumn(const Caller& c, const Json& a);
    // `condition`: {"column", "value"} the row must still hold, or null. `playerCall`: the generic
    // call of the player's that asks for it (its held columns are refused), or null for the server's
    // own operations. `countLater`: the update may go out with the transaction's next statement and
    // be refused there (Connection::runChangingOne); for an update of a row that the transaction
    // writes no other way, so that the refusal's look at the row finds it as the update did.
    void applyUpdate(const Caller& c, const TableDef& t, const std::string& rowId, const Json& ops,
                     const Json* condition = nullptr, const char* playerCall = nullptr,
                     bool countLater = false);
    // Refuses ("403", logged) a player's generic write of a column the server holds.
    void refuseHeld(const Caller& c, std::string_view call, const TableDef& t, const ColumnDef& col);
    // Inserts a row from [{"column", "value"}] (other columns take their initial values); `rowId` empty
    // = a new id. Returns the row id.
    std::string insertWithOwner(const TableDef& t, const std::string& owner, const Json& columns,
                                std::string rowId = {});
    // The player's rows and bytes across every table (bytes counted as the row limit counts them).
    std::pair<std::int64_t, std::size_t> playerUsage(const std::string& owner);
    Reply rowsOf(const TableDef& t, const std::string& owner);

    // charts, draws, coupons, rank, chat (sqlite_extras.cpp)
    Reply chart(const Json& a);
    Reply draw(const Json& a);
    Reply couponList();
    Reply redeemCoupon(const Caller& c, const Json& a);
    static std::string couponCodeHash(const std::string& code); // hex, as the seed data holds them
    void upgradeCouponCodes();
    // Runs a redemption of the caller's from `address` (empty in-process) unless the caller or the
    // address guessed too many wrong codes of late ("429"); a wrong code counts against both.
    Reply guessingCoupons(const Caller& c, const std::string& address, const std::function<Reply()>& redeem);
    std::int64_t couponWaitUntil(const Caller& c, const std::string& address);
    void recordCouponMiss(const Caller& c, const std::string& address);
    // Marks the code redeemed by the caller, inside the caller's transaction; the coupon's id.
    std::string redeemCode(const Caller& c, const std::string& code);
    Reply serverTime();
    // ticket openings (ticket_open.cpp): draw and grant in one transaction, once per key
    void moveTicketAnswers();
    Json openTicketsOnce(const Caller& c, const std::string& kind, std::int64_t count);
    Reply openTickets(const Caller& c, const Json& a);
    Reply rankTables();
    Reply rankUpdate(const Caller& c, const Json& a);
    void createRankIndex(); // the ranking's index and the trigger that keeps it in step
    // Puts the player's wallet row on the ranking (inside the caller's transaction).
    void enterRanking(const std::string& gamerId, const std::string& userInfoRow);
    Reply rankTop(const Json& a);
    Reply rankOwn(const Caller& c, const Json& a);
    Reply chatStatus();
    Reply chatChannels(const Json& a);
    Reply chatJoin(const Caller& c, const Json& a, std::uint64_t connection);
    Reply chatLeave(const Caller& c, const Json& a, std::uint64_t connection);
    bool overChatRate(const Caller& c, std::int64_t now); // the sender is over its lines per window
    Reply chatSend(const Caller& c, const Json& a);
    Reply chatWhisper(const Caller& c, const Json& a);
    Reply chatPoll(const Caller& c, const Json& a);
    Reply chatUserExists(const Json& a);
    std::int64_t chatEvent(const std::string& channel, const std::string& kind, const Caller& sender,
                           const std::string& receiver, const std::string& receiverId,
                           const std::string& text);
    std::string maskWords(std::string text, const std::string& replacement) const;

    // chat blocks by account (chat_blocks.cpp)
    void createChatBlocks();
    Json blockedNicknames(const Caller& c);
    Reply chatBlock(const Caller& c, const Json& a);
    Reply chatUnblock(const Caller& c, const Json& a);
    Reply chatBlocked(const Caller& c);
    // store purchases and coupon grants (purchase_ops.cpp)
    void createPurchaseTables();
    Reply grantStorePurchase(const Caller& c, const Json& a);
    Reply pendingStorePurchases(const Caller& c);
    Reply redeemCouponGrant(const Caller& c, const Json& a);
    // Adds the grants to the caller's own rows (inside the caller's transaction).
    void grantTo(const Caller& c, const std::vector<Grant>& grants);
    std::int64_t moneyPackValue(std::string_view chartRow); // 0: not in the shop chart
    // the economy's server operations (economy_ops.cpp): one transaction each, once per key
    void createServerOpTables();
    // Runs `body` inside one transaction under the request's "key": a key already served answers its
    // kept answer again ("repeat": true) and changes nothing; a key used for another request "409".
    // `locks`: the body's row locks (ownRowLock, not yet stepped), sent with the key's look-up in one
    // round trip; the first is the player's wallet row's, which then stands for the call's own lock.
    // `unchecked` (with `locks`): `c` is a known session's caller not yet checked in the store
    // (knownSession); its check goes first in that round trip and is judged before anything else.
    Reply keyedOperation(const Caller& c, const Json& a, const char* name, const std::function<Json()>& body,
                         const std::vector<sql::Stmt*>& locks = {}, bool unchecked = false);
    // The check of a known session's caller, run: its refusal, or StaleCaller where the store now
    // knows the session's caller otherwise (a nickname changed), the session then remembered anew.
    struct StaleCaller {};
    void checkKnownCaller(const Caller& c, sql::Stmt& session);
    struct OwnRow {
        const TableDef* table;
        std::string id;
        std::vector<Value> values; // the asked columns, in order
    };
    // The player's row of `table` with `columns`, locked until the transaction ends ("404" none).
    // `alongside`: a statement bound and not yet stepped, sent with the lock (one round trip).
    OwnRow lockOwnRow(const Caller& c, std::string_view table, const std::vector<std::string>& columns,
                      sql::Stmt* alongside = nullptr);
    // The same in two halves, for locks sent together: the statement bound, then its row read.
    sql::Stmt ownRowLock(const Caller& c, std::string_view table, const std::vector<std::string>& columns);
    OwnRow readOwnRow(sql::Stmt& st, std::string_view table, const std::vector<std::string>& columns);
    bool hasOwnRow(const Caller& c, std::string_view table);
    Json chartRows(const char* chartNumColumn); // the rows of the chart the "chartNum" column names
    Json walletJson(const Caller& c);           // {"money", "timeChip"} as stored now
    void setShownDeck(const Caller& c, const Json& deck, const std::string& windowRow);
    Reply settleMatch(const Caller& c, const Json& a, bool unchecked = false);
    // The locks of the rows a settlement writes: the wallet's (its rating and level), the tickets' and
    // the public profile's (its best rating).
    struct SettleLocks {
        sql::Stmt info, ticket, window;
    };
    // The settlement once the outcome and the tickets earned are known (from the verdict or the word).
    Json settleOutcome(const Caller& c, const Json& a, const std::string& outcome,
                       const std::array<bool, 3>& earned, SettleLocks& locks);
    void createMatchRecordTables();
    Reply matchRecord(const Json& a);
    // The verdict of the caller's match under a referee: from the relay's record ("relayed") or the
    // computer match's log ("computer"); the caller's own side of it.
    SideVerdict judgedSide(const Caller& c, const Json& a);
    PlayerHoldings holdingsOf(const std::string& gamerId);
    Reply levelUp(const Caller& c, const Json& a);
    Reply castleUpgrade(const Caller& c, const Json& a);
    Reply buyProduct(const Caller& c, const Json& a);
    Reply reviewReward(const Caller& c, const Json& a);
    Reply openSlot(const Caller& c, const Json& a);
    Reply buyOffer(const Caller& c, const Json& a);
    void createShopTables();
    Json drawShopOffer(int slot);                            // one offer of the slot's table of the day
    Json shopOffersOf(const Caller& c, std::int64_t period); // the period's six, drawn when not yet
    Reply shopOffers(const Caller& c);
    // the island (island_ops.cpp)
    Reply foundIsland(const Caller& c, const Json& a);
    Reply collectIsland(const Caller& c, const Json& a);
    // the operator's correction of one column of a player's row
    bool adjustColumn(const std::string& gamerId, const std::string& table, const std::string& column,
                      const Value& v);
    // relay tickets (relay_tickets.cpp)
    Reply relayTicket(const Caller& c);
};

// {key: value} without copying the value (replies can hold many rows).
inline Json withKey(const char* key, Json value) {
    Json j(Json::value_t::object);
    j.emplace(key, std::move(value));
    return j;
}

// Argument readers: a missing or mistyped argument answers "400".
std::string argText(const Json& a, const char* key, bool required = true);
std::int64_t argInt(const Json& a, const char* key);
// A JSON number as a whole 64-bit integer; nullopt for fractions, exponents and values out of range.
std::optional<std::int64_t> wholeNumber(const Json& v);
// A value cell of a request: {"N": "3"} / {"S": "x"} / bare number / bare string.
Value argValue(const Json& cell);

} // namespace backend
