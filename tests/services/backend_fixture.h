// A fresh back-end store, with a fixed clock and cheap password hashing, and helpers that make
// signed-in players with their five rows. Every test runs on both stores: SQLite in a temporary
// folder, and PostgreSQL in a schema of its own on the server named by TT_TEST_PG (a libpq
// "key=value" connection string; scripts/test.sh starts a throwaway server and sets it). Without
// TT_TEST_PG the PostgreSQL cases are skipped, saying so.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "services/backend/client.h"
#include "services/backend/pg_driver.h"
#include "services/backend/sqlite_driver.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/tables.h"

namespace betest {

namespace fs = std::filesystem;
using backend::Client;
using backend::Reply;

// 2026-06-01T12:00:00Z
inline std::chrono::system_clock::time_point startTime() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1780315200));
}

struct Player {
    std::unique_ptr<Client> client;
    std::string nickname, gamerId;
    std::string userInfo, userTicket, toy, toyCastle, userWindow; // row ids
};

enum class Store { Sqlite, Postgres };

inline std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::Sqlite ? "SQLite" : "PostgreSQL";
}

// The PostgreSQL server of the tests; empty when none is given.
inline std::string testPostgres() {
    const char* s = std::getenv("TT_TEST_PG");
    return s ? s : "";
}

// A connection string split for a server process: the password goes to it in its environment
// (PGPASSWORD), not on its command line.
inline std::pair<std::string, std::string> withoutPassword(const std::string& conninfo) {
    const std::regex password("password=(\\S+)");
    std::smatch m;
    if (!std::regex_search(conninfo, m, password)) return {conninfo, ""};
    return {m.prefix().str() + m.suffix().str(), m[1].str()};
}

// A schema of its own on the test server for one test, dropped with everything in it when it goes.
class PgSchema {
  public:
    PgSchema() {
        std::random_device rd;
        name_ = "tt_" + std::to_string(rd()) + "_" + std::to_string(rd());
        admin_ = std::make_unique<backend::sql::PgDb>(testPostgres());
        admin_->exec("CREATE SCHEMA " + backend::sql::ident(name_));
    }
    ~PgSchema() {
        try {
            admin_->exec("DROP SCHEMA " + backend::sql::ident(name_) + " CASCADE");
        } catch (const backend::sql::Error&) {
        }
    }
    // The connection string of a store in this schema.
    // Its connections carry the schema's name as their application name, for a test to find them.
    std::string conninfo() const {
        return testPostgres() + " application_name=" + name_ + " options='-csearch_path=" + name_ + "'";
    }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::unique_ptr<backend::sql::PgDb> admin_;
};

// Starts the tests of a StoreTest fixture once per store.
#define TT_ON_BOTH_STORES(Fixture)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Stores, Fixture, ::testing::Values(Store::Sqlite, Store::Postgres), storeName)

// On SQLite; StoreTest below runs its tests on both stores.
class BackendTest : public ::testing::Test {
  protected:
    virtual Store store() const { return Store::Sqlite; }
    void SetUp() override {
        if (store() == Store::Postgres) {
            if (testPostgres().empty())
                GTEST_SKIP() << "PostgreSQL case skipped: TT_TEST_PG names no server (scripts/test.sh starts "
                                "one and sets it)";
            pg = std::make_unique<PgSchema>();
        }
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_backend_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        open();
    }
    void TearDown() override {
        service.reset();
        pg.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    bool onPostgres() const { return store() == Store::Postgres; }

    int chatLinesPerWindow = 5; // the servers' chat limit, as options() sets it
    std::string storePublicKey; // the store's receipt key the servers trust (none by default)
    backend::SqliteOptions options() {
        backend::SqliteOptions o;
        o.folder = dir / "db";
        if (pg) o.postgres = pg->conninfo();
        o.openPostgres = backend::sql::openPostgres;
        o.seed = 42;
        o.clock = [this] { return now; };
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        // Servers on their own threads log at once (the shared-store tests run two side by side).
        o.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(serverLogMutex);
            serverLog.push_back(line);
        };
        o.chatLinesPerWindow = chatLinesPerWindow;
        o.storePublicKey = storePublicKey;
        return o;
    }
    void open() { service = std::make_unique<backend::SqliteService>(options()); }
    void reopen() {
        service.reset();
        open();
    }
    // Another connection to the store's database, as another process would hold it.
    std::unique_ptr<backend::sql::Connection> otherConnection() {
        if (pg) return std::make_unique<backend::sql::PgDb>(pg->conninfo());
        return std::make_unique<backend::sql::SqliteDb>(service->databasePath());
    }

    // Everything the store holds as stored: on SQLite the database files (after a reopen, which
    // checkpoints the WAL into them); on PostgreSQL every row of every table of the store's schema.
    std::string storedBytes() {
        reopen();
        std::string out;
        if (!pg) {
            for (const auto& e : fs::directory_iterator(dir / "db")) {
                std::ifstream in(e.path(), std::ios::binary);
                out.append(std::istreambuf_iterator<char>(in), {});
            }
            return out;
        }
        auto db = otherConnection();
        std::vector<std::string> tables;
        auto st = db->prepare(
            "SELECT table_name FROM information_schema.tables WHERE table_schema=current_schema()");
        while (st.step())
            tables.push_back(st.text(0));
        for (const auto& t : tables) {
            auto rows = db->prepare("SELECT CAST(x AS TEXT) FROM " + backend::sql::ident(t) + " x");
            while (rows.step())
                out += rows.text(0) + "\n";
        }
        return out;
    }

