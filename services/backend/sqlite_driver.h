// The SQLite driver of the store: a database file opened in WAL mode, with a cache of prepared
// statements.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

#include "services/backend/sql.h"

namespace backend::sql {

// A prepared statement; shared with the connection's cache, so one the cache lets go of stays valid
// while a statement still holds it.
using SqliteHandle = std::shared_ptr<sqlite3_stmt>;

// The turn the SQLite connections of one process take to write: one holder at a time, a wait bounded
// in time. A flag under a mutex and a condition rather than a timed mutex, whose timed lock the thread
// checker cannot see (it then reports every release as an unlock of an unlocked mutex).
class WriterTurn {
  public:
    bool take(std::chrono::milliseconds wait) {
        std::unique_lock lock(m_);
        if (!free_.wait_for(lock, wait, [&] { return !held_; })) return false;
        held_ = true;
        return true;
    }
    void give() {
        {
            std::lock_guard lock(m_);
            held_ = false;
        }
        free_.notify_one();
    }

  private:
    std::mutex m_;
    std::condition_variable free_;
    bool held_ = false;
};

class SqliteDb : public Connection {
  public:
    // `busyTimeoutMs`: how long a statement waits for another connection's lock before answering Busy.
    // `writers`: shared by the connections of one process to the file, which write one at a time
    // through it (null: this connection alone, SQLite's lock is the only turn-taking).
    explicit SqliteDb(const std::filesystem::path& file, int busyTimeoutMs = 5000,
                      std::shared_ptr<WriterTurn> writers = nullptr);
    ~SqliteDb() override;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void exec(const std::string& sqlText) override;
    // A cached prepared statement, reset and with its bindings cleared. The cache keeps the most
    // recently used kCachedStatements: statements built from a request's set of columns come in
    // more shapes than is worth keeping.
    Stmt prepare(const std::string& sqlText) override;
    std::int64_t changes() const override { return sqlite3_changes64(db_); }
    // IMMEDIATE for writers, so two writers never deadlock on an upgrade. Prepared once and kept, as
    // every call begins and ends a transaction: parsing them each time cost more than a row read.
    // Readers take no turn: in WAL mode each sees the last commit before it began, never a write
    // under way.
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    // A write transaction holds the whole database already.
    void lockName(std::string_view) override {}
    void setLockWait(int ms) override;
    // The writers' turn, taken once however often it is asked for (a write transaction, then a
    // statement in it); Busy after the lock wait.
    void holdWriter();
    void releaseWriter();
    std::vector<std::string> columnsOf(const std::string& table) override;
    std::string idColumn(bool neverReused) const override {
        return neverReused ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER PRIMARY KEY";
    }
    std::string bytesOf(const std::string& expr) const override {
        return "length(CAST(" + expr + " AS BLOB))";
    }
    std::string forUpdate() const override { return {}; }
    // Any column holds any value: converting would only cost an allocation per cell.
    std::string asText(const std::string& expr) const override { return expr; }

    std::size_t cachedStatements() const { return cache_.size(); }
    static constexpr std::size_t kCachedStatements = 256;

  private:
    void enterWal(int waitMs);
    using Lru = std::list<std::pair<std::string, SqliteHandle>>;
    sqlite3* db_ = nullptr;
    std::shared_ptr<WriterTurn> writers_;
    int writerHolds_ = 0;
    bool writing_ = false; // in a write transaction
    int waitMs_;
    Lru lru_; // most recent first
    std::unordered_map<std::string_view, Lru::iterator> cache_;
};

} // namespace backend::sql
