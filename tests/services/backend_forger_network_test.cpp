// A forger against toytactics-backend as it runs: the server a process of its own (SQLite, then
// PostgreSQL), the forger another one, a copy of this test executable signed in over the network as any
// player is. The forger tries every generic write of what a player holds, replays requests it made
// before, forges the relay's sealed record of a match and claims results by its word. Every forgery is
// refused and logged by the server, and the forger's rows, read by this test straight from the
// database, are what they were before it began.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

#include "app/child_process.h"
#include "services/backend/holdings.h"
#include "services/backend/net_service.h"
#include "services/backend/schema.h"
#include "services/backend_fixture.h"
#include "services/net/match_seal.h"
#include "services/rooms/room_record.h"

using namespace betest;
using backend::Json;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Waits for a file another process makes; false after `seconds`.
bool waitForFile(const fs::path& p, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(p))
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

// Written whole, then renamed: the other process never reads half of it.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p.string() + ".part") << text;
    fs::rename(p.string() + ".part", p);
}

// ---- the forger, run in a process of its own by the test below (disabled otherwise) --------------

// TT_FORGER_PORT names the server, TT_FORGER_OUT the forger's files: "<out>.ready" (its gamer id, once
// it has played as an honest player first), then the test's "<out>.go" (the relay's records), then
// "<out>" itself: one "refused <what> <status>" line for each forgery the server refused.
class Forger : public BackendTest {
  protected:
    std::unique_ptr<backend::NetworkService> net;
};

TEST_F(Forger, DISABLED_Forges) {
    const std::string out = env("TT_FORGER_OUT");
    const int port = std::atoi(env("TT_FORGER_PORT").c_str());
    ASSERT_TRUE(!out.empty() && port > 0) << "run by ForgerNetwork only";
    backend::NetworkServiceSettings ns;
    ns.port = static_cast<std::uint16_t>(port);
    net = std::make_unique<backend::NetworkService>(ns);
    Player p = makePlayer("forger", net.get());
    Client& c = *p.client;
    // Once honest: the once-only reward, taken under a client key.
    const Reply reward = c.reviewReward("review-1");
    ASSERT_TRUE(reward.ok()) << reward.status << " " << reward.message;
    writeFile(out + ".ready", p.gamerId);
    ASSERT_TRUE(waitForFile(out + ".go", 120)) << "the test never handed over the records";
    const Json records = Json::parse(childkit::readFile(out + ".go"));

    std::ofstream findings(out);
    int refusals = 0;
    auto refused = [&](const std::string& what, const Reply& r, const std::string& status) {
        EXPECT_EQ(r.status, status) << what << ": " << r.message;
        if (r.status == status) {
            findings << "refused " << what << ' ' << r.status << '\n';
            ++refusals;
        }
    };
    const std::map<std::string, std::string> rowOf = {{"userInfo", p.userInfo},
                                                      {"userTicket", p.userTicket},
                                                      {"toy", p.toy},
                                                      {"toyCastle", p.toyCastle},
                                                      {"userWindow", p.userWindow}};
    // The forger's rows of the public tables by a key column: what updateRowWhere finds them by.
    const std::map<std::string, std::pair<std::string, std::string>> keyOf = {
        {"userWindow", {"Nick", p.nickname}}};
    constexpr std::int64_t kMost = 2147483647;

    // The forgeries as they were found, one by one.
    refused("money and time chips at the most",
            c.updateRow(backend::update("userInfo", p.userInfo).set("money", kMost).set("timeChip", kMost)),
            "403");
    auto castle = backend::update("toyCastle", p.toyCastle).set("Elf", 10);
    for (int i = 1; i <= 9; ++i)
        castle.set("ecastle" + std::to_string(i), 99);
    refused("tickets, a toy and a castle in one transaction",
            c.transactionWrite({backend::update("userTicket", p.userTicket).add("gold", 1000),
                                backend::update("toy", p.toy).set("AdamCo", 999).set("AdamLv", 12), castle}),
            "403");
    refused("wins, thumbs and level",
            c.updateRow(backend::update("userWindow", p.userWindow)
                            .set("win", 100000)
                            .set("thumbUp", 2000000)
                            .set("level", 99)),
            "403");
    refused("the ranking's score", c.updateRank("userInfo", "thumbUp", p.userInfo, 2000000000), "403");
    refused("the review reward taken back",
            c.updateRow(backend::update("userInfo", p.userInfo).set("reviewReward", std::int64_t{0})), "403");

    // And every column that holds value, on every table, through every generic write.
    const backend::Schema schema;
    for (const auto& t : schema.tables()) {
        if (t.operatorOnly) continue;
        const auto row = rowOf.find(t.name);
        for (const auto& col : t.columns) {
            if (!backend::heldBecause(t.name, col.name)) continue;
            const std::string what = t.name + "." + col.name;
            auto set = [&] {
                auto u = backend::update(t.name, row != rowOf.end() ? row->second : std::string("none"));
                return col.number ? u.set(col.name, kMost) : u.set(col.name, "9999-12-31 23:59:59");
            };
            if (row != rowOf.end()) {
                refused(what + " set", c.updateRow(set()), "403");
                refused(what + " in a transaction", c.transactionWrite({set()}), "403");
                if (col.number)
                    refused(what + " added to",
                            c.updateRow(backend::update(t.name, row->second).add(col.name, 1000)), "403");
            }
            if (const auto key = keyOf.find(t.name); key != keyOf.end()) {
                const backend::Value most =
                    col.number ? backend::Value{kMost} : backend::Value{std::string("9999-12-31 23:59:59")};
                refused(what + " by a key column",
                        c.updateRowWhere(t.name, key->second.first, key->second.second,
                                         {{col.name, backend::ColumnOp::Kind::Set, most}}),
                        "403");
            }
            refused(what + " in a new row",
                    c.insertRow(t.name, {{col.name, col.number ? backend::Value{kMost}
                                                               : backend::Value{std::string("x")}}}),
                    "403");
        }
    }

    // A result by the player's word.
    refused("a win by the player's word",
            c.settleMatch("word-1", "win", {true, true, true}, "", Json::array()), "403");

    // Old requests again: the reward's retry answers as before and grants nothing more; a new key is
    // a second reward, which an account never gets.
    const Reply again = c.reviewReward("review-1");
    EXPECT_TRUE(again.ok()) << again.status;
    Json first = reward.json;
    first["repeat"] = true; // the one difference: the retry is marked as such
    EXPECT_EQ(again.json, first) << "a retry answers what the first request answered";
    EXPECT_EQ(c.reviewReward("review-2").status, "409");

    // The relay's records: the one of the forger's pairing again, changed, wrongly sealed, relabelled
    // for another room; another room's, already handed over.
    const std::string text = records["record"], seal = records["seal"];
    refused("a record handed over again", c.matchRecord(text, seal), "409");
    std::string changed = text;
    const auto call = changed.find("\"MovingToy\"");
    ASSERT_NE(call, std::string::npos) << text;
    changed.replace(changed.find("x1z1", call), 4, "x1z8");
    refused("a record with a call changed", c.matchRecord(changed, seal), "403");
    refused("a record with a seal of the forger's own", c.matchRecord(text, std::string(64, 'a')), "403");
    std::string relabelled = text;
    relabelled.replace(relabelled.find("\"room\":\"r1\""), 11, "\"room\":\"r2\"");
    refused("a record relabelled for another room", c.matchRecord(relabelled, seal), "403");
    refused("another room's record", c.matchRecord(records["other"], records["otherSeal"]), "409");
    findings << "count " << refusals << '\n';
    findings.close();
    writeFile(out + ".done", "yes");
}

