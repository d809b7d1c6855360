// The store under faults of its own: a database another process holds locked, damaged stored data, bad
// seed files, and a statement cache that a stream of differently shaped updates must not grow.
#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <thread>

#include "services/backend/sqlite_driver.h"
#include "services/backend_fixture.h"

using namespace betest;

namespace {

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::trunc);
    out << text;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Every failure inside the store is an answer that says what kind it was, in process as over the wire:
// "busy, try again" for a database locked past the wait, a damaged-store fault (logged) for stored data
// that does not read, "400" without the JSON library's internals for an argument of the wrong type.
TEST_P(StoreTest, FaultsInsideTheStoreAnswerWhatKindTheyAre) {
    service.reset();
    backend::SqliteOptions o = options();
    o.busyTimeoutMs = 20;
    service = std::make_unique<backend::SqliteService>(o);
    RawPlayer p = rawPlayer("fred");
    auto addMoney = [&] {
        return raw(backend::op::kUpdateRow, p.session,
                   {{"table", "userWindow"},
                    {"inDate", p.userWindow},
                    {"ops", {{{"column", "guild"}, {"op", "set"}, {"value", "club"}}}}});
    };
    {
        // Another writer holds the row (on SQLite, the whole database) past the wait.
        auto other = otherConnection();
        other->begin(true);
        other->prepare("SELECT guild FROM \"t_userWindow\" WHERE inDate=?" + other->forUpdate())
            .bind(1, p.userWindow)
            .run();
        Reply busy = addMoney();
        EXPECT_EQ(busy.status, "503") << busy.message;
        EXPECT_EQ(busy.error, "ServerBusyException");
        other->rollback();
    }
    EXPECT_TRUE(addMoney().ok());
    EXPECT_EQ(backend::columnText(ownRow(p.session, "userWindow"), "guild"), "club");

    otherConnection()->exec("UPDATE charts SET row_json='{\"cut off' WHERE chart_id='shop-v1' AND idx=0");
    serverLog.clear();
    Reply damaged = raw(backend::op::kChart, p.session, {{"chartId", "shop-v1"}});
    EXPECT_EQ(damaged.status, "500");
    EXPECT_EQ(damaged.error, "StoreDamagedException");
    ASSERT_FALSE(serverLog.empty());
    EXPECT_NE(serverLog.back().find("chart"), std::string::npos);

    Reply wrongType = raw(backend::op::kChatPoll, p.session, {{"cursor", 0}, {"filter", "yes"}});
    EXPECT_EQ(wrongType.status, "400");
    EXPECT_EQ(wrongType.message.find("json"), std::string::npos) << wrongType.message;
}

// A seed file with a number no setting can hold stops the service with the file and the key named
// (converting 1e300 to an integer blindly is undefined).
TEST_P(StoreTest, SeedNumbersOutOfRangeStopTheServiceWithAClearError) {
    service.reset();
    const fs::path seeds = dir / "seeds";
    fs::copy(TT_DATA_DIR "/backend", seeds, fs::copy_options::recursive);
    const std::string chat = readFile(seeds / "chat.json");
    const std::string bronz = readFile(seeds / "draws" / "bronz_ticket.json");
    ASSERT_NE(bronz.find("\"weight\""), std::string::npos) << "the seed layout changed";
    struct Case {
        const char* what;
        fs::path file;
        std::string from, to, text;
        const char* key;
    };
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const auto weightAt = bronz.find("\"weight\"");
    const std::string weightField = bronz.substr(weightAt, bronz.find_first_of(",}", weightAt) - weightAt);
    const Case cases[] = {
        {"port 1e300", seeds / "chat.json", "\"port\": 0", "\"port\": 1e300", chat, "port"},
        {"port 2^64-1", seeds / "chat.json", "\"port\": 0", "\"port\": 18446744073709551615", chat, "port"},
        {"seats as a fraction", seeds / "chat.json", "\"maxUserCount\": 50", "\"maxUserCount\": 50.5", chat,
         "maxUserCount"},
        {"weight 1e300", seeds / "draws" / "bronz_ticket.json", weightField, "\"weight\": 1e300", bronz,
         "weight"},
        {"weight -1", seeds / "draws" / "bronz_ticket.json", weightField, "\"weight\": -1", bronz, "weight"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(k.file, replaced(k.text, k.from, k.to));
        backend::SqliteOptions o = options();
        o.seedDir = seeds;
        o.folder = dir / ("db-" + std::string(k.key));
        try {
            backend::SqliteService s(o);
            ADD_FAILURE() << "the service started";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(k.file.filename().string()), std::string::npos) << what;
            EXPECT_NE(what.find(k.key), std::string::npos) << what;
        }
        writeFile(k.file, k.text);
    }
}

