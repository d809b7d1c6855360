// Economy operations on back-end servers that share one PostgreSQL, each server a process of its own
// as they run at scale: one client key sent to two servers at the same moment is granted once, and a
// server killed (SIGKILL) in the middle of an operation's transaction leaves it all or nothing: what it
// had written is gone with it, and the client's retry on the other server is granted once.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "app/child_process.h"
#include "services/backend/net_service.h"
#include "services/backend_fixture.h"

using namespace betest;
using backend::Json;

namespace {

class RaceNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testPostgres().empty()) GTEST_SKIP() << "needs TT_TEST_PG (scripts/test.sh starts PostgreSQL)";
        pg = std::make_unique<PgSchema>();
        tmp = std::make_unique<childkit::TempDir>();
        for (int i = 0; i < 2; ++i)
            ASSERT_NO_FATAL_FAILURE(start(i));
    }
    void TearDown() override {
        for (auto& s : servers)
            if (s) {
                s->signal(SIGTERM);
                s->wait(std::chrono::seconds(10));
                if (HasFailure())
                    std::cerr << "a server's last output:\n" << childkit::lastLines(s->out(), 40);
            }
        for (auto& w : wires)
            w.reset();
        for (auto& s : servers)
            s.reset();
        pg.reset();
        tmp.reset();
    }
    void start(int i) {
        const auto [conninfo, password] = withoutPassword(pg->conninfo());
        const std::string name = "server" + std::to_string(i);
        servers[i] = std::make_unique<childkit::Process>(
            TT_BACKEND_EXE,
            std::vector<std::string>{"--store", "postgres", "--pg", conninfo, "--name", name, "--port", "0",
                                     "--folder", (tmp->path / name).string()},
            tmp->path, std::vector<std::string>{"PGPASSWORD=" + password});
        const std::uint16_t port = childkit::printedPort(*servers[i]);
        ASSERT_NE(port, 0) << servers[i]->out() << servers[i]->err();
        backend::NetworkServiceSettings ns;
        ns.port = port;
        ns.reconnectFor = std::chrono::milliseconds(0); // a killed server is gone, not coming back
        wires[i] = std::make_unique<backend::NetworkService>(ns);
    }
    Reply call(int server, const char* op, Json args) {
        return wires[server]->call(backend::Request{op, session, std::move(args)});
    }
    void signUp() {
        const Reply up =
            call(0, backend::op::kCustomSignUp, {{"id", "racer"}, {"password", "pw_racer_secret"}});
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        session = up.tokens.session.reveal();
        gamerId = up.json.value("gamerId", std::string());
        ASSERT_TRUE(call(0, backend::op::kCreateNickname, {{"nickname", "racer"}}).ok());
        for (const char* table : {"userInfo", "userTicket", "toy", "toyCastle"})
            ASSERT_TRUE(call(0, backend::op::kInsertRow, {{"table", table}}).ok()) << table;
    }
    // The player's wallet and tickets, straight from the database.
    std::string holdings() {
        backend::sql::PgDb db(pg->conninfo());
        auto st = db.prepare(R"(SELECT i."money", i."reviewReward", t."bronz" FROM "t_userInfo" i
                                JOIN "t_userTicket" t ON t.owner = i.owner WHERE i.owner = ?)");
        st.bind(1, gamerId);
        if (!st.step()) return "no rows";
        return "money " + st.text(0) + " reviewed " + st.text(1) + " bronze " + st.text(2);
    }
    // The same request on both servers at the same moment: the two answers.
    std::array<Reply, 2> race(const char* op, const Json& args) {
        std::array<Reply, 2> answers;
        std::barrier go(2);
        std::thread other([&] {
            go.arrive_and_wait();
            answers[1] = call(1, op, args);
        });
        go.arrive_and_wait();
        answers[0] = call(0, op, args);
        other.join();
        return answers;
    }

    std::unique_ptr<PgSchema> pg;
    std::unique_ptr<childkit::TempDir> tmp;
    std::unique_ptr<childkit::Process> servers[2];
    std::unique_ptr<backend::NetworkService> wires[2];
    std::string session, gamerId;
};

