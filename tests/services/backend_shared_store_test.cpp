// Two servers on one database file, as two server processes share it: each its own connection, its
// own lock and its own start-up. Calculations must not lose each other's writes, holdings must not go
// below 0 between a read and a write, ids must not collide and one-per-player tables must stay so.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "services/backend_fixture.h"
#include "services/test_coupons.h"

using namespace betest;
using backend::Json;
using backend::Request;

namespace {

class SharedStoreTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        backend::SqliteOptions o = options();
        o.serverName = "second";
        second = std::make_unique<backend::SqliteService>(o);
    }
    void TearDown() override {
        second.reset();
        StoreTest::TearDown();
    }
    backend::Service& server(int i) { return i == 0 ? static_cast<backend::Service&>(*service) : *second; }

    // Runs `body(server, i)` for i in [0, n) on each server at once, one thread per server.
    template <class F> void onBoth(int n, F body) {
        std::vector<std::thread> threads;
        for (int s = 0; s < 2; ++s)
            threads.emplace_back([&, s] {
                for (int i = 0; i < n; ++i)
                    body(server(s), s, i);
            });
        for (auto& t : threads)
            t.join();
    }

    static Json addOp(const std::string& column, std::int64_t v) {
        return Json::array({{{"column", column}, {"op", "add"}, {"value", v}}});
    }
    // The answers of a subtraction race: paid, refused for want of money ("400"), anything else.
    struct Tally {
        std::atomic<int> paid{0}, refused{0}, other{0};
        void count(const Reply& r) { ++(r.ok() ? paid : r.status == "400" ? refused : other); }
    };

    // Adds `v` to a column of the player's userInfo row through server `s`, as the server's own
    // operations add to a holding (players cannot write them).
    static Reply addTo(backend::Service& s, const RawPlayer& p, const std::string& column, std::int64_t v) {
        return static_cast<backend::SqliteService&>(s).operatorWrite(
            {{"updates",
              Json::array({{{"table", "userInfo"}, {"inDate", p.userInfo}, {"ops", addOp(column, v)}}})}});
    }

    std::unique_ptr<backend::SqliteService> second;
};

} // namespace

