#include "services/backend/sql.h"

namespace backend::sql {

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
    throw Error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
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

Db::Db(const std::filesystem::path& file) {
    const int rc =
        sqlite3_open_v2(file.string().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("cannot open " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
}

Db::~Db() {
    for (auto& [k, s] : cache_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

void Db::exec(const std::string& sqlText) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sqlText.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw Error("sqlite: " + msg);
    }
}

Stmt Db::prepare(const std::string& sqlText) {
    auto it = cache_.find(sqlText);
    if (it == cache_.end()) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sqlText.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw Error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        it = cache_.emplace(sqlText, s).first;
    }
    Stmt st(db_, it->second);
    st.reset();
    return st;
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
