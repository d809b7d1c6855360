/*
 * Answers a game's backend requests from an SQL store: SQLite, or PostgreSQL when one is named.
 * The constructor opens the first connection, builds or upgrades the tables and seeds them before
 * a call can be served. Each call takes a pooled connection through a Scope, and dispatch picks
 * the handler by operation name, checking the session first for operations past sign-in. Refusals
 * and faults leave the handlers as exceptions, which call turns into replies. Remembered sessions,
 * credential call times and the server status are shared between threads under the memo lock. Mail
 * waits in the outbox table until deliverMail sends it.
 */
#include "services/backend/sqlite_service.h"

#include <sodium.h>

#include <charconv>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/date_time.h"
#include "services/backend/sqlite_driver.h"
#include "services/backend/sqlite_impl.h"

namespace backend {

namespace fs = std::filesystem;

namespace {

// Runs in the constructor's initializer list, before a connection exists, because SQLite needs its
// folder to be there when it opens the file. With PostgreSQL named the result is an empty path and
// no folder is made, so dbFile is empty too.
fs::path prepareFolder(const SqliteOptions& o) {
    if (!o.postgres.empty()) return {};
    if (o.folder.empty()) throw std::invalid_argument("backend: the database folder setting is empty");
    fs::create_directories(o.folder);
    return o.folder / "backend.sqlite";
}

Json readJsonFile(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("backend seed: cannot read " + p.string());
    try {
        return Json::parse(in);
    } catch (const Json::exception& e) {
        throw std::runtime_error("backend seed: " + p.string() + ": " + e.what());
    }
}

// A chart file: '#' comment lines, a header line, then rows; whole numbers become number cells.
Json readChartCsv(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("backend seed: cannot read " + p.string());
    std::vector<std::string> header;
    Json rows = Json::array();
    std::string line;
    // Splits at each comma, with no quoting, so a cell cannot hold a comma. An empty last cell is
    // kept: "a,b," gives three cells, which the count check against the header relies on. Dropping
    // '\r' lets files with Windows line ends give the same cells.
    auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : l) {
            if (c == ',') {
                out.push_back(cur);
                cur.clear();
            } else if (c != '\r') {
                cur += c;
            }
        }
        out.push_back(cur);
        return out;
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto cells = split(line);
        if (header.empty()) {
            header = cells;
            continue;
        }
        if (cells.size() != header.size())
            throw std::runtime_error("backend seed: " + p.string() + ": a row has " +
                                     std::to_string(cells.size()) + " cells, the header " +
                                     std::to_string(header.size()));
        Json row = Json::object();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string& c = cells[i];
            // The cell counts as a number when it holds digits with at most one minus, in front:
            // "12" and "-5" become N cells, while "", "-", "1-2" and "1.5" become S cells. The
            // digits stay a text inside the N cell, so there is no conversion here that could
            // overflow.
            bool number = !c.empty() && c.find_first_not_of("-0123456789") == std::string::npos &&
                          c.find('-', 1) == std::string::npos && c != "-";
            row[header[i]] = number ? Json{{"N", c}} : Json{{"S", c}};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// A whole number of a seed file within [lo, hi]; `fallback` when the key is absent. Anything else
// (a fraction, 1e300, a text) stops the service with the file and key named: converting such a value
// blindly would be undefined.
std::int64_t seedInt(const Json& doc, const char* key, const fs::path& file, std::int64_t lo, std::int64_t hi,
                     std::optional<std::int64_t> fallback = std::nullopt) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        // The fallback is handed back as it is: the range check below applies to values found in
        // the file.
        if (fallback) return *fallback;
        throw std::runtime_error("backend seed: " + file.string() + ": \"" + key + "\" is missing");
    }
    const auto n = wholeNumber(*it);
    if (!n || *n < lo || *n > hi)
        throw std::runtime_error("backend seed: " + file.string() + ": \"" + key +
                                 "\" must be a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return *n;
}

// Turns a plain JSON object into a row of typed cells, leaving out the keys in skip. Draw rows use
// this to drop "weight", which has a column of its own. A null, a boolean, a fraction or a nested
// value stops the seed with the column named.
Json typedRow(const Json& plain, const std::vector<std::string>& skip = {}) {
    Json row = Json::object();
    for (auto it = plain.begin(); it != plain.end(); ++it) {
        if (std::find(skip.begin(), skip.end(), it.key()) != skip.end()) continue;
        // The condition tests whether the optional holds a value, not the number itself, so a 0
        // still becomes a number cell. A fraction yields nothing here, is no text either, and so
        // ends in the throw.
        if (auto n = it->is_number() ? wholeNumber(*it) : std::nullopt)
            row[it.key()] = cellN(*n);
        else if (it->is_string())
            row[it.key()] = cellS(it->get<std::string>());
        else
            throw std::runtime_error("backend seed: column " + it.key() + " is neither a number nor a text");
    }
    return row;
}

std::unique_ptr<sql::Connection> openStore(const SqliteOptions& o, const fs::path& file, int lockWaitMs,
                                           const std::shared_ptr<sql::WriterTurn>& writers) {
    // A PostgreSQL setting wins over the file. The driver comes in as a function in the options,
    // so a program built without one gets a clear error here instead of quietly using SQLite. The
    // writers object goes to each SQLite connection of the pool, and is null for PostgreSQL.
    if (!o.postgres.empty()) {
        if (!o.openPostgres)
            throw std::invalid_argument(
                "backend: a PostgreSQL store is named but this program has no PostgreSQL driver");
        return o.openPostgres(o.postgres, lockWaitMs);
    }
    return std::make_unique<sql::SqliteDb>(file, lockWaitMs, writers);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// argument readers

std::string argText(const Json& a, const char* key, bool required) {
    // An absent key and an explicit null are treated alike: refused when required, an empty text
    // otherwise. A caller of the optional form therefore cannot tell a missing text from an empty
    // one. A value of another kind is refused in both forms.
    auto it = a.find(key);
    if (it == a.end() || it->is_null()) {
        if (required) refuse("400", std::string("bad parameter: ") + key + " missing");
        return {};
    }
    if (!it->is_string()) refuse("400", std::string("bad parameter: ") + key + " must be a text");
    return it->get<std::string>();
}

// A JSON whole number as a 64-bit integer. An unsigned number past the signed range (2^64 - 1 would
// otherwise wrap to -1) and a number written with a fraction or an exponent, or too long for 64 bits
// (the parser keeps those as floating point), are not whole numbers here.
std::optional<std::int64_t> wholeNumber(const Json& v) {
    // The unsigned test has to come first: the JSON library also reports an unsigned number as an
    // integer, and the plain read below would then skip the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// There is no optional form: a missing key is refused like a value of the wrong kind. The result
// may be any 64-bit value, negative ones included, so narrower limits are up to the caller.
std::int64_t argInt(const Json& a, const char* key) {
    auto it = a.find(key);
    if (it == a.end() || !it->is_number()) refuse("400", std::string("bad parameter: ") + key);
    const auto n = wholeNumber(*it);
    if (!n) refuse("400", std::string("bad parameter: ") + key + " must be a whole number in range");
    return *n;
}

// Accepts a value bare or as a typed cell: 5, "x", {"N": 5}, {"N": "5"} and {"S": "x"} are all
// taken. An object with more than one member, an unknown tag or an S cell without a text falls
// through to the refusal at the end.
Value argValue(const Json& cell) {
    if (cell.is_number()) {
        const auto n = wholeNumber(cell);
        if (!n) refuse("400", "bad parameter: a number must be a whole number in range");
        return Value{*n};
    }
    if (cell.is_string()) return Value{cell.get<std::string>()};
    if (cell.is_object() && cell.size() == 1) {
        // Iterators, not items(): a binding into items() would outlive the proxy it points into.
        const auto it = cell.begin();
        const std::string& tag = it.key();
        const Json& v = it.value();
        if (tag == "N") {
            if (v.is_number()) {
                const auto n = wholeNumber(v);
                if (!n) refuse("400", "bad parameter: a number cell must hold a whole number in range");
                return Value{*n};
            }
            if (v.is_string()) {
                const std::string& t = v.get_ref<const std::string&>();
                std::int64_t n = 0;
                // The whole text must be used up, so "12a" and "1.5" are refused although they
                // begin with digits. from_chars takes a leading minus but no plus sign or space,
                // and reports a number too long for 64 bits through ec.
                auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
                if (!t.empty() && ec == std::errc{} && end == t.data() + t.size()) return Value{n};
            }
            refuse("400", "bad parameter: a number cell holds no whole number in range");
        }
        if (tag == "S" && v.is_string()) return Value{v.get<std::string>()};
    }
    refuse("400", "bad parameter: a value must be a number or a text");
}

// ---------------------------------------------------------------------------------------------

SqliteService::Impl::Impl(SqliteOptions o)
    : opt(std::move(o)), dbFile(prepareFolder(opt)),
      sqliteWriters(opt.postgres.empty() ? std::make_shared<sql::WriterTurn>() : nullptr),
      pool([this] { return openStore(opt, dbFile, opt.busyTimeoutMs, sqliteWriters); },
           static_cast<std::size_t>(std::max(1, opt.connections)),
           std::chrono::milliseconds(opt.busyTimeoutMs)),
      hashSlots(std::clamp(opt.hashThreads, 1, 64)) {
    // Has to come before the random bytes and the password hash made further down. sodium_init
    // gives 1 when the library is already running, for instance for a second service in the
    // process, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("backend: libsodium cannot start");
    // Start-up runs on the first connection, opened with start-up's lock wait; it then serves calls.
    pool.add(openStore(opt, dbFile, opt.startupLockWaitMs, sqliteWriters));
    // Holds a connection for the rest of the constructor. Code that asks scope() for this thread's
    // connection would throw without it.
    Scope setup(*this);
    // A seed other than 0 makes the numbers drawn from rng repeatable from run to run. With 0 the
    // seed comes from libsodium's random source, so each start differs.
    if (opt.seed != 0) {
        rng.seed(opt.seed);
    } else {
        std::uint64_t s = 0;
        randombytes_buf(&s, sizeof s);
        rng.seed(s);
    }
    // A setting of 0 stands for libsodium's interactive limits. They are filled in before
    // dummyHash is made below, since hashPassword reads them from opt.
    if (opt.pwhashOps == 0) opt.pwhashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    if (opt.pwhashMem == 0) opt.pwhashMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // Servers starting side by side on one database: each builds and upgrades the tables, and seeds,
    // in a write transaction of its own under the "schema" lock, so the next finds the first's work
    // done. They take turns, so until it is up a server waits for locks as long as the others'
    // start-up takes (the connection opens with that wait), not the short wait of a call.
    {
        sql::Transaction tx(db);
        db.lockName("schema");
        createTables();
        tx.commit();
    }
    prepareTableSql();
    authSql = "SELECT " + sessionColumns("?");
    // A hash of a random token that is not kept, for verifyPassword to check against when an
    // account has no password. It is made with the same limits as hashes of real passwords, so
    // that checking it takes as much work.
    dummyHash = hashPassword(randomToken());
    try {
        seed();
    } catch (const Refusal& r) { // a seed row the schema refuses
        throw std::runtime_error("backend seed: " + r.reply.status + " " + r.reply.message);
    } catch (const Json::exception& e) { // a member missing or of the wrong kind
        throw std::runtime_error(std::string("backend seed: a file has an entry of the wrong shape: ") +
                                 e.what());
    }
    // This connection stays in the pool and serves calls from now on, so it goes back to the short
    // lock wait that the others were opened with.
    db.setLockWait(opt.busyTimeoutMs);
}

// Head of a chain of open scopes, one chain per thread. Each Scope links to the one it was opened
// inside, which lets scopes nest.
thread_local SqliteService::Impl::Scope* SqliteService::Impl::Scope::innermost_ = nullptr;

// Takes the connection before linking itself in, so if the pool throws, the thread's chain is
// unchanged. outer_ must read innermost_ before the body overwrites it.
SqliteService::Impl::Scope::Scope(Impl& impl) : impl_(impl), lease_(impl.pool.take()), outer_(innermost_) {
    innermost_ = this;
}

// Puts back the scope that was current before. This is right only if scopes end on the thread that
// opened them and in reverse order, as local variables do.
SqliteService::Impl::Scope::~Scope() {
    innermost_ = outer_;
}

// Walks from the innermost scope outwards to the first that belongs to this Impl. When two
// services nest on one thread, each therefore finds its own connection and not the other's. Store
// use with no scope open is a programming error and throws.
SqliteService::Impl::Scope& SqliteService::Impl::scope() const {
    for (Scope* s = Scope::innermost_; s; s = s->outer_)
        if (&s->impl_ == this) return *s;
    throw std::logic_error("backend: the store was used outside a call");
}

// Milliseconds since the system clock's epoch. Session expiry, the credential window, ids and mail
// retries all read the time here, so a clock given in the options moves them together.
std::int64_t SqliteService::Impl::nowMs() const {
    auto t = opt.clock ? opt.clock() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string SqliteService::Impl::iso(std::int64_t ms) {
    return eng::formatIsoMillis(ms);
}

// The last id handed out lives in the database and moves on in one statement, so that servers
// sharing the file never hand out one id twice (each takes the next millisecond after the other's).
std::string SqliteService::Impl::newId() {
    // The first id is the clock's time. After that the larger of the clock and the last value plus
    // one is stored and returned: with 1000 stored, a clock at 1000 gives 1001, one at 5000 gives
    // 5000, and one set back to 900 still gives 1001. Ids therefore keep rising even when the
    // clock does not.
    auto st =
        db.prepare("INSERT INTO meta(key, value) VALUES('lastIdMs', ?1) ON CONFLICT(key) DO UPDATE SET "
                   "value=CASE WHEN meta.value + 1 > ?1 THEN meta.value + 1 ELSE ?1 END RETURNING value");
    st.bind(1, nowMs());
    if (!st.step()) throw sql::Error("no id from the store");
    const std::int64_t ms = st.integer(0);
    st.run();
    return iso(ms);
}

void SqliteService::Impl::log(const std::string& line) const {
    if (opt.log)
        opt.log(line);
    else
        std::cerr << "[backend] " << line << '\n';
}

// Runs at every start, inside the constructor's transaction, on new and existing databases alike.
// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column introduced later also
// needs its own step below, guarded by a look at the table's present columns. Repeating the whole
// method on a current database must do no harm; keep that true for each step added.
void SqliteService::Impl::createTables() {
    const std::string events = db.idColumn(true);
    db.exec(R"(
    CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BIGINT);
    CREATE TABLE IF NOT EXISTS accounts(
      gamer_id TEXT PRIMARY KEY, custom_id TEXT UNIQUE, pw_hash TEXT, federation TEXT UNIQUE,
      nickname TEXT UNIQUE, email TEXT, blocked BIGINT NOT NULL DEFAULT 0, created TEXT NOT NULL,
      locked_until BIGINT NOT NULL DEFAULT 0);
    CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email);
    CREATE TABLE IF NOT EXISTS refresh_tokens(
      hash TEXT PRIMARY KEY, gamer_id TEXT NOT NULL, created BIGINT NOT NULL, revoked BIGINT NOT NULL DEFAULT 0);
    CREATE TABLE IF NOT EXISTS sessions(
      hash TEXT PRIMARY KEY, gamer_id TEXT NOT NULL, refresh_hash TEXT NOT NULL, created BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS login_backoff(address TEXT NOT NULL, custom_id TEXT NOT NULL,
      failures BIGINT NOT NULL, until_ms BIGINT NOT NULL, last_ms BIGINT NOT NULL, PRIMARY KEY(address, custom_id));
    CREATE TABLE IF NOT EXISTS recovery_tries(key TEXT NOT NULL, at BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS reset_codes(gamer_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL, expires BIGINT NOT NULL,
      mail_id BIGINT NOT NULL DEFAULT 0);
    CREATE TABLE IF NOT EXISTS outbox(id )" +
            events + R"(, to_addr TEXT NOT NULL,
      subject TEXT NOT NULL, body TEXT NOT NULL, created TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS table_state(name TEXT PRIMARY KEY, active BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS charts(chart_id TEXT NOT NULL, idx BIGINT NOT NULL, row_json TEXT NOT NULL,
      PRIMARY KEY(chart_id, idx));
    CREATE TABLE IF NOT EXISTS draws(draw_id TEXT NOT NULL, idx BIGINT NOT NULL, weight BIGINT NOT NULL,
      row_json TEXT NOT NULL, PRIMARY KEY(draw_id, idx));
    CREATE TABLE IF NOT EXISTS coupons(uuid TEXT PRIMARY KEY, expires BIGINT NOT NULL, uses TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS coupon_hashes(hash TEXT PRIMARY KEY, uuid TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS coupon_redemptions(uuid TEXT NOT NULL, code TEXT NOT NULL, gamer_id TEXT NOT NULL,
      at TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS coupon_misses(key TEXT PRIMARY KEY, failures BIGINT NOT NULL, until_ms BIGINT NOT NULL,
      last_ms BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS rank_entries(gamer_id TEXT PRIMARY KEY, rank_uuid TEXT NOT NULL,
      row_id TEXT NOT NULL, entered BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS chat_channels(uuid TEXT PRIMARY KEY, alias TEXT NOT NULL, max_users BIGINT NOT NULL,
      ord BIGINT NOT NULL);
    CREATE TABLE IF NOT EXISTS chat_members(channel TEXT NOT NULL, gamer_id TEXT NOT NULL, nickname TEXT NOT NULL,
      joined BIGINT NOT NULL, since BIGINT NOT NULL DEFAULT 0, server TEXT NOT NULL DEFAULT '',
      connection BIGINT NOT NULL DEFAULT 0, PRIMARY KEY(gamer_id));
    CREATE TABLE IF NOT EXISTS chat_events(id )" +
            events + R"(, channel TEXT NOT NULL,
      kind TEXT NOT NULL, sender TEXT NOT NULL, receiver TEXT NOT NULL, text TEXT NOT NULL, at BIGINT NOT NULL,
      sender_id TEXT NOT NULL DEFAULT '', receiver_id TEXT NOT NULL DEFAULT '', pending BIGINT NOT NULL DEFAULT 0);
    CREATE TABLE IF NOT EXISTS chat_repeats(gamer_id TEXT PRIMARY KEY, last_text TEXT NOT NULL,
      repeats BIGINT NOT NULL, first_at BIGINT NOT NULL, muted_until BIGINT NOT NULL);
  )");
    // Asks the store anew each time, so a check sees the columns that earlier steps have just
    // added.
    const auto has = [&](const std::string& table, const std::string& column) {
        const auto cols = db.columnsOf(table);
        return std::find(cols.begin(), cols.end(), column) != cols.end();
    };
    // Reset codes of an older database were hashed without their account and point at no mail: they
    // could not be checked any more, so they go (a code lives half an hour anyway).
    if (!has("reset_codes", "mail_id")) {
        db.exec("DELETE FROM reset_codes");
        db.exec("ALTER TABLE reset_codes ADD COLUMN mail_id BIGINT NOT NULL DEFAULT 0");
    }
    // Mail is sent from the outbox: how often it failed and when it is due again.
    if (!has("outbox", "attempts")) {
        // The test for attempts stands for both columns, which is why they are added together.
        // Mail already queued gets next_try 0 and is due at the next delivery.
        db.exec("ALTER TABLE outbox ADD COLUMN attempts BIGINT NOT NULL DEFAULT 0");
        db.exec("ALTER TABLE outbox ADD COLUMN next_try BIGINT NOT NULL DEFAULT 0");
    }
    // Wrong tries are counted per issued code.
    if (!has("reset_codes", "tries"))
        db.exec("ALTER TABLE reset_codes ADD COLUMN tries BIGINT NOT NULL DEFAULT 0");
    // Accounts locked by the older rule (anyone's five wrong passwords) are open again: the wait now
    // falls on the address that guesses.
    db.exec("DROP TABLE IF EXISTS login_failures");
    // The condition keeps later starts from rewriting every account: once the locks are cleared,
    // no row matches.
    db.exec("UPDATE accounts SET locked_until=0 WHERE locked_until<>0");
    // Chat: the event id a member's view starts at, whispers filed by gamer id, and the server and
    // connection a membership belongs to.
    if (!has("chat_members", "since"))
        db.exec("ALTER TABLE chat_members ADD COLUMN since BIGINT NOT NULL DEFAULT 0");
    if (!has("chat_members", "server"))
        db.exec("ALTER TABLE chat_members ADD COLUMN server TEXT NOT NULL DEFAULT ''");
    if (!has("chat_members", "connection"))
        db.exec("ALTER TABLE chat_members ADD COLUMN connection BIGINT NOT NULL DEFAULT 0");
    // One test stands for sender_id and receiver_id, as the two are added together. The old
    // whispers go first, since they would otherwise stay with empty ids.
    if (!has("chat_events", "receiver_id")) {
        db.exec("DELETE FROM chat_events WHERE kind='whisper'"); // filed by nickname: unsafe to keep
        db.exec("ALTER TABLE chat_events ADD COLUMN sender_id TEXT NOT NULL DEFAULT ''");
        db.exec("ALTER TABLE chat_events ADD COLUMN receiver_id TEXT NOT NULL DEFAULT ''");
    }
    // A whisper waits, marked, until its receiver's chat has read it.
    if (!has("chat_events", "pending"))
        db.exec("ALTER TABLE chat_events ADD COLUMN pending BIGINT NOT NULL DEFAULT 0");
    db.exec("CREATE INDEX IF NOT EXISTS chat_events_at ON chat_events(at)");
    createChatBlocks();
    // A game-services account's secret (its hash), registered at its first sign-in with one.
    if (!has("accounts", "federation_secret"))
        db.exec("ALTER TABLE accounts ADD COLUMN federation_secret TEXT");
    // The game's tables: typed columns, one SQL table each. A column added to the schema later is
    // added to an existing database on open.
    for (const auto& t : schema.tables()) {
        // Each game table starts with the same four columns: rid, inDate as its unique row id,
        // owner and updatedAt. The schema's own columns follow as BIGINT or TEXT, none of them
        // nullable.
        std::string ddl = "CREATE TABLE IF NOT EXISTS " + sql::ident(t.sqlName()) + "(rid " +
                          db.idColumn(false) +
                          ", inDate TEXT UNIQUE NOT NULL, owner TEXT NOT NULL, updatedAt TEXT NOT NULL";
        for (const auto& c : t.columns)
            ddl += ", " + sql::ident(c.name) + (c.number ? " BIGINT NOT NULL" : " TEXT NOT NULL");
        ddl += ")";
        db.exec(ddl);
        db.exec("CREATE INDEX IF NOT EXISTS " + sql::ident(t.sqlName() + "_owner") + " ON " +
                sql::ident(t.sqlName()) + "(owner)");
        // Read after the CREATE above, so for a table just made every column is present and
        // nothing is added. On an older table the missing columns are added with the schema's
        // initial value as default, which rows already there need because the columns are NOT
        // NULL.
        const std::vector<std::string> have = db.columnsOf(t.sqlName());
        for (const auto& c : t.columns) {
            if (std::find(have.begin(), have.end(), c.name) != have.end()) continue;
            std::string def = c.number
                                  ? std::to_string(std::get<std::int64_t>(c.initial))
                                  : "'" + std::get<std::string>(c.initial) + "'"; // schema constants only
            db.exec("ALTER TABLE " + sql::ident(t.sqlName()) + " ADD COLUMN " + sql::ident(c.name) +
                    (c.number ? " BIGINT NOT NULL DEFAULT " : " TEXT NOT NULL DEFAULT ") + def);
        }
    }
    // One row per player, kept by the database itself whoever inserts it.
    for (const auto& t : schema.tables())
        if (t.onePerOwner)
            db.exec("CREATE UNIQUE INDEX IF NOT EXISTS " + sql::ident(t.sqlName() + "_one") + " ON " +
                    sql::ident(t.sqlName()) + "(owner)");
    createRankIndex();
    upgradeCouponCodes();
    // Chat presence does not outlive the server that held it; members of other servers sharing the
    // database stay. Members without a server were left by a store from before servers had names.
    // Nor do codes outlive their time.
    db.prepare("DELETE FROM chat_members WHERE server=? OR server=''").bind(1, opt.serverName).run();
    // Needs reset_codes in its current form, so it comes after the upgrade steps above.
    pruneResetCodes();
    createPurchaseTables();
    createServerOpTables();
    moveTicketAnswers();
    createMatchRecordTables();
    createShopTables();
}

// The chart file is read first because it names the operator account, which owns the chart and
// coupon rows inserted below. Everything then goes into one transaction under the "schema" lock,
// so a bad seed file found halfway leaves no partly replaced data.
void SqliteService::Impl::seed() {
    const Json chartNum = readJsonFile(opt.seedDir / "chart_num.json");
    chartNumRowId = chartNum.at("rowId").get<std::string>();
    operatorGamerId = chartNum.at("ownerGamerId").get<std::string>();
    sql::Transaction tx(db);
    db.lockName("schema");
    auto op = db.prepare("SELECT 1 FROM accounts WHERE gamer_id=?");
    op.bind(1, operatorGamerId);
    // The operator account is inserted once and left alone at later starts, so a nickname changed
    // in the seed file does not reach an existing database. It gets neither a custom id nor a
    // password hash.
    if (!op.step()) {
        db.prepare("INSERT INTO accounts(gamer_id, nickname, created) VALUES(?, ?, ?)")
            .bind(1, operatorGamerId)
            .bind(2, chartNum.value("ownerNickname", std::string("operator")))
            .bind(3, iso(nowMs()))
            .run();
    }
    seedCharts(chartNum);
    seedCoupons();
    seedChat();
    tx.commit();
}

// Replaces the rows of each chart and draw that chart_num.json names, then stores which id belongs
// to which column in a single row of the kChartNum table. Charts and draws whose ids the file does
// not name keep their rows.
void SqliteService::Impl::seedCharts(const Json& chartNum) {
    Json ids = Json::object();
    for (const char* group : {"charts", "draws"}) {
        for (const auto& [column, entry] : chartNum.at(group).items()) {
            const std::string id = entry.at("id").get<std::string>();
            const fs::path file = opt.seedDir / entry.at("file").get<std::string>();
            // Charts and draws share this one map, so a column name must not appear in both
            // groups: the draw, read second, would replace the chart's id.
            ids[column] = id;
            const bool isChart = std::string_view(group) == "charts";
            db.prepare(isChart ? "DELETE FROM charts WHERE chart_id=?" : "DELETE FROM draws WHERE draw_id=?")
                .bind(1, id)
                .run();
            if (isChart) {
                const Json rows = readChartCsv(file);
                // idx counts from 0 in file order. Together with the chart id it is the primary
                // key, so the old rows have to be deleted before these go in.
                std::int64_t i = 0;
                for (const auto& row : rows)
                    db.prepare("INSERT INTO charts(chart_id, idx, row_json) VALUES(?, ?, ?)")
                        .bind(1, id)
                        .bind(2, i++)
                        .bind(3, row.dump())
                        .run();
            } else {
                const Json doc = readJsonFile(file);
                std::int64_t i = 0;
                for (const auto& row : doc.at("rows")) {
                    if (!row.is_object())
                        throw std::runtime_error("backend seed: " + file.string() +
                                                 ": a row is not an object");
                    // Weights add up in 64 bits: each stays far below a sum that could overflow.
                    const std::int64_t w =
                        seedInt(row, "weight", file, 1, std::numeric_limits<std::int32_t>::max());
                    db.prepare("INSERT INTO draws(draw_id, idx, weight, row_json) VALUES(?, ?, ?, ?)")
                        .bind(1, id)
                        .bind(2, i++)
                        .bind(3, w)
                        .bind(4, typedRow(row, {"weight"}).dump())
                        .run();
                }
            }
        }
    }
    const TableDef& t = *schema.table(kChartNum);
    Json cols = Json::array();
    for (const auto& c : t.columns) {
        // Each column of the table needs an entry in the file, or start-up stops with the column
        // named. An entry that matches no column is not copied into the row.
        if (!ids.contains(c.name)) throw std::runtime_error("backend seed: chart_num.json lacks " + c.name);
        cols.push_back({{"column", c.name}, {"value", ids[c.name]}});
    }
    // The row has a fixed id from the seed file, so a later start finds it and updates it in
    // place, column by column, instead of adding a second one.
    auto exists = db.prepare("SELECT 1 FROM " + sql::ident(t.sqlName()) + " WHERE inDate=?");
    exists.bind(1, chartNumRowId);
    if (exists.step()) {
        for (const auto& c : cols)
            db.prepare("UPDATE " + sql::ident(t.sqlName()) + " SET " +
                       sql::ident(c["column"].get<std::string>()) + "=? WHERE inDate=?")
                .bind(1, c["value"].get<std::string>())
                .bind(2, chartNumRowId)
                .run();
    } else {
        insertWithOwner(t, operatorGamerId, cols, chartNumRowId);
    }
}

// Brings the codes and use rules in line with coupons.json. Redemptions are not touched, so a
// player's use of a coupon stays on record through a restart. Coupon rows that the file no longer
// names also stay, but without their hashes.
void SqliteService::Impl::seedCoupons() {
    const Json doc = readJsonFile(opt.seedDir / "coupons.json");
    // The data is the whole list of codes: one it no longer names (replaced, withdrawn) must stop
    // working on a database seeded before.
    db.exec("DELETE FROM coupon_hashes");
    for (const auto& c : doc.at("coupons")) {
        const auto expiry = eng::parseDateTime(c.at("expires").get<std::string>());
        if (!expiry) throw std::runtime_error("backend seed: coupon expiry is not a UTC date-time");
        // The parsed time counts seconds, while the store keeps milliseconds as nowMs gives them:
        // one minute past the epoch is 60, stored as 60000.
        const std::int64_t expires = static_cast<std::int64_t>(expiry->time_since_epoch().count()) * 1000;
        const std::string uses = c.at("uses").get<std::string>();
        if (uses != "perPlayer" && uses != "once")
            throw std::runtime_error("backend seed: coupon use rule " + uses);
        db.prepare("INSERT INTO coupons(uuid, expires, uses) VALUES(?, ?, ?) "
                   "ON CONFLICT(uuid) DO UPDATE SET expires=excluded.expires, uses=excluded.uses")
            .bind(1, c.at("uuid").get<std::string>())
            .bind(2, expires)
            .bind(3, uses)
            .run();
        // The installed data holds no code, only each code's hash: what a player types is checked here.
        if (c.contains("codes"))
            throw std::runtime_error("backend seed: coupon " + c.at("uuid").get<std::string>() +
                                     " gives its codes in clear; give their hashes (\"codeHashes\")");
        // Hashes are compared as texts, so they must have one spelling: 64 lower-case hex digits.
        // An upper-case hash would be stored and then match no code, hence the error at start. If
        // two coupons list the same hash, the later one in the file gets it.
        for (const auto& hash : c.at("codeHashes")) {
            const std::string h = hash.get<std::string>();
            if (h.size() != 64 || h.find_first_not_of("0123456789abcdef") != std::string::npos)
                throw std::runtime_error("backend seed: a coupon code hash is not 64 lower-case hex digits");
            db.prepare("INSERT INTO coupon_hashes(hash, uuid) VALUES(?, ?) ON CONFLICT(hash) DO UPDATE SET "
                       "uuid=excluded.uuid")
                .bind(1, h)
                .bind(2, c.at("uuid").get<std::string>())
                .run();
        }
    }
    const TableDef& t = *schema.table(kCouponNum);
    // This table is emptied and filled again at each start. Unlike the chart row, these rows are
    // inserted without a fixed id, so nothing should hold on to their ids across a restart.
    db.exec("DELETE FROM " + sql::ident(t.sqlName()));
    for (const auto& row : doc.at("couponNum")) {
        Json cols = Json::array();
        for (const auto& [k, v] : row.items())
            cols.push_back({{"column", k}, {"value", v}});
        insertWithOwner(t, operatorGamerId, cols);
    }
}

// The chat settings are kept in memory and take their defaults when a key is absent, while the
// channels are written to the database. Each whole-number setting has a range, and a value outside
// it stops start-up.
void SqliteService::Impl::seedChat() {
    const fs::path file = opt.seedDir / "chat.json";
    const Json doc = readJsonFile(file);
    chat.host = doc.value("host", std::string("embedded"));
    chat.port = static_cast<int>(seedInt(doc, "port", file, 0, 65535, 0));
    chat.repeatLimit = static_cast<int>(seedInt(doc, "repeatLimit", file, 1, 1000, 3));
    constexpr std::int64_t kDay = 24 * 3600;
    // Checked in seconds, then turned into milliseconds: the default of 10 becomes 10000. With at
    // most a day allowed, the product stays at 86400000 or less.
    chat.repeatWindowMs = seedInt(doc, "repeatWindowSeconds", file, 1, kDay, 10) * 1000;
    chat.muteMs = seedInt(doc, "muteSeconds", file, 0, kDay, 30) * 1000;
    chat.filterWords = doc.value("filterWords", std::vector<std::string>{});
    chat.rateLimit = opt.chatLinesPerWindow;
    int ord = 0;
    for (const auto& ch : doc.at("channels")) {
        const std::string alias = ch.at("alias").get<std::string>();
        // The uuid comes from the place in the list, counted from 1, while ord counts from 0.
        // Moving channels around in the file therefore gives an existing uuid another alias and
        // size, so new channels belong at the end.
        const std::string uuid = "channel-" + std::to_string(ord + 1);
        db.prepare("INSERT INTO chat_channels(uuid, alias, max_users, ord) VALUES(?, ?, ?, ?) ON "
                   "CONFLICT(uuid) DO UPDATE "
                   "SET alias=excluded.alias, max_users=excluded.max_users, ord=excluded.ord")
            .bind(1, uuid)
            .bind(2, alias)
            .bind(3, seedInt(ch, "maxUserCount", file, 1, 100000))
            .bind(4, std::int64_t{ord})
            .run();
        ++ord;
    }
}

// ---------------------------------------------------------------------------------------------
// crypto

std::string SqliteService::Impl::randomToken() {
    return netbase::randomHex(32);
}

// Unkeyed and without salt, so the same token gives the same hash and a session can be found by an
// equality test. The sessions table holds this hash and not the token itself. The 32 hash bytes
// become 64 hex digits, and the buffer has one more place for the closing zero.
std::string SqliteService::Impl::hashToken(std::string_view token) {
    unsigned char h[crypto_generichash_BYTES];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof h * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

// Runs inside a hash slot, because each hash takes pwhashMem bytes of memory and many at once
// could exhaust it. The resulting string carries its own salt and limits, so changing the options
// affects new hashes and old ones can still be checked.
std::string SqliteService::Impl::hashPassword(const std::string& pw) {
    return inHashSlot([&] {
        char out[crypto_pwhash_STRBYTES];
        // libsodium reports a failure here mainly when it cannot get the memory. Overloaded makes
        // call answer 503, so the player is told to try again and is not taken for having given a
        // wrong password.
        if (crypto_pwhash_str(out, pw.data(), pw.size(), opt.pwhashOps, opt.pwhashMem) != 0)
            throw Overloaded("password hashing ran out of memory");
        return std::string(out);
    });
}

bool SqliteService::Impl::verifyPassword(const std::string& hash, const std::string& pw) {
    // An account without a password (a federation one) is checked against the dummy hash: every
    // login costs the same whatever the ID.
    const std::string& against = hash.empty() ? dummyHash : hash;
    const bool match = inHashSlot([&] {
        ++verifications;
        return crypto_pwhash_str_verify(against.c_str(), pw.data(), pw.size()) == 0;
    });
    // A match against the dummy hash must not sign anyone in, so an account without a password
    // fails here whatever the check said.
    return match && !hash.empty();
}

// ---------------------------------------------------------------------------------------------
// dispatch

Caller SqliteService::Impl::authenticate(const std::string& session) {
    // An empty token is answered without a trip to the store. Only the token's hash is passed on.
    if (session.empty()) refuse("401", "not signed in", "UndefinedUnauthorizedException");
    return authenticateHash(hashToken(session));
}

// Asks the store each time and remembers the caller for knownSession. sessionCaller throws for a
// session that is unknown, blocked, replaced or expired, so the lines below are reached, and the
// caller remembered, only when the session was accepted.
Caller SqliteService::Impl::authenticateHash(const std::string& hash) {
    auto st = db.prepare(authSql);
    st.bind(1, hash);
    Caller c = sessionCaller(hash, st.step() ? &st : nullptr, 0);
    std::lock_guard lock(memo);
    // When the map is full it is emptied rather than trimmed. Losing an entry costs little: the
    // next settlement of that session goes through the ordinary check.
    if (knownSessions.size() >= kKnownSessions) knownSessions.clear();
    knownSessions.insert_or_assign(hash, c);
    return c;
}

// The answer may be out of date, since the player can have been blocked or signed in elsewhere
// after it was stored. Whoever uses it must still check the session against the store, as the
// settlement path in dispatch does.
std::optional<Caller> SqliteService::Impl::knownSession(const std::string& hash) {
    std::lock_guard lock(memo);
    const auto it = knownSessions.find(hash);
    return it == knownSessions.end() ? std::nullopt : std::optional<Caller>(it->second);
}

// Yields the select list, joins and condition without the word SELECT. The first five columns are
// a contract with sessionCaller, which reads them by position; extra ones in more come after them.
// mark is what the session hash is compared with, "?" for authSql. The LEFT JOIN keeps a session
// whose refresh token row is gone, with a null in its place.
std::string SqliteService::Impl::sessionColumns(const std::string& mark, const std::string& more) const {
    return "s.gamer_id, a.nickname, " + db.asText("a.blocked") + ", " + db.asText("r.revoked") + ", " +
           db.asText("s.created") + more +
           " FROM sessions s JOIN accounts a ON a.gamer_id=s.gamer_id LEFT JOIN refresh_tokens r ON "
           "r.hash=s.refresh_hash WHERE s.hash=" +
           mark;
}

// Judges one row selected by sessionColumns, whose first column is at position first; a null st
// means that no session was found. The order decides which answer a player gets: a blocked one
// hears 403 even if the session has also expired.
Caller SqliteService::Impl::sessionCaller(const std::string& hash, sql::Stmt* st, int first) {
    if (!st) refuse("401", "unknown session", "UndefinedUnauthorizedException");
    Caller c{st->text(first), st->isNull(first + 1) ? std::string{} : st->text(first + 1), hash};
    if (st->integer(first + 2) != 0) refuse("403", "blocked player", "BadPlayer");
    // A refresh token row that no longer exists counts the same as a revoked one: the session ends
    // with it.
    if (st->isNull(first + 3) || st->integer(first + 3) != 0)
        refuse("401", "signed in on another device", "BadUnauthorizedException");
    // The session ends at exactly kSessionMs after it was created. Using it does not extend it, as
    // created is not changed here.
    if (st->integer(first + 4) + kSessionMs <= nowMs())
        refuse("401", "session expired", "UndefinedUnauthorizedException");
    return c;
}

namespace {

bool isCredentialCall(const std::string& o) {
    for (const char* c : {op::kCustomSignUp, op::kCustomLogin, op::kFederationAuthorize, op::kFindCustomId,
                          op::kResetPassword, op::kConfirmPasswordReset, op::kChangePassword})
        if (o == c) return true;
    return false;
}

} // namespace

// Counts credential calls in a sliding window, per connection and per address, in this process's
// memory. Calls without a peer address are not counted or limited. It runs before dispatch picks a
// handler, so a refused call does no hashing.
void SqliteService::Impl::limitCredentialCalls(const Request& r) {
    if (r.peerAddress.empty() || !isCredentialCall(r.op)) return;
    std::lock_guard lock(memo);
    const std::int64_t now = nowMs();
    const std::int64_t window = opt.credentialWindow.count();
    // Drops the calls that have left the window and returns how many remain. Times are added at
    // the back, so the oldest is in front and the loop can stop at the first that still counts.
    // With a window of 60000 and now at 100000, times up to 40000 go.
    auto recent = [&](std::deque<std::int64_t>& hits) {
        while (!hits.empty() && hits.front() <= now - window)
            hits.pop_front();
        return hits.size();
    };
    // Forget connections and addresses that have been quiet for a window.
    if (now - lastHitPrune > window || credentialHits.size() > 100000) {
        lastHitPrune = now;
        for (auto it = credentialHits.begin(); it != credentialHits.end();)
            it = recent(it->second) == 0 ? credentialHits.erase(it) : std::next(it);
    }
    // The prefixes keep the two kinds of key apart in one map. The pruning above must stay ahead
    // of these lines: it erases empty lists, and a reference to one would then dangle.
    auto& byConnection = credentialHits["c:" + std::to_string(r.connection)];
    auto& byAddress = credentialHits["a:" + r.peerAddress];
    const int perConnection = opt.credentialCallsPerConnection, perAddress = opt.credentialCallsPerAddress;
    // Over a limit: the call is answered before any hashing, with the time until the oldest call
    // counted leaves the window.
    auto over = [&](std::deque<std::int64_t>& hits, int limit) {
        // A limit of 0 or less switches that limit off. A result of true also means the list is
        // not empty, which the read of front() below depends on.
        return limit > 0 && recent(hits) >= static_cast<std::size_t>(limit);
    };
    const bool overConnection = over(byConnection, perConnection);
    if (overConnection || over(byAddress, perAddress)) {
        // The wait lasts until the oldest counted call leaves the window: with a window of 60000,
        // that call at 70000 and now at 100000, it is 30000 ms. If both limits are reached, the
        // connection's time is given.
        const std::int64_t oldest = (overConnection ? byConnection : byAddress).front();
        throw Refusal{Reply::tooMany("too many requests: sign-ups, logins and recovery are limited",
                                     std::chrono::milliseconds(oldest + window - now))};
    }
    // Only calls let through are counted, so trying again while refused does not make the wait
    // longer.
    byConnection.push_back(now);
    byAddress.push_back(now);
}

Reply SqliteService::Impl::dispatch(const Request& r) {
    // Arguments that are not an object, such as null or a list, count as an empty object, so
    // handlers can look up keys without checking the kind first. The reference keeps the temporary
    // alive until the method returns.
    const Json& a = r.args.is_object() ? r.args : Json::object();
    const std::string& o = r.op;
    limitCredentialCalls(r);
    // Calls made before sign-in.
    if (o == op::kConfig) return config();
    if (o == op::kServerStatus) {
        // setServerStatus may change the text from another thread, so it is copied into the reply
        // under the same lock.
        std::lock_guard lock(memo);
        return Reply::okWith({{"serverStatus", opt.serverStatus}});
    }
    if (o == op::kLatestVersion)
        return Reply::okWith({{"version", opt.latestVersion}, {"type", opt.versionType}});
    if (o == op::kFederationMember) return federationMember(a, !r.peerAddress.empty());
    if (o == op::kFederationAuthorize) return federationAuthorize(a, !r.peerAddress.empty());
    if (o == op::kTokenLogin) return tokenLogin(a);
    if (o == op::kCustomSignUp) return customSignUp(a);
    if (o == op::kCustomLogin) return customLogin(a, r.peerAddress);
    if (o == op::kFindCustomId) return findCustomId(a);
    if (o == op::kResetPassword) return resetPassword(a);
    if (o == op::kConfirmPasswordReset) return confirmPasswordReset(a);
    if (o == op::kMatchRecord) return matchRecord(a);

    // Signs the caller in within its one statement.
    if (o == op::kTransactionRead) return transactionRead(r.session, a);
    // A settlement of a session met before checks it in the round trip of its first locks, where
    // statements go out together (one round trip less on a database server).
    if (o == op::kSettleMatch && db.sendsTogether() && !r.session.empty())
        if (const std::optional<Caller> known = knownSession(hashToken(r.session))) {
            // The remembered caller is tried first, and the true tells settleMatch to check the
            // session itself. If that check finds it out of date, StaleCaller brings control back
            // here, and the call goes on to the ordinary authentication and the plain settlement
            // further down.
            try {
                return settleMatch(*known, a, true);
            } catch (const StaleCaller&) {
                // Rolled back: settled below as the caller the store knows now.
            }
        }
    // Everything below needs a signed-in player. An operation that does not exist is therefore
    // answered with 401 without a valid session, and with 404 only after sign-in. An operation
    // meant for players not yet signed in has to be placed above this line.
    const Caller c = authenticate(r.session);
    if (o == op::kServerTime) return serverTime();
    if (o == op::kChatStatus) return chatStatus();
    if (o == op::kUpdateEmail) return updateEmail(c, a);
    if (o == op::kCheckNickname) return checkNickname(c, a, false);
    if (o == op::kCreateNickname) return checkNickname(c, a, true);
    if (o == op::kUserInfo) return userInfo(c);
    if (o == op::kChangePassword) return changePassword(c, a);
    if (o == op::kLogout) return logout(c);
    if (o == op::kGamerIdByNickname) return gamerIdByNickname(a);
    if (o == op::kReadOwnRows) return readOwnRows(c, a);
    if (o == op::kReadPublicRows) return readPublicRows(a);
    if (o == op::kReadPublicTable) return readPublicTable(a);
    if (o == op::kInsertRow) return insertRow(c, a);
    if (o == op::kUpdateRow) return updateRow(c, a);
    if (o == op::kUpdateRowWhere) return updateRowWhere(c, a);
    if (o == op::kClaimColumn) return claimColumn(c, a);
    if (o == op::kTransactionWrite) return transactionWrite(c, a);
    if (o == op::kChart) return chart(a);
    if (o == op::kDraw) return draw(a);
    if (o == op::kCouponList) return couponList();
    if (o == op::kRedeemCoupon) return guessingCoupons(c, r.peerAddress, [&] { return redeemCoupon(c, a); });
    if (o == op::kOpenTickets) return openTickets(c, a);
    if (o == op::kRedeemCouponGrant)
        return guessingCoupons(c, r.peerAddress, [&] { return redeemCouponGrant(c, a); });
    if (o == op::kGrantStorePurchase) return grantStorePurchase(c, a);
    if (o == op::kPendingStorePurchases) return pendingStorePurchases(c);
    if (o == op::kRankTables) return rankTables();
    if (o == op::kRankUpdate) return rankUpdate(c, a);
    if (o == op::kRankTop) return rankTop(a);
    if (o == op::kRankOwn) return rankOwn(c, a);
    if (o == op::kChatChannels) return chatChannels(a);
    if (o == op::kChatJoin) return chatJoin(c, a, r.connection);
    if (o == op::kChatLeave) return chatLeave(c, a, r.connection);
    if (o == op::kChatSend) return chatSend(c, a);
    if (o == op::kChatWhisper) return chatWhisper(c, a);
    if (o == op::kChatPoll) return chatPoll(c, a);
    if (o == op::kChatUserExists) return chatUserExists(a);
    if (o == op::kChatBlock) return chatBlock(c, a);
    if (o == op::kChatUnblock) return chatUnblock(c, a);
    if (o == op::kChatBlocked) return chatBlocked(c);
    if (o == op::kRelayTicket) return relayTicket(c);
    if (o == op::kSettleMatch) return settleMatch(c, a);
    if (o == op::kLevelUp) return levelUp(c, a);
    if (o == op::kCastleUpgrade) return castleUpgrade(c, a);
    if (o == op::kBuyProduct) return buyProduct(c, a);
    if (o == op::kReviewReward) return reviewReward(c, a);
    if (o == op::kOpenSlot) return openSlot(c, a);
    if (o == op::kBuyOffer) return buyOffer(c, a);
    if (o == op::kShopOffers) return shopOffers(c);
    if (o == op::kFoundIsland) return foundIsland(c, a);
    if (o == op::kCollectIsland) return collectIsland(c, a);
    refuse("404", "unknown operation");
}

// All start-up work happens in here: when the constructor returns, the tables are built and
// seeded. A failure leaves as an exception, so no half-started service exists.
SqliteService::SqliteService(SqliteOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here and not in the class, because destroying the unique_ptr needs the complete Impl
// type.
SqliteService::~SqliteService() = default;

// Looks at nothing but the operation name, so it can be asked before the call without a connection
// or a lock.
bool SqliteService::slow(const Request& request) const {
    return request.op == op::kCustomSignUp || request.op == op::kCustomLogin ||
           request.op == op::kConfirmPasswordReset || request.op == op::kChangePassword;
}

namespace {

// Translates the kind of store error into a reply. The store's own message is left out of the
// answer; the callers write it to the log first.
Reply storeFault(const sql::Error& e) {
    switch (e.fault) {
    case sql::Fault::Busy:
        return Reply::fail("503", "server busy: try again shortly", "ServerBusyException");
    case sql::Fault::Full:
        return Reply::fail("507", "the server's storage is full", "InsufficientStorageException");
    case sql::Fault::TooBig:
        return Reply::fail("413", "request too large for the store");
    case sql::Fault::Constraint:
        return Reply::fail("409", "conflicts with stored data", "ConflictException");
    case sql::Fault::Damaged:
        return Reply::fail("500", "the server's store is damaged", "StoreDamagedException");
    case sql::Fault::Io:
        return Reply::fail("500", "the server cannot read or write its store", "StoreUnavailableException");
    case sql::Fault::Other:
        // Leaves the switch for the general answer below, which also covers a value outside the
        // listed kinds.
        break;
    }
    return Reply::fail("500", "server error in the store", "StoreException");
}

} // namespace

// Every failure becomes an answer that says what kind it was; nothing escapes to the caller (the
// game calls this in its own process). Faults of the server, not of the request, are logged.
Reply SqliteService::call(const Request& request) {
    try {
        // Both are declared outside the inner block because they must outlive the Scope, whose end
        // gives the connection back.
        Reply r;
        std::function<Json()> finish;
        {
            Impl::Scope scope(*impl_);
            r = impl_->dispatch(request);
            // Moved out while the scope still exists. Whatever the function needs has to be held
            // by it already, as it runs with no connection; a handler must not leave a database
            // read for this stage.
            finish = std::move(scope.finishReply);
        }
        if (finish) {
            // The reply's data is copied out: it is made into the reply with the call's connection
            // back in the pool.
            if (impl_->opt.replyBuilding) impl_->opt.replyBuilding();
            // Replaces the reply's JSON with the finished one. This is still inside the try, so a
            // failure while building it becomes an answer like any other.
            r.json = finish();
        }
        return r;
    } catch (const Refusal& r) {
        return r.reply;
    } catch (const sql::Error& e) {
        impl_->log(std::string("store error in ") + request.op + ": " + e.what());
        return storeFault(e);
    } catch (const Json::type_error&) {
        // type_error and out_of_range derive from Json::exception, so their handlers have to stand
        // before the general one to be reached. Likewise the handler for std::exception must
        // follow all the more specific ones.
        return Reply::fail("400", "bad parameter: a value of the wrong type");
    } catch (const Json::out_of_range&) {
        return Reply::fail("400", "bad parameter: a value is missing");
    } catch (const Json::exception&) {
        return Reply::fail("400", "bad parameter");
    } catch (const Overloaded& e) {
        impl_->log(std::string("overloaded in ") + request.op + ": " + e.what());
        return Reply::fail("503", "server busy: try again shortly", "ServerBusyException");
    } catch (const std::bad_alloc&) {
        impl_->log(std::string("out of memory in ") + request.op);
        return Reply::fail("503", "server busy: try again shortly", "ServerBusyException");
    } catch (const std::exception& e) {
        impl_->log(std::string("fault in ") + request.op + ": " + e.what());
        return Reply::fail("500", "server error", "ServerErrorException");
    } catch (...) {
        impl_->log(std::string("unknown fault in ") + request.op);
        return Reply::fail("500", "server error", "ServerErrorException");
    }
}

// Counts each run of the password check, including those against the dummy hash. Making a new hash
// does not add to it.
std::uint64_t SqliteService::passwordVerifications() const {
    return impl_->verifications.load();
}

// The path is empty when the store is PostgreSQL.
fs::path SqliteService::databasePath() const {
    return impl_->dbFile;
}

// Lists the mail still queued, oldest id first, whether it is due or not. Mail that was sent is
// missing here, because deliverMail deletes it. Opens its own scope, as it runs outside call.
Json SqliteService::outbox() const {
    Impl::Scope scope(*impl_);
    Json out = Json::array();
    auto st = impl_->db.prepare("SELECT to_addr, subject, body, created, attempts FROM outbox ORDER BY id");
    while (st.step())
        out.push_back({{"to", st.text(0)},
                       {"subject", st.text(1)},
                       {"body", st.text(2)},
                       {"created", st.text(3)},
                       {"attempts", st.integer(4)}});
    return out;
}

// Works in steps so that no connection is held while mail goes out: claim a batch in one scope,
// send each mail with none open, then record its result in a new scope. Returns how many mails
// were sent and removed from the queue; store errors are logged and do not reach the caller.
int SqliteService::deliverMail(const MailTransport& send) {
    Impl& m = *impl_;
    std::vector<OutgoingMail> due;
    try {
        Impl::Scope scope(m);
        const std::int64_t now = m.nowMs();
        auto st =
            m.db.prepare("SELECT id, to_addr, subject, body, attempts FROM outbox WHERE next_try<=? ORDER "
                         "BY id LIMIT ?");
        st.bind(1, now).bind(2, std::int64_t{kMailBatch});
        while (st.step())
            due.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.integer(4)});
        // Ends the read before the updates below change the same table on this connection.
        st.reset();
        // Claimed for a while, so that another server sharing the store does not send it too.
        for (auto it = due.begin(); it != due.end();) {
            // Two servers may have read the same mail, but the condition lets one update through:
            // it moves next_try past now, the other then changes no row and drops the mail from
            // its batch. If the server stops before sending, the claim runs out after kMailClaimMs
            // and the mail is due again.
            auto claim = m.db.prepare("UPDATE outbox SET next_try=? WHERE id=? AND next_try<=?");
            claim.bind(1, now + kMailClaimMs).bind(2, it->id).bind(3, now).run();
            it = m.db.changes() == 1 ? std::next(it) : due.erase(it);
        }
    } catch (const sql::Error& e) {
        m.log(std::string("mail: cannot read the outbox: ") + e.what());
        return 0;
    }
    int sent = 0;
    for (const auto& mail : due) {
        std::string error;
        const bool ok = send(mail, error);
        try {
            Impl::Scope scope(m);
            if (ok) {
                // The row goes only after the transport reported success. If the delete itself
                // fails, the mail stays queued and is sent again once its claim has run out, so
                // delivery is at least once.
                m.db.prepare("DELETE FROM outbox WHERE id=?").bind(1, mail.id).run();
                m.log("mail sent to " + maskedAddress(mail.to) + ": " + mail.subject);
                ++sent;
                continue;
            }
            // The wait doubles with each failure until it reaches kMailMaxRetryMs: the first
            // failure waits kMailFirstRetryMs, the fourth, with attempts at 3, eight times as long
            // before the cap. Holding the shift at 20 keeps the product from overflowing when a
            // mail has failed many times.
            const std::int64_t wait =
                std::min(kMailFirstRetryMs << std::min<std::int64_t>(mail.attempts, 20), kMailMaxRetryMs);
            m.db.prepare("UPDATE outbox SET attempts=attempts+1, next_try=? WHERE id=?")
                .bind(1, m.nowMs() + wait)
                .bind(2, mail.id)
                .run();
            m.log("mail to " + maskedAddress(mail.to) + " not sent (try " +
                  std::to_string(mail.attempts + 1) + "), it stays queued and is tried again in " +
                  std::to_string(wait / 1000) + " s: " + error);
        } catch (const sql::Error& e) {
            m.log(std::string("mail: cannot update the outbox: ") + e.what());
        }
    }
    return sent;
}

// Adds the table's entry or changes the one it has. The name is stored as given, without a check
// that the schema knows it.
void SqliteService::setTableActive(const std::string& table, bool active) {
    Impl::Scope scope(*impl_);
    impl_->db
        .prepare("INSERT INTO table_state(name, active) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET "
                 "active=excluded.active")
        .bind(1, table)
        .bind(2, std::int64_t{active ? 1 : 0})
        .run();
}

// The session check reads this column, so a blocked player's next authenticated call gets 403
// without the session being deleted. A nickname that nobody has changes nothing.
void SqliteService::setPlayerBlocked(const std::string& nickname, bool blocked) {
    Impl::Scope scope(*impl_);
    impl_->db.prepare("UPDATE accounts SET blocked=? WHERE nickname=?")
        .bind(1, std::int64_t{blocked ? 1 : 0})
        .bind(2, nickname)
        .run();
}

// Sets one column in every row the player owns in the table. False means that nothing was changed:
// the table or column is unknown, the value is of the wrong kind or out of range, or the player
// has no row there.
bool SqliteService::Impl::adjustColumn(const std::string& gamerId, const std::string& table,
                                       const std::string& column, const Value& v) {
    Impl& impl = *this;
    const TableDef* t = impl.schema.table(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    // c is also null when the table is unknown, so this one test covers both. A number column
    // takes only an integer and a text column only a text.
    if (!c || c->number != std::holds_alternative<std::int64_t>(v)) return false;
    // Numbers are stored in 64 bits but held to the 32-bit range here, and a holding column may
    // not go below zero: -1 is refused for a holding and accepted for another number column, while
    // 2147483648 is refused for both.
    if (const auto* n = std::get_if<std::int64_t>(&v);
        n && (*n < (c->holding ? 0 : std::numeric_limits<std::int32_t>::min()) ||
              *n > std::numeric_limits<std::int32_t>::max()))
        return false;
    impl.db
        .prepare("UPDATE " + sql::ident(t->sqlName()) + " SET " + sql::ident(c->name) +
                 "=?, updatedAt=? WHERE owner=?")
        .bind(1, v)
        .bind(2, impl.iso(impl.nowMs()))
        .bind(3, gamerId)
        .run();
    const bool done = impl.db.changes() > 0;
    if (done) impl.log("operator set " + table + "." + column + " of " + gamerId);
    return done;
}

bool SqliteService::adjustHolding(const std::string& gamerId, const std::string& table,
                                  const std::string& column, std::int64_t value) {
    // Opens the scope that adjustColumn needs, since that method uses the store without taking a
    // connection itself.
    Impl::Scope scope(*impl_);
    return impl_->adjustColumn(gamerId, table, column, Value{value});
}

bool SqliteService::adjustHolding(const std::string& gamerId, const std::string& table,
                                  const std::string& column, const std::string& text) {
    Impl::Scope scope(*impl_);
    return impl_->adjustColumn(gamerId, table, column, Value{text});
}

// Applies all updates in one transaction: if one row is missing or one update is refused, none of
// them is kept. Each goes through the same applyUpdate with the row's owner as the caller, whoever
// that is, so a batch may touch rows of several players.
Reply SqliteService::operatorWrite(const Json& args) {
    Impl& impl = *impl_;
    try {
        Impl::Scope scope(impl);
        const Json& updates = args.at("updates");
        sql::Transaction tx(impl.db);
        for (const Json& u : updates) {
            const TableDef& t = impl.tableOf(u);
            const std::string rowId = argText(u, "inDate");
            auto st = impl.db.prepare("SELECT owner FROM " + sql::ident(t.sqlName()) + " WHERE inDate=?");
            st.bind(1, rowId);
            if (!st.step()) refuse("404", "row not found");
            // Only the owner's gamer id is filled in. Nickname and session hash stay empty,
            // because no session stands behind this write.
            const Caller owner{st.text(0), {}, {}};
            st.reset();
            // Without "ops" the update has an empty list of operations, and without "if" it gets a
            // null condition.
            impl.applyUpdate(owner, t, rowId, u.contains("ops") ? u["ops"] : Json::array(),
                             u.contains("if") ? &u["if"] : nullptr);
        }
        tx.commit();
        impl.log("operator wrote " + std::to_string(updates.size()) + " rows");
        return Reply::okWith(Json::object());
    } catch (const Refusal& r) {
        return r.reply;
    } catch (const sql::Error& e) {
        impl.log(std::string("store error in an operator's write: ") + e.what());
        return storeFault(e);
    } catch (const Json::exception&) {
        return Reply::fail("400", "bad parameter");
    }
}

void SqliteService::setServerStatus(std::string status) {
    // The same lock dispatch takes when it reads the status. The change lives in memory only, so a
    // restart goes back to the status given in the options, and other servers on the same database
    // do not see it.
    std::lock_guard lock(impl_->memo);
    impl_->opt.serverStatus = std::move(status);
}

} // namespace backend
