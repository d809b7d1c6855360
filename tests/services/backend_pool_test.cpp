// One server's calls on several threads at once, each on a connection of its own: writes to one
// account from several workers all count and never overdraw, one key still acts once, a read never
// sees half of a write, and a read goes on while a write waits for another's lock.
#include <atomic>
#include <barrier>
#include <thread>

#include "services/backend/connection_pool.h"
#include "services/backend_fixture.h"

using namespace betest;
using backend::Json;
using backend::Request;

namespace {

class PoolTest : public StoreTest {
  protected:
    static constexpr int kThreads = 8;

    // Runs `body(thread, i)` for i in [0, n) on kThreads threads at once, all starting together.
    template <class F> void onThreads(int n, F body) {
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < n; ++i)
                    body(t, i);
            });
        for (auto& t : threads)
            t.join();
    }
    // A player with a userTicket row too (its id in `ticketRow`) and `money`.
    RawPlayer buyer(const std::string& nick, std::int64_t money) {
        RawPlayer r = rawPlayer(nick);
        ticketRow =
            raw(backend::op::kInsertRow, r.session, {{"table", "userTicket"}}).json.value("inDate", "");
        EXPECT_FALSE(ticketRow.empty());
        EXPECT_TRUE(service->adjustHolding(r.gamerId, "userInfo", "money", money));
        return r;
    }
    std::string ticketRow;
    std::int64_t column(const RawPlayer& r, const char* table, const char* name) {
        return backend::columnInt(ownRow(r.session, table), name).value_or(-1);
    }
    static Json bronze(const std::string& key) {
        return {{"key", key}, {"product", "BronzeTicket"}, {"count", 1}};
    }
};

TT_ON_BOTH_STORES(PoolTest);

// 8 workers buying on one account with money for 20 of 80 tries: exactly 20 are paid, every other
// one is told "400" (never a "503" or a lost write), and the money and tickets agree.
TEST_P(PoolTest, WorkersOnOneAccountAllCountAndNeverOverdraw) {
    const RawPlayer r = buyer("crowd", 20 * 100);
    std::atomic<int> paid{0}, poor{0}, other{0};
    onThreads(10, [&](int t, int i) {
        const Reply q = service->call({backend::op::kBuyProduct, r.session,
                                       bronze("buy-" + std::to_string(t) + "-" + std::to_string(i))});
        ++(q.ok() ? paid : q.status == "400" ? poor : other);
    });
    EXPECT_EQ(paid.load(), 20);
    EXPECT_EQ(poor.load(), 60);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(column(r, "userInfo", "money"), 0);
    EXPECT_EQ(column(r, "userTicket", "bronz"), 20);
}

// One key sent by 8 workers at once (retries racing their first try): all answered alike, granted once.
TEST_P(PoolTest, OneKeyFromEveryWorkerAtOnceGrantsOnce) {
    const RawPlayer r = buyer("echo", 100000);
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> ok{0};
        onThreads(1, [&](int, int) {
            ok +=
                service->call({backend::op::kBuyProduct, r.session, bronze("once-" + std::to_string(round))})
                    .ok();
        });
        EXPECT_EQ(ok.load(), kThreads) << "round " << round;
        EXPECT_EQ(column(r, "userTicket", "bronz"), round + 1) << "round " << round;
    }
    EXPECT_EQ(column(r, "userInfo", "money"), 100000 - 5 * 100);
}

// A writer adds 1 to two rows in one transaction while readers read both in one call: every read sees
// both additions or neither.
TEST_P(PoolTest, AReadNeverSeesHalfOfAWrite) {
    const RawPlayer p = buyer("pair", 0);
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0}, failed{0}, reads{0};
    std::thread writer([&] {
        for (int i = 0; i < 150; ++i)
            if (!operatorWrite({backend::update("userInfo", p.userInfo).add("money", 1),
                                backend::update("userTicket", ticketRow).add("bronz", 1)})
                     .ok())
                ++failed;
        writing = false;
    });
    const Json args = {{"reads", Json::array({{{"table", "userInfo"}, {"inDate", p.userInfo}},
                                              {{"table", "userTicket"}, {"inDate", ticketRow}}})}};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (writing) {
                const Reply r = service->call({backend::op::kTransactionRead, p.session, args});
                if (!r.ok()) {
                    ++failed;
                    continue;
                }
                ++reads;
                const Json& rows = r.json["Responses"];
                if (backend::columnInt(rows.at(0), "money") != backend::columnInt(rows.at(1), "bronz"))
                    ++torn;
            }
        });
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(column(p, "userInfo", "money"), 150);
}

// Another process holds the row (PostgreSQL) or the database (SQLite) for writing: a write of the
// server's waits for it, and meanwhile the server's reads are answered.
TEST_P(PoolTest, AReadGoesOnWhileAWriteWaitsForALock) {
    const RawPlayer p = buyer("patient", 0);
    auto other = otherConnection();
    other->begin(true);
    if (onPostgres()) {
        auto st = other->prepare("SELECT 1 FROM " + backend::sql::ident("t_userInfo") +
                                 " WHERE inDate=? FOR UPDATE");
        st.bind(1, p.userInfo);
        st.run();
    }
    std::atomic<bool> written{false};
    Reply write;
    std::thread writer([&] {
        write = operatorWrite({backend::update("userInfo", p.userInfo).add("money", 7)});
        written = true;
    });
    // Time for the write to reach the lock (if it has not, the read below proves less, not wrongly).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Reply read = raw(backend::op::kReadOwnRows, p.session, {{"table", "userInfo"}});
    const bool readFirst = !written;
    other->commit();
    writer.join();
    EXPECT_TRUE(read.ok()) << read.status;
    EXPECT_TRUE(readFirst) << "the read waited for the write";
    EXPECT_TRUE(write.ok()) << write.status << " " << write.message;
    EXPECT_EQ(column(p, "userInfo", "money"), 7);
}

// The pool opens no more than its size; a call finding all taken waits for one given back, and past
// the wait is told Busy.
TEST(ConnectionPool, OpensAtMostItsSizeAndWaitsThenSaysBusy) {
    std::atomic<int> opened{0};
    struct Nothing : backend::sql::Connection {
        void exec(const std::string&) override {}
        backend::sql::Stmt prepare(const std::string&) override { throw backend::sql::Error("none"); }
        std::int64_t changes() const override { return 0; }
        void begin(bool) override {}
        void commit() override {}
        void rollback() override {}
        void lockName(std::string_view) override {}
        void setLockWait(int) override {}
        std::vector<std::string> columnsOf(const std::string&) override { return {}; }
        std::string idColumn(bool) const override { return {}; }
        std::string bytesOf(const std::string&) const override { return {}; }
        std::string forUpdate() const override { return {}; }
        std::string asText(const std::string&) const override { return {}; }
    };
    backend::sql::ConnectionPool pool(
        [&] {
            ++opened;
            return std::make_unique<Nothing>();
        },
        2, std::chrono::milliseconds(300));
    auto a = pool.take();
    auto b = pool.take();
    try {
        auto c = pool.take();
        ADD_FAILURE() << "a third connection was handed out";
    } catch (const backend::sql::Error& e) {
        EXPECT_EQ(e.fault, backend::sql::Fault::Busy);
    }
    backend::sql::Connection* first = &*a;
    std::thread giver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        a = {};
    });
    auto c = pool.take();
    giver.join();
    EXPECT_EQ(&*c, first);
    EXPECT_EQ(opened.load(), 2);
}

} // namespace