// 2 x 500 additions of 1, and a subtraction race over what the row can afford: every addition counts,
// exactly the affordable subtractions succeed and every other one is told "400", never a "503" or a
// silent loss.
TEST_P(SharedStoreTest, CalculationsFromBothServersAllCount) {
    RawPlayer p = rawPlayer("ivy");
    std::atomic<int> failures{0};
    onBoth(500, [&](backend::Service& s, int, int) {
        if (!addTo(s, p, "exp", 1).ok()) ++failures;
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(backend::columnInt(ownRow(p.session, "userInfo"), "exp"), 1000);

    // 100 money, 2 x 20 tries of 7 each: 14 can be paid, leaving 2.
    ASSERT_TRUE(addTo(*service, p, "money", 100).ok());
    Tally t;
    onBoth(20, [&](backend::Service& s, int, int) { t.count(addTo(s, p, "money", -7)); });
    EXPECT_EQ(t.paid.load(), 14);
    EXPECT_EQ(t.refused.load(), 26);
    EXPECT_EQ(t.other.load(), 0);
    EXPECT_EQ(backend::columnInt(ownRow(p.session, "userInfo"), "money"), 2);
}

// Accounts and rows created on both servers at once (the clock stands still, so ids cannot come from
// the time alone): every one succeeds and no id is handed out twice.
TEST_P(SharedStoreTest, IdsFromBothServersNeverCollide) {
    std::mutex mu;
    std::vector<std::string> gamerIds, rowIds;
    std::atomic<int> failures{0};
    onBoth(40, [&](backend::Service& s, int side, int i) {
        const std::string nick = "p" + std::to_string(side) + "_" + std::to_string(i);
        Reply up = s.call(Request{
            backend::op::kCustomSignUp, "", {{"id", "id_" + nick}, {"password", "long_enough_secret"}}});
        if (!up.ok()) {
            ++failures;
            return;
        }
        const std::string session = up.tokens.session.reveal();
        Reply row = s.call(Request{backend::op::kInsertRow, session, {{"table", "userInfo"}}});
        if (!row.ok()) {
            ++failures;
            return;
        }
        std::lock_guard lock(mu);
        gamerIds.push_back(up.json.value("gamerId", std::string()));
        rowIds.push_back(row.json.value("inDate", std::string()));
    });
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(gamerIds.size(), 80u);
    std::set<std::string> all(gamerIds.begin(), gamerIds.end());
    all.insert(rowIds.begin(), rowIds.end());
    EXPECT_EQ(all.size(), 160u);
}

// Both servers take a new player's first insert of a one-per-player table at the same moment: both
// answer the same single row.
TEST_P(SharedStoreTest, SimultaneousFirstInsertsLeaveOneRow) {
    for (int round = 0; round < 10; ++round) {
        Reply up = raw(backend::op::kCustomSignUp, "",
                       {{"id", "first_" + std::to_string(round)}, {"password", "long_enough_secret"}});
        ASSERT_TRUE(up.ok());
        const std::string session = up.tokens.session.reveal();
        std::string ids[2];
        std::vector<std::thread> threads;
        for (int s = 0; s < 2; ++s)
            threads.emplace_back([&, s] {
                Reply r =
                    server(s).call(Request{backend::op::kInsertRow, session, {{"table", "userTicket"}}});
                ids[s] = r.ok() ? r.json.value("inDate", std::string()) : "failed " + r.status;
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(ids[0], ids[1]) << "round " << round;
        Reply rows = raw(backend::op::kReadOwnRows, session, {{"table", "userTicket"}});
        EXPECT_EQ(backend::replyRows(rows).size(), 1u) << "round " << round;
    }
}

// Claims and conditional updates racing from both servers: a claimed value goes to exactly one
// caller, and of many "level 1 -> 2" tries exactly one applies.
TEST_P(SharedStoreTest, ClaimsAndConditionsHoldAcrossServers) {
    RawPlayer p = rawPlayer("jay");
    ASSERT_TRUE(addTo(*service, p, "timeChip", 9).ok());
    std::atomic<int> gotNine{0}, gotZero{0}, levelUps{0}, stale{0};
    onBoth(25, [&](backend::Service& s, int, int) {
        Reply c = s.call(Request{backend::op::kClaimColumn,
                                 p.session,
                                 {{"table", "userInfo"}, {"inDate", p.userInfo}, {"column", "timeChip"}}});
        const auto v = c.ok() ? backend::cellInt(c.json["value"]) : std::nullopt;
        if (v == 9) ++gotNine;
        if (v == 0) ++gotZero;
        Reply u = s.call(
            Request{backend::op::kUpdateRow,
                    p.session,
                    {{"table", "userWindow"},
                     {"inDate", p.userWindow},
                     {"if", {{"column", "guild"}, {"value", "none"}}},
                     {"ops", Json::array({{{"column", "guild"}, {"op", "set"}, {"value", "club"}}})}}});
        if (u.ok()) ++levelUps;
        if (u.status == "409") ++stale;
    });
    EXPECT_EQ(gotNine.load(), 1);
    EXPECT_EQ(gotZero.load(), 49);
    EXPECT_EQ(levelUps.load(), 1);
    EXPECT_EQ(stale.load(), 49);
}

// A server's start-up clears the chat presence its own last run left, not the other server's.
TEST_P(SharedStoreTest, StartUpClearsOnlyItsOwnChatMembers) {
    RawPlayer a = rawPlayer("kim");
    RawPlayer b = rawPlayer("lou");
    ASSERT_TRUE(raw(backend::op::kChatJoin, a.session, {{"uuid", "channel-1"}}).ok());
    ASSERT_TRUE(second->call(Request{backend::op::kChatJoin, b.session, {{"uuid", "channel-1"}}}).ok());
    const auto joined = [&] {
        Reply r = raw(backend::op::kChatChannels, a.session, {});
        return r.json["rows"].at(0).value("joinedUserCount", -1);
    };
    EXPECT_EQ(joined(), 2);
    reopen(); // the first server restarts: its member goes, the second's stays
    EXPECT_EQ(joined(), 1);
    // And a second server starting beside a running one leaves it alone.
    ASSERT_TRUE(raw(backend::op::kChatJoin, a.session, {{"uuid", "channel-1"}}).ok());
    second.reset();
    backend::SqliteOptions o = options();
    o.serverName = "third";
    second = std::make_unique<backend::SqliteService>(o);
    EXPECT_EQ(joined(), 2);
    // A member left by a store from before servers had names is nobody's: the next start clears it.
    otherConnection()->exec("UPDATE chat_members SET server=''");
    EXPECT_EQ(joined(), 2);
    reopen();
    EXPECT_EQ(joined(), 0);
}

// Two players chat on two servers while a third polls on one of them all along: every line arrives
// once, each sender's in the order sent, and a poll never jumps past a line another server has yet to
// commit (it would never be delivered).
TEST_P(SharedStoreTest, ChatAcrossServersArrivesOnceAndInOrder) {
    // Far more lines than a player may send in a window: both servers start again without the limit.
    chatLinesPerWindow = 0;
    second.reset();
    reopen();
    backend::SqliteOptions o = options();
    o.serverName = "second";
    second = std::make_unique<backend::SqliteService>(o);
    RawPlayer a = rawPlayer("ada");
    RawPlayer b = rawPlayer("bea");
    RawPlayer c = rawPlayer("cyd");
    for (const auto* p : {&a, &b, &c})
        ASSERT_TRUE(raw(backend::op::kChatJoin, p->session, {{"uuid", "channel-1"}}).ok());
    std::int64_t cursor = raw(backend::op::kChatPoll, c.session, {}).json["cursor"];
    constexpr int kLines = 60;
    std::atomic<int> sending{2}, refused{0};
    std::vector<std::string> heard;
    auto poll = [&] {
        Reply r = second->call(Request{backend::op::kChatPoll, c.session, {{"cursor", cursor}}});
        ASSERT_TRUE(r.ok()) << r.status;
        cursor = r.json["cursor"];
        for (const auto& e : r.json["events"])
            if (e["kind"] == "chat") heard.push_back(e["text"]);
    };
    std::thread listener([&] {
        while (sending > 0)
            poll();
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < 2; ++s)
        senders.emplace_back([&, s] {
            const RawPlayer& who = s == 0 ? a : b;
            for (int i = 0; i < kLines; ++i) {
                Reply r = server(s).call(Request{backend::op::kChatSend,
                                                 who.session,
                                                 {{"text", std::string(1, "ab"[s]) + std::to_string(i)}}});
                if (!r.ok()) ++refused;
            }
            --sending;
        });
    for (auto& t : senders)
        t.join();
    listener.join();
    poll();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_EQ(heard.size(), 2u * kLines);
    int next[2] = {0, 0};
    for (const auto& line : heard) {
        const int s = line[0] == 'a' ? 0 : 1;
        EXPECT_EQ(line.substr(1), std::to_string(next[s]++)) << line;
    }
}

// A membership belongs to the server and connection that made it: the player's old connection on
// the first server closing does not drop the membership it made again on the second.
TEST_P(SharedStoreTest, AClosedConnectionDropsOnlyTheMembershipItMade) {
    RawPlayer p = rawPlayer("eli");
    RawPlayer looker = rawPlayer("fay");
    auto join = [&](backend::Service& s, std::uint64_t connection) {
        Request q{backend::op::kChatJoin, p.session, {{"uuid", "channel-2"}}};
        q.connection = connection;
        return s.call(q);
    };
    auto gone = [&](backend::Service& s, std::uint64_t connection) {
        Request q{backend::op::kChatLeave, p.session, {{"connectionGone", true}}};
        q.connection = connection;
        return s.call(q);
    };
    auto joined = [&] {
        Reply r = raw(backend::op::kChatChannels, looker.session, {});
        return r.json["rows"].at(1).value("joinedUserCount", -1);
    };
    ASSERT_TRUE(join(*service, 7).ok());
    ASSERT_TRUE(join(*second, 7).ok()); // the same number on another server is another connection
    EXPECT_TRUE(gone(*service, 7).json.value("kept", false));
    EXPECT_EQ(joined(), 1);
    EXPECT_TRUE(gone(*second, 8).json.value("kept", false)); // another connection of that server
    EXPECT_EQ(joined(), 1);
    EXPECT_EQ(gone(*second, 7).json.value("channel", std::string()), "channel-2");
    EXPECT_EQ(joined(), 0);
}

// A coupon for the first player only, redeemed by many players on both servers at once: exactly one
// gets it.
TEST_P(SharedStoreTest, AOneUseCouponGoesToExactlyOnePlayer) {
    std::vector<RawPlayer> players;
    for (int i = 0; i < 8; ++i)
        players.push_back(rawPlayer("cp" + std::to_string(i)));
    std::atomic<int> got{0}, taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            Reply r = server(i % 2).call(
                Request{backend::op::kRedeemCoupon, players[i].session, {{"code", testcoupons::kChips}}});
            if (r.ok()) ++got;
            if (r.status == "409") ++taken;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(got.load(), 1);
    EXPECT_EQ(taken.load(), 7);
}

// Runs `body` in a process of its own (a server process beside this one) and answers its exit code:
// the body's return value, 99 when it threw, -1 when the child did not end normally.
template <class F> std::function<int()> inChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 99;
        try {
            rc = body();
        } catch (...) {
        }
        std::_Exit(rc); // no destructors: the parent's connections are the parent's
    }
    return [pid] {
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
}

// Two server processes on one store, each with its own connection and start-up: 2 x 500 additions
// of 1 end exact, of 2 x 20 subtractions exactly the affordable ones succeed and the rest answer
// "400", and 10,000 accounts made on both at once have 10,000 different ids.
TEST_P(SharedStoreTest, TwoServerProcessesShareOneStore) {
    RawPlayer p = rawPlayer("max");
    second.reset(); // the other server is the child's
    ASSERT_TRUE(addTo(*service, p, "money", 100).ok());
    constexpr int kAccounts = 5000;
    const fs::path childIds = dir / "child_ids";
    // Each process: 500 additions, 20 subtractions of 7, then its share of the accounts (their ids
    // go to `ids`). Answers the failures, the subtractions paid and those refused.
    auto work = [&](backend::Service& s, const std::string& side, std::vector<std::string>& ids) {
        int failures = 0;
        for (int i = 0; i < 500; ++i)
            if (!addTo(s, p, "exp", 1).ok()) ++failures;
        Tally t;
        for (int i = 0; i < 20; ++i)
            t.count(addTo(s, p, "money", -7));
        failures += t.other;
        for (int i = 0; i < kAccounts; ++i) {
            Reply r =
                s.call(Request{backend::op::kFederationAuthorize, "", {{"token", side + std::to_string(i)}}});
            if (!r.ok()) {
                ++failures;
                continue;
            }
            ids.push_back(r.json.value("gamerId", std::string()));
        }
        return std::tuple{failures, t.paid.load(), t.refused.load()};
    };
    auto child = inChild([&] {
        backend::SqliteOptions o = options();
        o.serverName = "child";
        backend::SqliteService s(o);
        std::vector<std::string> ids;
        const auto [failures, paid, refused] = work(s, "child", ids);
        std::ofstream out(childIds);
        for (const auto& id : ids)
            out << id << '\n';
        out << "paid " << paid << " refused " << refused << '\n';
        return failures == 0 && out ? 0 : 1;
    });
    std::vector<std::string> ids;
    const auto [failures, paid, refused] = work(*service, "parent", ids);
    ASSERT_EQ(child(), 0);
    EXPECT_EQ(failures, 0);
    std::ifstream in(childIds);
    std::string line;
    int childPaid = -1, childRefused = -1;
    while (std::getline(in, line)) {
        if (line.rfind("paid ", 0) == 0)
            std::sscanf(line.c_str(), "paid %d refused %d", &childPaid, &childRefused);
        else
            ids.push_back(line);
    }
    EXPECT_EQ(paid + childPaid, 14);
    EXPECT_EQ(refused + childRefused, 26);
    const backend::Json row = ownRow(p.session, "userInfo");
    EXPECT_EQ(backend::columnInt(row, "exp"), 1000);
    EXPECT_EQ(backend::columnInt(row, "money"), 2);
    ASSERT_EQ(ids.size(), 2u * kAccounts);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 2u * kAccounts);
}

// Servers starting side by side on a new store: each builds the tables and seeds them, one after the
// other, and every one comes up on a store that works.
TEST_P(SharedStoreTest, ServersStartingTogetherOnANewStoreAllComeUp) {
    std::unique_ptr<PgSchema> fresh;
    backend::SqliteOptions o = options();
    o.folder = dir / "fresh";
    if (onPostgres()) {
        fresh = std::make_unique<PgSchema>();
        o.postgres = fresh->conninfo();
    }
    std::vector<std::unique_ptr<backend::SqliteService>> servers(4);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < servers.size(); ++i)
        threads.emplace_back([&, i] {
            backend::SqliteOptions mine = o;
            mine.serverName = "s" + std::to_string(i);
            try {
                servers[i] = std::make_unique<backend::SqliteService>(mine);
            } catch (const std::exception& e) {
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(failed.load(), 0);
    for (auto& s : servers) {
        Reply up = s->call(Request{backend::op::kCustomSignUp,
                                   "",
                                   {{"id", "id_" + std::to_string(reinterpret_cast<std::uintptr_t>(s.get()))},
                                    {"password", "long_enough_secret"}}});
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        Reply chart =
            s->call(Request{backend::op::kChart, up.tokens.session.reveal(), {{"chartId", "shop-v1"}}});
        EXPECT_TRUE(chart.ok()) << chart.status;
    }
    servers.clear();
}

// A server starting while another server's start-up holds the tables (on a loaded machine, for far
// longer than a call may wait for a lock) waits its turn and comes up; once up, its calls are back to
// the short wait and answer "503" for a row held past it.
TEST_P(SharedStoreTest, StartUpWaitsItsTurnPastACallsWait) {
    RawPlayer p = rawPlayer("lena");
    backend::SqliteOptions o = options();
    o.serverName = "late";
    o.busyTimeoutMs = 100;
    std::unique_ptr<backend::SqliteService> late;
    auto holder = otherConnection();
    {
        backend::sql::Transaction startingElsewhere(*holder);
        holder->lockName("schema");
        std::thread starting([&] {
            try {
                late = std::make_unique<backend::SqliteService>(o);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * o.busyTimeoutMs));
        startingElsewhere.commit();
        starting.join();
    }
    ASSERT_TRUE(late);
    holder->begin(true);
    holder->prepare("SELECT money FROM \"t_userInfo\" WHERE inDate=?" + holder->forUpdate())
        .bind(1, p.userInfo)
        .run();
    Reply busy = addTo(*late, p, "money", 1);
    EXPECT_EQ(busy.status, "503") << busy.message;
    holder->rollback();
    EXPECT_TRUE(addTo(*late, p, "money", 1).ok());
}

// One ID signed up on both servers at once, and one nickname taken: each goes to one caller, the
// other is told it is taken.
TEST_P(SharedStoreTest, OneIdOrNicknameTakenOnBothServersGoesToOne) {
    // The statuses of `requestOn(s)` sent to both servers at once, in sorted order.
    auto atOnce = [&](const std::function<Request(int)>& requestOn) {
        std::vector<std::string> status(2);
        std::vector<std::thread> threads;
        for (int s = 0; s < 2; ++s)
            threads.emplace_back([&, s] { status[s] = server(s).call(requestOn(s)).status; });
        for (auto& t : threads)
            t.join();
        std::sort(status.begin(), status.end());
        return status;
    };
    const std::vector<std::string> signedUp{"201", "409"}, named{"204", "409"};
    for (int round = 0; round < 5; ++round) {
        const std::string id = "same_" + std::to_string(round);
        EXPECT_EQ(atOnce([&](int) {
                      return Request{
                          backend::op::kCustomSignUp, "", {{"id", id}, {"password", "long_enough_secret"}}};
                  }),
                  signedUp)
            << round;
    }
    RawPlayer a = rawPlayer("gil"), b = rawPlayer("hub");
    EXPECT_EQ(
        atOnce([&](int s) {
            return Request{backend::op::kCreateNickname, (s == 0 ? a : b).session, {{"nickname", "prize"}}};
        }),
        named);
}

// The first game-services sign-in of one identity on both servers at once: one account is made and
// both are signed in to it, one as its maker ("201"), the other as a sign-in of an existing member
// ("200"), never a conflict. The later sign-in holds the device, as one after the other would.
TEST_P(SharedStoreTest, AFirstFederationSignInOnBothServersMakesOneAccount) {
    for (int round = 0; round < 20; ++round) {
        const std::string token = "identity-" + std::to_string(round);
        std::barrier start(2);
        Reply replies[2];
        std::vector<std::thread> threads;
        for (int s = 0; s < 2; ++s)
            threads.emplace_back([&, s] {
                start.arrive_and_wait();
                replies[s] =
                    server(s).call(Request{backend::op::kFederationAuthorize, "", {{"token", token}}});
            });
        for (auto& t : threads)
            t.join();
        std::vector<std::string> statuses{replies[0].status, replies[1].status};
        std::sort(statuses.begin(), statuses.end());
        ASSERT_EQ(statuses, (std::vector<std::string>{"200", "201"})) << "round " << round;
        const std::string gamerId = replies[0].json.value("gamerId", std::string());
        EXPECT_FALSE(gamerId.empty());
        EXPECT_EQ(replies[1].json.value("gamerId", std::string()), gamerId) << "round " << round;
        const Reply& member = replies[0].status == "200" ? replies[0] : replies[1];
        EXPECT_TRUE(raw(backend::op::kUserInfo, member.tokens.session.reveal(), {}).ok())
            << "round " << round;
    }
}

TT_ON_BOTH_STORES(SharedStoreTest);