TEST_F(RaceNetwork, OneKeySentToTwoServersAtOnceIsGrantedOnce) {
    ASSERT_NO_FATAL_FAILURE(signUp());
    struct Round {
        const char* op;
        Json args;
        const char* after;
    };
    // The review reward pays 500 once; a bronze ticket costs 100.
    const Round rounds[] = {
        {backend::op::kReviewReward, {{"key", "review"}}, "money 500 reviewed 1 bronze 0"},
        {backend::op::kBuyProduct,
         {{"key", "buy-1"}, {"product", "BronzeTicket"}},
         "money 400 reviewed 1 bronze 1"},
        {backend::op::kBuyProduct,
         {{"key", "buy-2"}, {"product", "BronzeTicket"}},
         "money 300 reviewed 1 bronze 2"},
        {backend::op::kBuyProduct,
         {{"key", "buy-3"}, {"product", "BronzeTicket"}},
         "money 200 reviewed 1 bronze 3"},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.args.dump());
        const auto answers = race(r.op, r.args);
        int firsts = 0;
        for (const Reply& a : answers) {
            ASSERT_TRUE(a.ok()) << a.status << " " << a.message;
            firsts += a.json.value("repeat", true) ? 0 : 1;
        }
        EXPECT_EQ(firsts, 1) << "one server served it, the other answered the kept answer";
        Json one = answers[0].json, two = answers[1].json;
        one.erase("repeat");
        two.erase("repeat");
        EXPECT_EQ(one, two);
        EXPECT_EQ(holdings(), r.after);
    }
}

TEST_F(RaceNetwork, AServerKilledInsideAnOperationLeavesItAllOrNothing) {
    ASSERT_NO_FATAL_FAILURE(signUp());
    ASSERT_TRUE(call(0, backend::op::kReviewReward, {{"key", "review"}}).ok());
    const std::string before = holdings();
    ASSERT_EQ(before, "money 500 reviewed 1 bronze 0");

    // The test holds the player's ticket row: a purchase takes the money first, then waits for the row.
    backend::sql::PgDb lock(pg->conninfo());
    lock.begin(true);
    lock.prepare(R"(SELECT 1 FROM "t_userTicket" WHERE owner = ? FOR UPDATE)").bind(1, gamerId).run();
    const Json buy = {{"key", "buy"}, {"product", "BronzeTicket"}};
    Reply lost;
    std::thread buyer([&] { lost = call(0, backend::op::kBuyProduct, buy); });
    // Until the server's transaction stands waiting for the row, its money taken.
    std::string waiting;
    for (int i = 0; i < 1000 && waiting.empty(); ++i) {
        backend::sql::PgDb look(testPostgres());
        auto st = look.prepare(
            "SELECT pid FROM pg_stat_activity WHERE application_name = ? AND wait_event_type = 'Lock'");
        st.bind(1, pg->name());
        if (st.step())
            waiting = st.text(0);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(waiting.empty()) << "the purchase never waited for the ticket row";
    servers[0]->signal(SIGKILL);
    EXPECT_EQ(servers[0]->wait(std::chrono::seconds(10)), 128 + SIGKILL);
    buyer.join();
    EXPECT_FALSE(lost.ok()) << "the killed server answered";
    lock.rollback();
    // Its connection goes once the database finds its client gone; what it wrote goes with it.
    bool gone = false;
    for (int i = 0; i < 1000 && !gone; ++i) {
        backend::sql::PgDb look(testPostgres());
        auto st = look.prepare("SELECT 1 FROM pg_stat_activity WHERE pid = ?");
        st.bind(1, static_cast<std::int64_t>(std::stoll(waiting)));
        gone = !st.step();
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(gone) << "the killed server's transaction is still open";
    EXPECT_EQ(holdings(), before) << "half an operation stayed";

    // The client's retry, on the other server: granted once, and once only.
    const Reply retry = call(1, backend::op::kBuyProduct, buy);
    ASSERT_TRUE(retry.ok()) << retry.status << " " << retry.message;
    EXPECT_FALSE(retry.json.value("repeat", true));
    EXPECT_EQ(holdings(), "money 400 reviewed 1 bronze 1");
    const Reply again = call(1, backend::op::kBuyProduct, buy);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.json.value("repeat", false));
    EXPECT_EQ(holdings(), "money 400 reviewed 1 bronze 1");
}

} // namespace