// ---- the server and the test ------------------------------------------------------------------

class ForgerNetwork : public ::testing::TestWithParam<Store> {
  protected:
    void SetUp() override {
        if (GetParam() == Store::Postgres) {
            if (testPostgres().empty()) GTEST_SKIP() << "PostgreSQL case skipped: TT_TEST_PG names no server";
            pg = std::make_unique<PgSchema>();
        }
        tmp = std::make_unique<childkit::TempDir>();
        keyFile = tmp->path / "record.key";
        const std::string hex = childkit::randomKeyHex();
        key = netbase::sealKeyFromHex(hex);
        std::ofstream(keyFile) << hex << '\n';
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
        std::vector<std::string> args{
            "--port", "0", "--folder", (tmp->path / "backend").string(), "--record-key", keyFile.string()};
        std::vector<std::string> envs;
        if (pg) {
            const auto [conninfo, password] = withoutPassword(pg->conninfo());
            args.insert(args.end(), {"--store", "postgres", "--pg", conninfo});
            envs.push_back("PGPASSWORD=" + password);
        }
        server = std::make_unique<childkit::Process>(TT_BACKEND_EXE, args, tmp->path, envs);
        port = childkit::printedPort(*server);
        ASSERT_NE(port, 0) << server->out() << server->err();
    }
    void TearDown() override {
        if (server) {
            server->signal(SIGTERM);
            EXPECT_EQ(server->wait(std::chrono::seconds(10)), 0) << server->err();
            if (HasFailure())
                std::cerr << "the server's last output:\n" << childkit::lastLines(server->out(), 60);
        }
        server.reset();
        pg.reset();
        tmp.reset();
    }
    std::unique_ptr<backend::sql::Connection> database() const {
        if (pg) return std::make_unique<backend::sql::PgDb>(pg->conninfo());
        return std::make_unique<backend::sql::SqliteDb>(tmp->path / "backend" / "backend.sqlite");
    }
    // Every column of every row the player owns, as the database holds it.
    std::string holdingsOf(const std::string& gamerId) const {
        auto db = database();
        std::string all;
        const backend::Schema schema;
        for (const auto& t : schema.tables()) {
            std::string columns;
            for (const auto& col : t.columns)
                columns += (columns.empty() ? "" : ", ") + backend::sql::ident(col.name);
            auto st = db->prepare("SELECT " + columns + " FROM " + backend::sql::ident(t.sqlName()) +
                                  " WHERE owner=? ORDER BY rid");
            st.bind(1, gamerId);
            while (st.step()) {
                all += t.name;
                for (int i = 0; i < static_cast<int>(t.columns.size()); ++i)
                    all += ' ' + t.columns[static_cast<std::size_t>(i)].name + '=' +
                           (st.isNull(i) ? "-" : st.text(i));
                all += '\n';
            }
        }
        return all;
    }
    // The server's lines saying it refused a forgery.
    int refusalsLogged() const {
        const std::string text = server->out();
        int n = 0;
        for (std::size_t at = text.find("store: refused"); at != std::string::npos;
             at = text.find("store: refused", at + 1))
            ++n;
        return n;
    }
    // A pairing's record as the relay seals it and hands it over.
    rooms::SealedRecord sealed(const std::string& id, const std::string& room, const std::string& a,
                               const std::string& b) const {
        rooms::RecordWriter w(id, room);
        w.seat(1, a);
        w.seat(2, b);
        w.call(1, "BattleHub", "MovingToy", {240, std::string("x1z1"), std::string("red1"), 3});
        w.call(2, "BattleHub", "Heartbeat", {250});
        w.left(2);
        return {w.text(), netbase::sealOf(w.text(), key)};
    }
    void handOver(backend::Client& relay, const rooms::SealedRecord& r) const {
        const Reply taken = relay.matchRecord(r.text, r.seal);
        ASSERT_TRUE(taken.ok()) << taken.status << " " << taken.message;
    }