    std::unique_ptr<Client> newClient(backend::Service* s = nullptr) {
        backend::ClientOptions o;
        o.log = [this](const std::string& line) { clientLog.push_back(line); };
        return std::make_unique<Client>(s ? *s : *service, std::move(o));
    }

    // Signs up an ID/password account, gives it a nickname and inserts its five rows as a new account
    // does (the userWindow row carries the nickname).
    Player makePlayer(const std::string& nick, backend::Service* s = nullptr) {
        Player p;
        p.client = newClient(s);
        p.nickname = nick;
        Client& c = *p.client;
        EXPECT_TRUE(c.initialize().ok());
        Reply up = c.customSignUp("id_" + nick, "pw_" + nick + "_secret");
        EXPECT_TRUE(up.ok()) << up.status << " " << up.message;
        EXPECT_TRUE(c.storeTokens(up).ok());
        EXPECT_TRUE(c.createNickname(nick).ok());
        auto ins = [&](const std::string& table, std::vector<backend::Column> cols = {}) {
            Reply r = c.insertRow(table, std::move(cols));
            EXPECT_TRUE(r.ok()) << table << ": " << r.status << " " << r.message;
            return r.json.value("inDate", std::string());
        };
        p.userInfo = ins("userInfo");
        p.userTicket = ins("userTicket");
        p.toy = ins("toy");
        p.toyCastle = ins("toyCastle");
        p.userWindow = ins("userWindow", {{"Nick", nick}});
        Reply g = c.gamerIdByNickname(nick);
        EXPECT_TRUE(g.ok());
        p.gamerId = backend::columnText(backend::replyRows(g).at(0), "inDate");
        return p;
    }

    // The operator's setting of one of a player's holdings (players cannot write them themselves).
    template <class V>
    void give(const Player& p, const std::string& table, const std::string& column, V value) {
        ASSERT_TRUE(service->adjustHolding(p.gamerId, table, column, value)) << table << "." << column;
    }

    // The operator's writing of players' rows, held columns included (the tests' way to set a player up
    // with what the game's own operations would have granted).
    Reply operatorWrite(const std::vector<backend::RowUpdate>& updates) {
        return service->operatorWrite(backend::transactionArgs(updates));
    }

    // A call as it reaches the store, without the client's shaping of arguments: `address` and
    // `connection` as a network server would set them (empty: an in-process call).
    Reply raw(const std::string& op, const std::string& session, backend::Json args,
              const std::string& address = {}, std::uint64_t connection = 0) {
        backend::Request q{op, session, std::move(args)};
        q.peerAddress = address;
        q.connection = connection;
        return service->call(q);
    }

    // A signed-in player made with raw calls: its session and the ids of its userInfo and userWindow rows.
    struct RawPlayer {
        std::string session, gamerId, userInfo, userWindow;
    };
    RawPlayer rawPlayer(const std::string& nick) {
        RawPlayer p;
        Reply up = raw(backend::op::kCustomSignUp, "",
                       {{"id", "raw_" + nick}, {"password", "pw_" + nick + "_secret"}});
        EXPECT_TRUE(up.ok()) << up.status << " " << up.message;
        p.session = up.tokens.session.reveal();
        p.gamerId = up.json.value("gamerId", std::string());
        EXPECT_TRUE(raw(backend::op::kCreateNickname, p.session, {{"nickname", nick}}).ok());
        p.userInfo = raw(backend::op::kInsertRow, p.session, {{"table", "userInfo"}})
                         .json.value("inDate", std::string());
        p.userWindow = raw(backend::op::kInsertRow, p.session,
                           {{"table", "userWindow"}, {"columns", {{{"column", "Nick"}, {"value", nick}}}}})
                           .json.value("inDate", std::string());
        return p;
    }
    // The first row of a raw read of the caller's own rows of `table`.
    backend::Json ownRow(const std::string& session, const std::string& table) {
        Reply r = raw(backend::op::kReadOwnRows, session, {{"table", table}});
        auto rows = backend::replyRows(r);
        return rows.empty() ? backend::Json() : rows.front();
    }

    static std::int64_t num(const Reply& r, const std::string& column, std::size_t row = 0) {
        auto rows = backend::replyRows(r);
        if (row >= rows.size()) return -999999;
        return backend::columnInt(rows[row], column).value_or(-999999);
    }
    std::int64_t own(Client& c, const std::string& table, const std::string& column) {
        return num(c.readOwnRows(table), column);
    }

    std::unique_ptr<PgSchema> pg;
    fs::path dir;
    std::chrono::system_clock::time_point now = startTime();
    std::unique_ptr<backend::SqliteService> service;
    std::vector<std::string> serverLog, clientLog;
    std::mutex serverLogMutex;
};

// The back end's own tests: each runs once per store (TEST_P, then TT_ON_BOTH_STORES).
class StoreTest : public BackendTest, public ::testing::WithParamInterface<Store> {
  protected:
    Store store() const override { return GetParam(); }
};

} // namespace betest
