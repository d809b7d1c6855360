// Internals of the embedded service, shared by its source files.
#pragma once

#include <map>
#include <mutex>
#include <random>
#include <string>

#include "services/backend/schema.h"
#include "services/backend/sql.h"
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

struct ChatConfig {
    std::string host = "embedded";
    int port = 0;
    int repeatLimit = 3;
    std::int64_t repeatWindowMs = 10000;
    std::int64_t muteMs = 30000;
    std::vector<std::string> filterWords;
};

inline constexpr std::size_t kMaxRowBytes = 400 * 1024;
inline constexpr int kMaxTransactionItems = 10;
inline constexpr int kRecoveryLimit = 5;                  // tries ...
inline constexpr std::int64_t kRecoveryWindowMs = 600000; // ... per 10 minutes
inline constexpr int kLoginFailureLimit = 5;              // failed logins in the window lock the account
inline constexpr std::int64_t kLoginWindowMs = 600000;
inline constexpr std::int64_t kLockMs = 900000;       // for 15 minutes
inline constexpr std::int64_t kResetCodeMs = 1800000; // a reset code lives 30 minutes

struct SqliteService::Impl {
    explicit Impl(SqliteOptions o);

    SqliteOptions opt;
    std::filesystem::path dbFile;
    sql::Db db;
    Schema schema;
    std::mutex mu;
    std::mt19937_64 rng;
    ChatConfig chat;
    std::string chartNumRowId;
    std::string operatorGamerId;
    std::int64_t lastIdMs = 0;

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
    std::string hashPassword(const std::string& pw) const;
    static bool verifyPassword(const std::string& hash, const std::string& pw);

    // dispatch
    Reply dispatch(const Request& r);
    Caller authenticate(const std::string& session);

    // accounts (sqlite_accounts.cpp)
    Reply config();
    Reply federationMember(const Json& a);
    Reply federationAuthorize(const Json& a);
    Reply tokenLogin(const Json& a);
    Reply customSignUp(const Json& a);
    Reply customLogin(const Json& a);
    Reply findCustomId(const Json& a);
    Reply resetPassword(const Json& a);
    Reply confirmPasswordReset(const Json& a);
    Reply updateEmail(const Caller& c, const Json& a);
    Reply checkNickname(const Caller& c, const Json& a, bool create);
    Reply userInfo(const Caller& c);
    Reply changePassword(const Caller& c, const Json& a);
    Reply logout(const Caller& c);
    Reply gamerIdByNickname(const Json& a);
    Reply issueTokens(const std::string& gamerId, std::string status, bool revokeOthers);
    std::string createAccount(const std::string& customId, const std::string& pwHash,
                              const std::string& federation);
    void recordRecoveryTry(const std::string& key);
    void queueMail(const std::string& to, const std::string& subject, const std::string& body);

    // rows (sqlite_rows.cpp)
    const TableDef& tableOf(const Json& a, const char* key = "table");
    Json rowJson(const TableDef& t, sql::Stmt& st) const;
    // Per table, built once: the row SELECTs and the reply keys in sorted order (rows are built by
    // appending in that order, which is what the JSON object's map wants).
    struct TableSql {
        std::string byId, byOwner, all, insert;
        std::vector<std::pair<std::string, int>> keys; // key, result column (0-3: service fields)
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
    Reply transactionRead(const Caller& c, const Json& a);
    void applyUpdate(const Caller& c, const TableDef& t, const std::string& rowId, const Json& ops);
    // Inserts a row from [{"column", "value"}] (other columns take their initial values); `rowId` empty
    // = a new id. Returns the row id.
    std::string insertWithOwner(const TableDef& t, const std::string& owner, const Json& columns,
                                std::string rowId = {});
    Reply rowsOf(const TableDef& t, const std::string& owner);

    // charts, draws, coupons, rank, chat (sqlite_extras.cpp)
    Reply chart(const Json& a);
    Reply draw(const Json& a);
    Reply couponList();
    Reply redeemCoupon(const Caller& c, const Json& a);
    Reply serverTime();
    Reply rankTables();
    Reply rankUpdate(const Caller& c, const Json& a);
    Reply rankTop(const Json& a);
    Reply rankOwn(const Caller& c, const Json& a);
    Reply chatStatus();
    Reply chatChannels(const Json& a);
    Reply chatJoin(const Caller& c, const Json& a);
    Reply chatLeave(const Caller& c);
    Reply chatSend(const Caller& c, const Json& a);
    Reply chatWhisper(const Caller& c, const Json& a);
    Reply chatPoll(const Caller& c, const Json& a);
    Reply chatUserExists(const Json& a);
    std::int64_t chatEvent(const std::string& channel, const std::string& kind, const std::string& sender,
                           const std::string& receiver, const std::string& text);
    std::string maskWords(std::string text, const std::string& replacement) const;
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
// A value cell of a request: {"N": "3"} / {"S": "x"} / bare number / bare string.
Value argValue(const Json& cell);

} // namespace backend
