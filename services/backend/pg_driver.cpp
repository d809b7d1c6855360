#include "services/backend/pg_driver.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace backend::sql {

namespace {

using Result = PgDb::Result;

Fault faultOf(std::string_view state) {
    if (state.size() != 5) return Fault::Io; // no answer from the server at all
    const std::string_view cls = state.substr(0, 2);
    if (cls == "23") return Fault::Constraint;
    if (state == "40001" || state == "40P01" || state == "55P03" || state == "57014" || state == "53200" ||
        state == "53300")
        return Fault::Busy;
    if (state == "53100") return Fault::Full;
    if (cls == "54") return Fault::TooBig;
    if (state == "XX001" || state == "XX002") return Fault::Damaged;
    if (cls == "08" || cls == "57" || cls == "58") return Fault::Io;
    return Fault::Other;
}

// Throws unless the result is a success. Only the server's primary message and code are quoted.
Result checked(PGconn* conn, PGresult* raw, const char* what) {
    Result r(raw);
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return r;
    std::string state, message;
    if (r) {
        if (const char* f = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)) state = f;
        if (const char* f = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY)) message = f;
    }
    if (message.empty()) message = PQstatus(conn) == CONNECTION_BAD ? "connection lost" : "no result";
    throw Error(std::string("postgres ") + what + ": " + message + (state.empty() ? "" : " (" + state + ")"),
                faultOf(state));
}

// The rows an INSERT, UPDATE or DELETE changed (0 for any other statement).
std::int64_t changedRows(PGresult* r) {
    std::int64_t n = 0;
    const char* tuples = PQcmdTuples(r);
    std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), n);
    return n;
}

// An update that must change exactly one row, in a form that fails on the server (a division by
// zero) when it changed none or more, so that the pipeline stops there and its COMMIT is not taken.
std::string changingOne(const std::string& update) {
    return "WITH changed AS (" + update +
           " RETURNING 1) SELECT 1 / CAST(COUNT(*) = 1 AS INTEGER) FROM changed";
}

bool failedWith(PGresult* r, const char* state) {
    if (!r || PQresultStatus(r) != PGRES_FATAL_ERROR) return false;
    const char* f = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return f && std::string_view(f) == state;
}
constexpr const char* kDivisionByZero = "22012";

// The results of a pipeline up to its sync, one for each statement sent. Every one is read,
// whatever failed, so the connection is left as it was.
std::vector<Result> resultsToSync(PGconn* c) {
    std::vector<Result> out;
    while (true) {
        PGresult* r = PQgetResult(c);
        if (!r) {
            if (PQstatus(c) != CONNECTION_OK) break;
            continue; // the end of one statement's results
        }
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        out.emplace_back(r);
    }
    return out;
}

class PgCursor : public Cursor {
  public:
    PgCursor(PgDb& db, std::string sqlText) : db_(db), sql_(std::move(sqlText)) {}

    void bind(int i, std::int64_t v) override { slot(i) = std::to_string(v); }
    void bind(int i, std::string_view v) override { slot(i) = std::string(v); }
    void bindNull(int i) override { slot(i).reset(); }
    bool step() override {
        if (!result_) run();
        return ++row_ < PQntuples(result_.get());
    }
    std::int64_t integer(int col) const override {
        const char* p = PQgetvalue(result_.get(), row_, col);
        std::int64_t n = 0;
        const std::size_t len = static_cast<std::size_t>(PQgetlength(result_.get(), row_, col));
        std::from_chars(p, p + len, n); // NULL reads as 0, as SQLite's does
        return n;
    }
    std::string text(int col) const override {
        return std::string(PQgetvalue(result_.get(), row_, col),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, col)));
    }
    bool isNull(int col) const override { return PQgetisnull(result_.get(), row_, col) != 0; }
    void reset() override {
        result_.reset();
        params_.clear();
        row_ = -1;
    }

    // For a batch run by the connection: the statement's text and values, then its result.
    const std::string& sqlText() const { return sql_; }
    std::vector<const char*> values() const {
        std::vector<const char*> out;
        out.reserve(params_.size());
        for (const auto& p : params_)
            out.push_back(p ? p->c_str() : nullptr);
        return out;
    }
    void take(Result r) {
        result_ = std::move(r);
        row_ = -1;
    }

  private:
    std::optional<std::string>& slot(int i) {
        if (static_cast<std::size_t>(i) > params_.size()) params_.resize(static_cast<std::size_t>(i));
        return params_[static_cast<std::size_t>(i) - 1];
    }
    void run() {
        result_ = checked(db_.raw(), db_.runPrepared(sql_, values()), "statement");
        db_.setChanges(changedRows(result_.get()));
        row_ = -1;
    }

    PgDb& db_;
    std::string sql_;
    std::vector<std::optional<std::string>> params_;
    Result result_;
    int row_ = -1;
};

} // namespace

