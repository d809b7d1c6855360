#include "services/backend/sqlite_driver.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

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

class SqliteCursor : public Cursor {
  public:
    SqliteCursor(SqliteDb& owner, sqlite3* db, SqliteHandle s)
        : owner_(owner), db_(db), h_(std::move(s)), s_(h_.get()) {}
    // Reset when it goes: a statement left on a row would hold a read snapshot open, so the connection
    // would go on seeing the database as it was and the WAL could never be checkpointed.
    ~SqliteCursor() override {
        sqlite3_reset(s_);
        endTurn();
    }

    void bind(int i, std::int64_t v) override { sqlite3_bind_int64(s_, i, v); }
    void bind(int i, std::string_view v) override {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int i) override { sqlite3_bind_null(s_, i); }
    // A write outside a transaction takes the writers' turn until it is done.
    bool step() override {
        if (!started_) {
            started_ = true;
            if (!sqlite3_stmt_readonly(s_) && sqlite3_get_autocommit(db_)) {
                owner_.holdWriter();
                turn_ = true;
            }
        }
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            endTurn();
            return false;
        }
        Error e(std::string("sqlite step: ") + sqlite3_errmsg(db_), faultOf(rc));
        sqlite3_reset(s_);
        endTurn();
        throw e;
    }
    std::int64_t integer(int col) const override { return sqlite3_column_int64(s_, col); }
    std::string text(int col) const override {
        const auto* p = sqlite3_column_text(s_, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
                 : std::string{};
    }
    bool isNull(int col) const override { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    void reset() override {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        endTurn();
        started_ = false;
    }

  private:
    void endTurn() {
        if (!turn_) return;
        turn_ = false;
        owner_.releaseWriter();
    }
    SqliteDb& owner_;
    bool started_ = false;
    bool turn_ = false;
    sqlite3* db_;
    SqliteHandle h_;
    sqlite3_stmt* s_;
};

} // namespace

// Without SQLite's own mutex: a connection is used by one thread at a time (its owner serialises
// its calls, as the statement cache needs anyway), and the mutex cost a lock for every column read.
SqliteDb::SqliteDb(const std::filesystem::path& file, int busyTimeoutMs, std::shared_ptr<WriterTurn> writers)
    : writers_(std::move(writers)), waitMs_(busyTimeoutMs) {
    // SQLite counts the memory it takes under one mutex of the whole process by default: readers on
    // several threads then queue there at every allocation. Nothing here reads the counts. (Set
    // before SQLite starts; refused, harmlessly, if it already has.)
    static std::once_flag quiet;
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    const int rc = sqlite3_open_v2(file.string().c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("cannot open " + file.string() + ": " + msg, faultOf(rc));
    }
    // The destructor does not run for a constructor that throws: the connection is closed here.
    try {
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        enterWal(busyTimeoutMs);
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        // Deleted rows (used reset codes, old sessions) leave no readable trace in the file.
        exec("PRAGMA secure_delete=ON");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

// Turning a new file to WAL reads its header and then writes it in one statement. A connection that
// meets another's lock between the two is answered "database is locked" at once: SQLite does not
// call the busy handler for a connection already reading, since waiting could deadlock. Servers
// opening a new store side by side meet there, so the switch is tried again until the lock wait
// has passed.
void SqliteDb::enterWal(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        try {
            exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const Error& e) {
            if (e.fault != Fault::Busy || std::chrono::steady_clock::now() + pause > deadline) throw;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

SqliteDb::~SqliteDb() {
    if (writers_ && writerHolds_ > 0) writers_->give(); // a connection dropped in the middle of a write
    cache_.clear();
    lru_.clear();
    // close_v2: a statement still held somewhere keeps the connection until it is finalized.
    sqlite3_close_v2(db_);
}

void SqliteDb::setLockWait(int ms) {
    waitMs_ = ms;
    sqlite3_busy_timeout(db_, ms);
}

// SQLite lets one connection write at a time and makes the others wait in its busy handler, which
// sleeps in growing steps and so wakes well after the writer is done. The writers of one process take
// turns on a mutex instead, each going the moment the last one finishes.
void SqliteDb::holdWriter() {
    if (!writers_ || writerHolds_++ > 0) return;
    if (!writers_->take(std::chrono::milliseconds(waitMs_))) {
        --writerHolds_;
        throw Error("sqlite: another writer held the database past the lock wait", Fault::Busy);
    }
}

void SqliteDb::releaseWriter() {
    if (!writers_ || --writerHolds_ > 0) return;
    writers_->give();
}

void SqliteDb::begin(bool write) {
    if (write) holdWriter();
    try {
        prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").run();
    } catch (...) {
        if (write) releaseWriter();
        throw;
    }
    writing_ = write;
}

void SqliteDb::commit() {
    prepare("COMMIT").run();
    if (std::exchange(writing_, false)) releaseWriter();
}

void SqliteDb::rollback() {
    struct Release {
        SqliteDb& db;
        ~Release() {
            if (std::exchange(db.writing_, false)) db.releaseWriter();
        }
    } release{*this};
    prepare("ROLLBACK").run();
}

void SqliteDb::exec(const std::string& sqlText) {
    char* err = nullptr;
    if (const int rc = sqlite3_exec(db_, sqlText.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw Error("sqlite: " + msg, faultOf(rc));
    }
}

Stmt SqliteDb::prepare(const std::string& sqlText) {
    if (auto it = cache_.find(sqlText); it != cache_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        auto c = std::make_unique<SqliteCursor>(*this, db_, it->second->second);
        c->reset();
        return Stmt(std::move(c));
    }
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db_, sqlText.c_str(), -1, &raw, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw Error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_), faultOf(rc));
    }
    SqliteHandle h(raw, [](sqlite3_stmt* s) { sqlite3_finalize(s); });
    lru_.emplace_front(sqlText, h);
    cache_.emplace(lru_.front().first, lru_.begin());
    while (lru_.size() > kCachedStatements) {
        cache_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return Stmt(std::make_unique<SqliteCursor>(*this, db_, std::move(h)));
}

std::vector<std::string> SqliteDb::columnsOf(const std::string& table) {
    std::vector<std::string> out;
    auto st = prepare("SELECT name FROM pragma_table_info(?)");
    st.bind(1, table);
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

} // namespace backend::sql
