// The back end's seam to its database: a small driver interface (statements with bound parameters,
// transactions, row locks) that the store's rules are written against once. Two drivers implement it:
// SQLite (sqlite_driver.h, the embedded default) and PostgreSQL (pg_driver.h).
//
// Statements are written in the SQL both databases share. Parameters are marked "?" (the next one) or
// "?N" (the N-th, for a value used twice); no value ever becomes part of a statement's text. The few
// places the two dialects differ are words a driver supplies (idColumn, bytesOf, asText, forUpdate).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/reply.h"

namespace backend::sql {

// What went wrong in the store, in terms a caller can answer with (whatever database is underneath).
enum class Fault {
    Busy,       // locked by another writer past the wait, or out of memory: worth another try later
    Full,       // the disk or the database's size limit is full
    TooBig,     // a value or statement over the database's limits
    Constraint, // a write that would break a uniqueness or other rule of the data
    Damaged,    // the database file is not a database or is corrupt
    Io,         // the file could not be read or written, or the database server cannot be reached
    Other,
};

struct Error : std::runtime_error {
    explicit Error(const std::string& what, Fault f = Fault::Other) : std::runtime_error(what), fault(f) {}
    Fault fault;
};

// Quotes an identifier. Callers pass only names taken from the schema; quoting keeps even those inert.
std::string ident(std::string_view name);

// A driver's prepared statement: parameters bound by number (from 1), rows read by column (from 0).
class Cursor {
  public:
    virtual ~Cursor() = default;
    virtual void bind(int i, std::int64_t v) = 0;
    virtual void bind(int i, std::string_view v) = 0;
    virtual void bindNull(int i) = 0;
    virtual bool step() = 0; // runs the statement on the first call; true while a row is available
    virtual std::int64_t integer(int col) const = 0;
    virtual std::string text(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    virtual void reset() = 0; // ready to run again, bindings cleared
};

// A statement as the store uses it: binds chain, and it lets go of its rows when it goes.
class Stmt {
  public:
    explicit Stmt(std::unique_ptr<Cursor> c) : c_(std::move(c)) {}
    Stmt& bind(int i, std::int64_t v) {
        c_->bind(i, v);
        return *this;
    }
    Stmt& bind(int i, std::string_view v) {
        c_->bind(i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const Value& v);
    Stmt& bindNull(int i) {
        c_->bindNull(i);
        return *this;
    }
    bool step() { return c_->step(); }
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int col) const { return c_->integer(col); }
    std::string text(int col) const { return c_->text(col); }
    bool isNull(int col) const { return c_->isNull(col); }
    void reset() { c_->reset(); }
    Cursor& cursor() { return *c_; }

  private:
    std::unique_ptr<Cursor> c_;
};

// One connection to the database. Not shared between threads (the store serialises its calls).
class Connection {
  public:
    virtual ~Connection() = default;

    // Statements without parameters (schema changes), possibly several separated by ';'.
    virtual void exec(const std::string& sqlText) = 0;
    virtual Stmt prepare(const std::string& sqlText) = 0;
    // Whether runTogether sends statements together (else each runs at its first step, on its own).
    virtual bool sendsTogether() const { return false; }
    // Runs statements bound and not yet stepped, together and in one snapshot, so that their rows
    // can then be stepped through.
    virtual void runTogether(const std::vector<Stmt*>&) {}
    // Rows changed by the last INSERT, UPDATE or DELETE run.
    virtual std::int64_t changes() const = 0;
    // A write inside a transaction whose answer nobody reads (no rows, no changes()). A driver that
    // sends statements together may hold it back and send it with the transaction's next statement
    // or its COMMIT, a round trip less; its failure is then thrown there, and the transaction fails as
    // a whole all the same.
    virtual void runLater(Stmt st) { st.run(); }
    // A write inside a transaction that must change exactly one row; `refuse` (which throws) runs
    // when it did not, and nothing of the transaction is kept. A driver that sends statements
    // together may hold it back and send it with the transaction's next statement or its COMMIT, in
    // a form the server itself fails when it changed no row or more than one, so that nothing after
    // it runs and the COMMIT is not taken; the transaction is then rolled back before `refuse`
    // runs, which sees the rows as they were committed.
    virtual void runChangingOne(Stmt st, std::function<void()> refuse) {
        st.run();
        if (changes() != 1) refuse();
    }

    // A write transaction excludes other writers of what it touches until it ends (SQLite: the whole
    // database; PostgreSQL: the rows it writes or locks). A read transaction sees one snapshot.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // An exclusive lock on a name, held until the transaction ends, among every connection to the
    // database: for work that rows cannot lock (schema set-up, the order of chat events).
    virtual void lockName(std::string_view name) = 0;
    // How long a statement (and, on SQLite, a BEGIN) waits for another connection's lock before it
    // answers Busy, from now on. Set outside a transaction.
    virtual void setLockWait(int ms) = 0;

    // The columns a table has now (empty when it does not exist).
    virtual std::vector<std::string> columnsOf(const std::string& table) = 0;

    // Dialect words. A table's own key, numbered by the database (`neverReused`: an id once handed out
    // is never handed out again, even after its row went).
    virtual std::string idColumn(bool neverReused) const = 0;
    // The length in bytes of a text expression.
    virtual std::string bytesOf(const std::string& expr) const = 0;
    // Appended to a SELECT of one table: locks the rows read until the transaction ends.
    virtual std::string forUpdate() const = 0;
    // An expression as a text, where the rows of several tables share one result column.
    virtual std::string asText(const std::string& expr) const = 0;
    // The row of a table (named by its alias in the FROM) as one text, its many columns in one
    // result column: "(" its stored columns in the table's order, separated by commas ")", a NULL
    // as nothing, and a cell in double quotes (each quote and backslash in it doubled) where it is
    // empty or holds a quote, a backslash, a parenthesis, a comma or a space. Only where
    // packsWideRows.
    virtual std::string rowText(const std::string& alias) const { return alias; }
    // Whether a read of rows of many columns is better answered with each row packed as one
    // rowText (a server that sets up every result column each time it runs a statement) than
    // with its columns side by side (an embedded database reading them in place).
    virtual bool packsWideRows() const { return false; }
};

// BEGIN .. COMMIT; rolls back unless commit() was reached.
class Transaction {
  public:
    explicit Transaction(Connection& db, bool write = true) : db_(db) { db_.begin(write); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (const Error&) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.commit();
        done_ = true;
    }

  private:
    Connection& db_;
    bool done_ = false;
};

// A statement's "?" and "?N" marks as "$N" (PostgreSQL's), skipping quoted texts and names.
std::string numberedMarks(std::string_view sqlText);

} // namespace backend::sql