// The connection keeps a bounded number of prepared statements; one it lets go of stays valid for
// whoever still holds it.
TEST(SqlCache, KeepsABoundedNumberOfStatementsAndHeldOnesStayValid) {
    const fs::path file =
        fs::temp_directory_path() / ("tt_sql_cache_" + std::to_string(::getpid()) + ".sqlite");
    {
        backend::sql::SqliteDb db(file);
        db.exec("CREATE TABLE t(x INTEGER)");
        db.exec("INSERT INTO t VALUES(41)");
        auto held = db.prepare("SELECT x + ? FROM t");
        held.bind(1, std::int64_t{1});
        for (int i = 0; i < 1000; ++i) {
            auto s = db.prepare("SELECT x + " + std::to_string(i) + " FROM t");
            ASSERT_TRUE(s.step());
            EXPECT_EQ(s.integer(0), 41 + i);
        }
        EXPECT_LE(db.cachedStatements(), backend::sql::SqliteDb::kCachedStatements);
        ASSERT_TRUE(held.step());
        EXPECT_EQ(held.integer(0), 42);
    }
    fs::remove(file);
}

// Opening a new file while another connection is writing to it, as servers starting side by side do:
// the switch to WAL waits for that write to end (SQLite answers it "database is locked" at once,
// without waiting). A file that is no database is refused as damaged, with the connection closed
// again (the sanitizer build sees a leak otherwise).
TEST(SqlOpen, ANewFileWaitsForAWriterAndAFileThatIsNoDatabaseIsRefused) {
    const fs::path file =
        fs::temp_directory_path() / ("tt_sql_open_" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "CREATE TABLE t(x); BEGIN IMMEDIATE; INSERT INTO t VALUES(1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread ends([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    });
    try {
        backend::sql::SqliteDb db(file, 5000);
        auto mode = db.prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.text(0), "wal");
    } catch (const backend::sql::Error& e) {
        ADD_FAILURE() << e.what();
    }
    ends.join();
    sqlite3_close(writer);
    fs::remove(file);

    writeFile(file, std::string(4096, 'x'));
    try {
        backend::sql::SqliteDb db(file, 100);
        ADD_FAILURE() << "a file of x opened as a database";
    } catch (const backend::sql::Error& e) {
        EXPECT_EQ(e.fault, backend::sql::Fault::Damaged) << e.what();
    }
    fs::remove(file);
}

