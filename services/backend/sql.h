// Thin RAII helpers over SQLite: a connection with a statement cache, bound parameters only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "services/backend/reply.h"

namespace backend::sql {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Quotes an identifier. Callers pass only names taken from the schema; quoting keeps even those inert.
std::string ident(std::string_view name);

class Stmt {
  public:
    Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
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
    sqlite3_stmt* s_;
};

class Db {
  public:
    explicit Db(const std::filesystem::path& file);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sqlText);
    // A cached prepared statement, reset and with its bindings cleared.
    Stmt prepare(const std::string& sqlText);
    std::int64_t changes() const { return sqlite3_changes64(db_); }
    sqlite3* raw() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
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
