// Thin RAII helpers over SQLite: a connection with a statement cache, bound parameters only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

#include "services/backend/reply.h"

namespace backend::sql {

// What went wrong in the store, in terms a caller can answer with (whatever database is underneath).
enum class Fault {
    Busy,       // locked by another writer past the wait, or out of memory: worth another try later
    Full,       // the disk or the database's size limit is full
    TooBig,     // a value or statement over the database's limits
    Constraint, // a write that would break a uniqueness or other rule of the data
    Damaged,    // the database file is not a database or is corrupt
    Io,         // the file could not be read or written
    Other,
};

struct Error : std::runtime_error {
    explicit Error(const std::string& what, Fault f = Fault::Other) : std::runtime_error(what), fault(f) {}
    Fault fault;
};

// Quotes an identifier. Callers pass only names taken from the schema; quoting keeps even those inert.
std::string ident(std::string_view name);

// A prepared statement; shared with the connection's cache, so one the cache lets go of stays valid
// while a Stmt still holds it.
using StmtHandle = std::shared_ptr<sqlite3_stmt>;

class Stmt {
  public:
    Stmt(sqlite3* db, StmtHandle s) : db_(db), h_(std::move(s)), s_(h_.get()) {}
    // Reset when it goes: a statement left on a row would hold a read snapshot open, so the connection
    // would go on seeing the database as it was and the WAL could never be checkpointed.
    ~Stmt() {
        if (s_) sqlite3_reset(s_);
    }
    Stmt(Stmt&& o) noexcept : db_(o.db_), h_(std::move(o.h_)), s_(o.s_) { o.s_ = nullptr; }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& operator=(Stmt&&) = delete;
    Stmt& bind(int i, std::int64_t v);
    Stmt& bind(int i, std::string_view v);
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const Value& v);
    Stmt& bindNull(int i);
    bool step(); // true while a row is available
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    std::string text(int col) const;
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    int type(int col) const { return sqlite3_column_type(s_, col); }
    int columns() const { return sqlite3_column_count(s_); }
    const char* name(int col) const { return sqlite3_column_name(s_, col); }
    void reset();

  private:
    sqlite3* db_;
    StmtHandle h_;
    sqlite3_stmt* s_;
};

class Db {
  public:
    // `busyTimeoutMs`: how long a statement waits for another connection's lock before answering Busy.
    explicit Db(const std::filesystem::path& file, int busyTimeoutMs = 5000);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sqlText);
    // A cached prepared statement, reset and with its bindings cleared. The cache keeps the most
    // recently used kCachedStatements: statements built from a request's set of columns come in
    // more shapes than is worth keeping.
    Stmt prepare(const std::string& sqlText);
    std::int64_t changes() const { return sqlite3_changes64(db_); }
    sqlite3* raw() const { return db_; }
    std::size_t cachedStatements() const { return cache_.size(); }

    static constexpr std::size_t kCachedStatements = 256;

  private:
    using Lru = std::list<std::pair<std::string, StmtHandle>>;
    sqlite3* db_ = nullptr;
    Lru lru_; // most recent first
    std::unordered_map<std::string_view, Lru::iterator> cache_;
};

// BEGIN .. COMMIT (IMMEDIATE for writers, so two writers never deadlock on an upgrade); rolls back
// unless commit() was reached.
class Transaction {
  public:
    explicit Transaction(Db& db, bool write = true);
    ~Transaction();
    void commit();

  private:
    Db& db_;
    bool done_ = false;
};

} // namespace backend::sql