// Statements are written with "?" and "?N" marks; PostgreSQL numbers them "$N". Marks inside quoted
// texts and names are not parameters and stay as they are.
TEST(SqlMarks, NumbersParametersOutsideQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT a FROM t WHERE b=? AND c=?", "SELECT a FROM t WHERE b=$1 AND c=$2"},
        {"VALUES(?1) ON CONFLICT DO UPDATE SET v=CASE WHEN v > ?1 THEN v ELSE ?1 END",
         "VALUES($1) ON CONFLICT DO UPDATE SET v=CASE WHEN v > $1 THEN v ELSE $1 END"},
        {"SELECT ?2, ?", "SELECT $2, $3"},
        {"SELECT 'what?' || ? FROM \"odd?name\"", "SELECT 'what?' || $1 FROM \"odd?name\""},
        {"SELECT 'it''s?', ?", "SELECT 'it''s?', $1"},
        {"SELECT ?10", "SELECT $10"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(backend::sql::numberedMarks(in), out) << in;
}

// A PostgreSQL server that drops the store's connection (a restart, a network fault): the call under
// way answers that the store cannot be reached, and the next call connects again.
TEST_P(StoreTest, ALostDatabaseConnectionIsOpenedAgain) {
    if (!onPostgres()) GTEST_SKIP() << "a SQLite database is a file: there is no connection to lose";
    RawPlayer p = rawPlayer("hal");
    auto dropped = otherConnection();
    auto kill = dropped->prepare("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                 "application_name=? AND pid<>pg_backend_pid()");
    kill.bind(1, pg->name());
    ASSERT_TRUE(kill.step());
    EXPECT_EQ(kill.integer(0), 1);
    kill.reset();
    // Gone from the server's list once its process has ended.
    for (int i = 0; i < 500; ++i) {
        auto left = dropped->prepare("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name=? AND "
                                     "pid<>pg_backend_pid()");
        left.bind(1, pg->name());
        if (left.step() && left.integer(0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Reply lost = raw(backend::op::kReadOwnRows, p.session, {{"table", "userInfo"}});
    EXPECT_EQ(lost.status, "500");
    EXPECT_EQ(lost.error, "StoreUnavailableException");
    Reply again = raw(backend::op::kReadOwnRows, p.session, {{"table", "userInfo"}});
    EXPECT_TRUE(again.ok()) << again.status << " " << again.message;
    EXPECT_EQ(backend::replyRows(again).size(), 1u);
}

// Statements sent together, as a read of several rows is: each gets its own rows; one that fails
// answers its fault and leaves the connection fit for the next statement, outside a transaction as
// inside one (where the rest of the transaction is undone as usual).
TEST_P(StoreTest, StatementsSentTogetherAnswerEachAndAFailureLeavesTheConnectionFit) {
    if (!onPostgres()) GTEST_SKIP() << "SQLite runs each statement at its first step, on its own";
    auto db = otherConnection();
    db->exec("CREATE TABLE batch_probe (n BIGINT)");
    struct Case {
        const char* name;
        bool inTransaction;
        std::int64_t divisor; // 0: the second statement fails
    };
    for (const Case& k : {Case{"alone", false, 2}, Case{"alone, failing", false, 0},
                          Case{"in a transaction", true, 2}, Case{"in a transaction, failing", true, 0}}) {
        SCOPED_TRACE(k.name);
        std::optional<backend::sql::Transaction> tx;
        if (k.inTransaction) {
            tx.emplace(*db);
            auto insert = db->prepare("INSERT INTO batch_probe (n) VALUES (?)");
            insert.bind(1, std::int64_t{7});
            insert.run();
        }
        auto count = db->prepare("SELECT COUNT(*) FROM batch_probe");
        auto divided = db->prepare("SELECT 10 / ?");
        divided.bind(1, k.divisor);
        auto many = db->prepare("SELECT n FROM (SELECT 1 AS n UNION ALL SELECT 2) t ORDER BY n");
        bool failed = false;
        try {
            db->runTogether({&count, &divided, &many});
            ASSERT_TRUE(count.step());
            EXPECT_EQ(count.integer(0), k.inTransaction ? 1 : 0);
            ASSERT_TRUE(divided.step());
            EXPECT_EQ(divided.integer(0), 5);
            ASSERT_TRUE(many.step());
            EXPECT_EQ(many.integer(0), 1);
            ASSERT_TRUE(many.step());
            EXPECT_EQ(many.integer(0), 2);
            EXPECT_FALSE(many.step());
        } catch (const backend::sql::Error& e) {
            failed = true;
            EXPECT_EQ(e.fault, backend::sql::Fault::Other) << e.what();
        }
        EXPECT_EQ(failed, k.divisor == 0);
        tx.reset(); // rolled back: the probe table stays empty
        auto after = db->prepare("SELECT COUNT(*) FROM batch_probe");
        ASSERT_TRUE(after.step());
        EXPECT_EQ(after.integer(0), 0);
    }
    db->exec("DROP TABLE batch_probe");
}

// Writes held back to go out with the transaction's next statement or its COMMIT: seen by the
// statements after them, kept by the commit, undone by a rollback; one that fails fails the whole
// transaction (PostgreSQL tells only at the commit) and leaves the connection fit. Outside a
// transaction a write runs at once.
TEST_P(StoreTest, WritesHeldForTheCommitGoAndFailWithTheirTransaction) {
    auto db = otherConnection();
    db->exec("CREATE TABLE held_probe (n BIGINT PRIMARY KEY)");
    auto insert = [&](std::int64_t n) {
        auto st = db->prepare("INSERT INTO held_probe (n) VALUES (?)");
        st.bind(1, n);
        return st;
    };
    auto count = [&] {
        auto st = db->prepare("SELECT COUNT(*) FROM held_probe");
        EXPECT_TRUE(st.step());
        return st.integer(0);
    };
    {
        backend::sql::Transaction tx(*db);
        db->runLater(insert(1));
        db->runLater(insert(2));
        EXPECT_EQ(count(), 2);
        db->runLater(insert(3)); // only the COMMIT comes after it
        tx.commit();
    }
    EXPECT_EQ(count(), 3);
    {
        backend::sql::Transaction tx(*db);
        db->runLater(insert(4));
    } // never committed
    EXPECT_EQ(count(), 3);
    for (const bool readAfter : {false, true}) {
        SCOPED_TRACE(readAfter ? "a read after the failing write" : "the commit after it");
        bool failed = false;
        try {
            backend::sql::Transaction tx(*db);
            auto first = insert(10);
            first.run();
            db->runLater(insert(11));
            db->runLater(insert(1)); // the key is taken
            if (readAfter) count();
            tx.commit();
        } catch (const backend::sql::Error& e) {
            failed = true;
            EXPECT_EQ(e.fault, backend::sql::Fault::Constraint) << e.what();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(count(), 3); // the write run at once went with the rest
    }
    db->runLater(insert(20));
    EXPECT_EQ(count(), 4);
    db->exec("DROP TABLE held_probe");
}

// A write that must change one row may go out with the transaction's next statement or its commit,
// but a refusal leaves nothing of the transaction, whether a read, a schema statement or the commit
// itself came after it, and its look at the rows finds them as committed; a write that passes is
// kept, and the statement after it sees it.
TEST_P(StoreTest, AWriteThatMustChangeOneRowIsRefusedBeforeItsTransactionCommits) {
    auto db = otherConnection();
    db->exec("CREATE TABLE counted_probe (n BIGINT PRIMARY KEY, v BIGINT NOT NULL)");
    db->exec("INSERT INTO counted_probe (n, v) VALUES (1, 0)");
    auto value = [&](std::int64_t n) {
        auto st = db->prepare("SELECT v FROM counted_probe WHERE n=?");
        st.bind(1, n);
        return st.step() ? st.integer(0) : -1;
    };
    auto raise = [&](std::int64_t n) {
        auto st = db->prepare("UPDATE counted_probe SET v=v+1 WHERE n=?");
        st.bind(1, n);
        return st;
    };
    struct Refused {};
    std::int64_t seenAtRefusal = -2;
    auto refuse = [&] {
        seenAtRefusal = value(1);
        throw Refused{};
    };
    enum class After { Read, Exec, Commit };
    for (const After after : {After::Read, After::Exec, After::Commit}) {
        SCOPED_TRACE(static_cast<int>(after));
        bool refused = false;
        try {
            backend::sql::Transaction tx(*db);
            db->runChangingOne(raise(1), refuse);
            auto kept = db->prepare("INSERT INTO counted_probe (n, v) VALUES (2, 0)");
            db->runLater(std::move(kept));
            db->runChangingOne(raise(99), refuse); // no such row
            if (after == After::Read) value(1);
            if (after == After::Exec) db->exec("SELECT 1");
            tx.commit();
        } catch (const Refused&) {
            refused = true;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(value(1), 0);
        EXPECT_EQ(value(2), -1);
        if (onPostgres()) {
            EXPECT_EQ(seenAtRefusal, 0) << "the refusal looks at the rows as committed";
        }
    }
    bool wronglyRefused = false;
    {
        backend::sql::Transaction tx(*db);
        db->runChangingOne(raise(1), [&] { wronglyRefused = true; });
        EXPECT_EQ(value(1), 1) << "the statement after it sees the write";
        db->runChangingOne(raise(1), [&] { wronglyRefused = true; });
        tx.commit();
    }
    EXPECT_FALSE(wronglyRefused);
    EXPECT_EQ(value(1), 2);
    db->exec("DROP TABLE counted_probe");
}

// Updates of ever different sets of columns (each a statement of its own) leave the store's memory
// where it was, give or take its page cache.
TEST_P(StoreTest, UpdatesOfEverDifferentColumnsDoNotGrowTheStore) {
    if (onPostgres()) GTEST_SKIP() << "SQLite's statement cache: the PostgreSQL driver keeps no statements";
    RawPlayer p = rawPlayer("gus");
    // Eleven of the public row's columns the player chooses: every subset is a statement of its own.
    const char* columns[] = {"firstSlot",   "secondSlot", "thirdSlot", "fourthSlot", "fifthSlot", "sixthSlot",
                             "seventhSlot", "eighthSlot", "firstTag",  "secondTag",  "guild"};
    auto update = [&](unsigned mask) {
        backend::Json ops = backend::Json::array();
        for (unsigned bit = 0; bit < 11; ++bit)
            if (mask & (1u << bit))
                ops.push_back({{"column", columns[bit]}, {"op", "set"}, {"value", "Adam"}});
        Reply r = raw(backend::op::kUpdateRow, p.session,
                      {{"table", "userWindow"}, {"inDate", p.userWindow}, {"ops", ops}});
        ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    };
    for (unsigned mask = 1; mask < 300; ++mask)
        update(mask);
    const auto settled = sqlite3_memory_used();
    for (unsigned mask = 300; mask < 1800; ++mask)
        update(mask);
    EXPECT_LT(sqlite3_memory_used() - settled, 8 * 1024 * 1024);
}

TT_ON_BOTH_STORES(StoreTest);
