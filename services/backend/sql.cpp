#include "services/backend/sql.h"

namespace backend::sql {

namespace {

Fault faultOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
        return Fault::Busy;
    case SQLITE_FULL:
        return Fault::Full;
    case SQLITE_TOOBIG:
        return Fault::TooBig;
    case SQLITE_CONSTRAINT:
        return Fault::Constraint;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fault::Damaged;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Fault::Io;
    default:
        return Fault::Other;
    }
}

} // namespace

std::string ident(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Stmt& Stmt::bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
}
Stmt& Stmt::bind(int i, std::string_view v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Stmt& Stmt::bind(int i, const Value& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return bind(i, *n);
    return bind(i, std::string_view(std::get<std::string>(v)));
}
Stmt& Stmt::bindNull(int i) {
    sqlite3_bind_null(s_, i);
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Error(std::string("sqlite step: ") + sqlite3_errmsg(db_), faultOf(rc));
}

std::string Stmt::text(int col) const {
    const auto* p = sqlite3_column_text(s_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
             : std::string{};
}

void Stmt::reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Db::Db(const std::filesystem::path& file, int busyTimeoutMs) {
    const int rc =
        sqlite3_open_v2(file.string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("cannot open " + file.string() + ": " + msg, faultOf(rc));
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
}

Db::~Db() {
    cache_.clear();
    lru_.clear();
    // close_v2: a statement still held somewhere keeps the connection until it is finalized.
    sqlite3_close_v2(db_);
}

void Db::exec(const std::string& sqlText) {
    char* err = nullptr;
    if (const int rc = sqlite3_exec(db_, sqlText.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw Error("sqlite: " + msg, faultOf(rc));
    }
}

Stmt Db::prepare(const std::string& sqlText) {
    if (auto it = cache_.find(sqlText); it != cache_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        Stmt st(db_, it->second->second);
        st.reset();
        return st;
    }
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db_, sqlText.c_str(), -1, &raw, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw Error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_), faultOf(rc));
    }
    StmtHandle h(raw, [](sqlite3_stmt* s) { sqlite3_finalize(s); });
    lru_.emplace_front(sqlText, h);
    cache_.emplace(lru_.front().first, lru_.begin());
    while (lru_.size() > kCachedStatements) {
        cache_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return Stmt(db_, std::move(h));
}

Transaction::Transaction(Db& db, bool write) : db_(db) {
    db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}
Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (const Error&) {
        }
    }
}
void Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

} // namespace backend::sql