void PgDb::Close::operator()(pg_conn* c) const {
    PQfinish(c);
}

void PgDb::ClearResult::operator()(pg_result* r) const {
    PQclear(r);
}

std::unique_ptr<Connection> openPostgres(const std::string& conninfo, int lockTimeoutMs) {
    return std::make_unique<PgDb>(conninfo, lockTimeoutMs);
}

PgDb::PgDb(const std::string& conninfo, int lockTimeoutMs)
    : conninfo_(conninfo), lockTimeoutMs_(lockTimeoutMs) {
    connect();
}

PgDb::~PgDb() = default;

void PgDb::connect() {
    // Statements prepared on a lost connection went with it.
    cache_.clear();
    lru_.clear();
    stale_.clear();
    conn_.reset(PQconnectdb(conninfo_.c_str()));
    if (!conn_) throw Error("postgres: out of memory", Fault::Busy);
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        // libpq's own message names the host and the user, never the password.
        std::string msg = PQerrorMessage(conn_.get());
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        conn_.reset();
        throw Error("postgres: cannot connect: " + msg, Fault::Io);
    }
    // The server's notices ("already exists, skipping") are of no use to anyone here.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
    PQsetClientEncoding(conn_.get(), "UTF8");
    exec("SET lock_timeout = " + std::to_string(lockTimeoutMs_));
}

// A connection the server dropped (a restart, a network fault) is opened again before the next
// transaction or statement outside one; inside one the work is lost anyway and answers Io.
void PgDb::reconnectIfLost() {
    if (inTransaction_ || (conn_ && PQstatus(conn_.get()) == CONNECTION_OK)) return;
    connect();
}