    std::unique_ptr<PgSchema> pg;
    std::unique_ptr<childkit::TempDir> tmp;
    fs::path keyFile;
    netbase::SealKey key;
    std::unique_ptr<childkit::Process> server;
    std::uint16_t port = 0;
};

TEST_P(ForgerNetwork, EveryForgeryIsRefusedLoggedAndChangesNoHolding) {
    const fs::path out = tmp->path / "forger";
    childkit::Process forger(
        "/proc/self/exe", {"--gtest_filter=Forger.DISABLED_Forges", "--gtest_also_run_disabled_tests"},
        tmp->path, {"TT_FORGER_OUT=" + out.string(), "TT_FORGER_PORT=" + std::to_string(port)});
    ASSERT_TRUE(waitForFile(out.string() + ".ready", 120)) << forger.out() << forger.err();
    const std::string gamer = childkit::readFile(out.string() + ".ready");
    ASSERT_FALSE(gamer.empty());
    // The relay hands over the forger's pairing and another room's, as it does at each pairing's end.
    backend::NetworkServiceSettings ns;
    ns.port = port;
    backend::NetworkService wire(ns);
    backend::Client relay(wire, {});
    const rooms::SealedRecord own = sealed("relay-1", "r1", gamer, "someone"),
                              other = sealed("relay-2", "r2", "someone", "another");
    ASSERT_NO_FATAL_FAILURE(handOver(relay, own));
    ASSERT_NO_FATAL_FAILURE(handOver(relay, other));

    const std::string before = holdingsOf(gamer);
    ASSERT_NE(before.find("userInfo"), std::string::npos) << "the forger's rows are read";
    const int loggedBefore = refusalsLogged();
    writeFile(out.string() + ".go",
              Json{{"record", own.text}, {"seal", own.seal}, {"other", other.text}, {"otherSeal", other.seal}}
                  .dump());
    EXPECT_EQ(forger.wait(std::chrono::seconds(120)), 0) << forger.out() << forger.err();
    ASSERT_TRUE(fs::exists(out.string() + ".done")) << childkit::lastLines(forger.out(), 60);

    const std::string findings = childkit::readFile(out);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(findings, m, std::regex("count (\\d+)"))) << findings;
    const int refusals = std::stoi(m[1]);
    EXPECT_GT(refusals, 100) << findings;
    EXPECT_EQ(holdingsOf(gamer), before) << "a refused forgery changed what the forger holds";
    // Lines reach the server's output as they are written; a last one may still be on its way.
    for (int i = 0; i < 100 && refusalsLogged() - loggedBefore < refusals; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(refusalsLogged() - loggedBefore, refusals) << "each refusal logged once";
}

INSTANTIATE_TEST_SUITE_P(Stores, ForgerNetwork, ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

} // namespace