const std::string& PgDb::prepared(const std::string& sqlText) {
    if (auto it = cache_.find(sqlText); it != cache_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    // Parameter types are left to the server, which takes them from where each one stands (a column,
    // a comparison), as SQLite takes any value anywhere.
    // Marks become PostgreSQL's only here: the cache is looked up by the statement as written, so a
    // statement run again costs no rewriting.
    std::string name = "tt" + std::to_string(++nextName_);
    checked(conn_.get(), PQprepare(conn_.get(), name.c_str(), numberedMarks(sqlText).c_str(), 0, nullptr),
            "prepare");
    lru_.emplace_front(sqlText, std::move(name));
    cache_.emplace(lru_.front().first, lru_.begin());
    while (lru_.size() > kCachedStatements) {
        cache_.erase(lru_.back().first);
        stale_.push_back(std::move(lru_.back().second));
        lru_.pop_back();
    }
    if (!inTransaction_) dropStale();
    return lru_.front().second;
}

PGresult* PgDb::runPrepared(const std::string& sqlText, const std::vector<const char*>& values) {
    const int n = static_cast<int>(values.size());
    // A statement met for the first time is prepared in a round trip of its own, so the BEGIN goes
    // first on its own too; the ones already prepared (nearly all, once a server has run a while)
    // carry it.
    if (!pendingBegin_.empty() && !cache_.contains(sqlText)) sendBegin();
    const std::string& name = prepared(sqlText);
    if (pendingBegin_.empty() && held_.empty())
        return PQexecPrepared(conn_.get(), name.c_str(), n, values.data(), nullptr, nullptr, 0);
    std::vector<Result> results = sendTogether({{name, values}});
    return results.empty() ? nullptr : results.back().release();
}

// One pipeline with one sync, one round trip: the BEGIN waiting to go out and the writes held back,
// then `tail`. The results of `tail` come back in order, for the caller to check; the BEGIN's and the
// held writes' are checked here, so a failed one throws (and nothing after it in the pipeline ran).
std::vector<Result> PgDb::sendTogether(const std::vector<Send>& tail) {
    PGconn* c = conn_.get();
    std::vector<Send> all;
    if (!pendingBegin_.empty()) all.push_back({std::move(pendingBegin_), {}, false});
    pendingBegin_.clear();
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& h : held) {
        const auto& cursor = dynamic_cast<const PgCursor&>(h.st.cursor());
        all.push_back(
            {prepared(h.refuse ? changingOne(cursor.sqlText()) : cursor.sqlText()), cursor.values()});
    }
    const std::size_t head = all.size();
    all.insert(all.end(), tail.begin(), tail.end());
    if (!PQenterPipelineMode(c)) throw Error("postgres pipeline: cannot enter pipeline mode", Fault::Io);
    bool sent = true;
    for (std::size_t i = 0; sent && i < all.size(); ++i) {
        const Send& s = all[i];
        const int n = static_cast<int>(s.values.size());
        sent = s.prepared ? PQsendQueryPrepared(c, s.text.c_str(), n, s.values.data(), nullptr, nullptr, 0)
                          : PQsendQueryParams(c, s.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    std::vector<Result> results = sent && PQpipelineSync(c) ? resultsToSync(c) : std::vector<Result>{};
    if (!PQexitPipelineMode(c)) {
        // Results still owed (the send broke off half-way): the connection is of no further use,
        // and the next call outside a transaction opens another.
        conn_.reset();
        inTransaction_ = false;
        throw Error("postgres pipeline: connection lost", Fault::Io);
    }
    // In the order they were asked: a held write's refusal is the one its own statement would have
    // given, whatever ran after it in the pipeline (the transaction rolls back all the same).
    const std::size_t first = head - held.size();
    for (std::size_t i = 0; i < head; ++i) {
        if (i >= first && held[i - first].refuse && i < results.size() &&
            failedWith(results[i].get(), kDivisionByZero)) {
            // It changed other than one row: the transaction stopped there and is over.
            inTransaction_ = false;
            checked(c, PQexec(c, "ROLLBACK"), "rollback");
            held[i - first].refuse();
            throw Error("postgres: an update that changed no row was not refused", Fault::Busy);
        }
        checked(c, i < results.size() ? results[i].release() : nullptr,
                all[i].prepared ? "statement" : "begin");
    }
    results.erase(results.begin(),
                  results.begin() + static_cast<std::ptrdiff_t>(std::min(head, results.size())));
    results.resize(tail.size());
    return results;
}

void PgDb::runLater(Stmt st) {
    if (!inTransaction_) return st.run();
    auto& cursor = dynamic_cast<PgCursor&>(st.cursor());
    // Prepared now, while nothing waits in a pipeline, so that it goes out with the next one by name.
    prepared(cursor.sqlText());
    held_.push_back({std::move(st), {}});
}

void PgDb::runChangingOne(Stmt st, std::function<void()> refuse) {
    if (!inTransaction_) {
        st.run();
        if (changes_ != 1) refuse();
        return;
    }
    prepared(changingOne(dynamic_cast<PgCursor&>(st.cursor()).sqlText()));
    held_.push_back({std::move(st), std::move(refuse)});
}

// The statements go out in one pipeline with one sync: one round trip. Outside a transaction they
// are wrapped in a read-only one of their own so that they see one snapshot; inside one, a BEGIN not
// yet sent and the writes held back go first.
void PgDb::runTogether(const std::vector<Stmt*>& stmts) {
    reconnectIfLost();
    std::vector<PgCursor*> cursors;
    cursors.reserve(stmts.size());
    for (Stmt* st : stmts)
        cursors.push_back(&dynamic_cast<PgCursor&>(st->cursor()));
    // Statements met for the first time are prepared first, each in a round trip of its own; the
    // most recent stay prepared, so a batch (a dozen at most) keeps every one of its names.
    if (!pendingBegin_.empty())
        for (PgCursor* c : cursors)
            if (!cache_.contains(c->sqlText())) sendBegin();
    const bool own = !inTransaction_;
    std::vector<Send> tail;
    tail.reserve(cursors.size() + 2);
    if (own) tail.push_back({"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, false});
    for (PgCursor* c : cursors)
        tail.push_back({prepared(c->sqlText()), c->values()});
    if (own) tail.push_back({"COMMIT", {}, false});
    std::vector<Result> results = sendTogether(tail);
    PGconn* c = conn_.get();
    // A statement that failed left the batch's own transaction open and aborted: it ends here.
    if (own && PQtransactionStatus(c) != PQTRANS_IDLE) Result(PQexec(c, "ROLLBACK"));
    const std::size_t first = own ? 1 : 0;
    if (own) checked(c, results[0].release(), "begin");
    for (std::size_t i = 0; i < cursors.size(); ++i)
        cursors[i]->take(checked(c, results[first + i].release(), "statement"));
    if (own) checked(c, results.back().release(), "commit");
}

// Sends the BEGIN that waits for its transaction's first statement, on its own.
void PgDb::sendBegin() {
    if (pendingBegin_.empty()) return;
    const std::string begin = std::move(pendingBegin_);
    pendingBegin_.clear();
    checked(conn_.get(), PQexec(conn_.get(), begin.c_str()), "begin");
}

// DEALLOCATE fails inside a failed transaction, so it waits for the next moment outside one.
void PgDb::dropStale() {
    for (const auto& name : stale_)
        Result(PQexec(conn_.get(), ("DEALLOCATE " + name).c_str()));
    stale_.clear();
}

void PgDb::exec(const std::string& sqlText) {
    reconnectIfLost();
    if (!held_.empty()) sendTogether({});
    sendBegin();
    checked(conn_.get(), PQexec(conn_.get(), sqlText.c_str()), "exec");
}

Stmt PgDb::prepare(const std::string& sqlText) {
    reconnectIfLost();
    return Stmt(std::make_unique<PgCursor>(*this, sqlText));
}

void PgDb::begin(bool write) {
    // Writers see what others committed before each statement and lock what they change; a reader
    // sees one snapshot throughout.
    reconnectIfLost();
    dropStale();
    // Sent with the first statement: one round trip less for every transaction.
    pendingBegin_ = write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    inTransaction_ = true;
}

void PgDb::commit() {
    if (!pendingBegin_.empty() && held_.empty()) {
        // Nothing was asked in it: there is nothing to commit.
        pendingBegin_.clear();
        inTransaction_ = false;
        return;
    }
    // The writes held back go out with the COMMIT; one that must change a row and did not stops the
    // pipeline before it, and is refused (sendTogether).
    Result r = held_.empty() ? Result(PQexec(conn_.get(), "COMMIT"))
                             : std::move(sendTogether({{"COMMIT", {}, false}}).back());
    r = checked(conn_.get(), r.release(), "commit");
    inTransaction_ = false;
    // A transaction that failed part-way answers COMMIT with a rollback: it did not happen.
    if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
        throw Error("postgres commit: the transaction was rolled back", Fault::Busy);
}

void PgDb::rollback() {
    inTransaction_ = false;
    held_.clear();
    if (!pendingBegin_.empty()) {
        pendingBegin_.clear();
        return;
    }
    if (PQstatus(conn_.get()) != CONNECTION_OK) return;
    checked(conn_.get(), PQexec(conn_.get(), "ROLLBACK"), "rollback");
}

void PgDb::lockName(std::string_view name) {
    // Per schema, so stores in different schemas of one database do not wait for each other.
    auto st = prepare("SELECT pg_advisory_xact_lock(hashtext(current_schema() || ':' || ?))");
    st.bind(1, name);
    st.run();
}

// A session setting (not SET LOCAL), so it outlasts the transaction it is set in; a connection opened
// again starts with the wait set last.
void PgDb::setLockWait(int ms) {
    lockTimeoutMs_ = ms;
    exec("SET lock_timeout = " + std::to_string(ms));
}

std::vector<std::string> PgDb::columnsOf(const std::string& table) {
    std::vector<std::string> out;
    auto st =
        prepare("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                "AND table_name = ? ORDER BY ordinal_position");
    st.bind(1, table);
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

} // namespace backend::sql
