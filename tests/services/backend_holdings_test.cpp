// What holds value is the server's: every generic write of a held column, on every table and through
// every generic call, is refused "403", logged, and changes nothing; the columns a player chooses stay
// writable; the ranking moves only through a match's settlement.
#include <algorithm>

#include "services/backend/holdings.h"
#include "services/backend/rating.h"
#include "services/backend/schema.h"
#include "services/backend_fixture.h"

using namespace betest;
using backend::Json;

namespace {

// Writes are sent as a signed-up player and judged three ways: the reply's status, one new line in
// the server log, and stored rows that still equal a snapshot taken before. SetUp makes the player
// and founds an island, which gives rowOf the row ids to aim at. The main loop takes its targets
// from the schema and heldBecause, so a column that becomes held is covered without editing the
// test.
class HoldingsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before a player is made.
        if (IsSkipped()) return;
        p = makePlayer("holder");
        Reply island =
            p.client->send(backend::op::kFoundIsland, {{"key", "isle"}, {"name", "Isle"}, {"tribe", "ELF"}});
        ASSERT_TRUE(island.ok()) << island.status << " " << island.message;
        islandRow = island.json.value("inDate", std::string());
    }
    // Every row of the player's, as stored.
    Json everything() {
        // Keyed by table name, so two snapshots compare equal only when the rows read from each
        // table match.
        Json all = Json::object();
        for (const auto& t : schema.tables())
            if (!t.operatorOnly) all[t.name] = p.client->readOwnRows(t.name).json;
        return all;
    }
    // Tables not named here get the island's row, which is how guildPublic is reached.
    std::string rowOf(const std::string& table) {
        if (table == "userInfo") return p.userInfo;
        if (table == "userTicket") return p.userTicket;
        if (table == "toy") return p.toy;
        if (table == "toyCastle") return p.toyCastle;
        if (table == "userWindow") return p.userWindow;
        return islandRow;
    }
    // The log keeps growing during a test, so callers compare the count before and after a call,
    // not its absolute value.
    std::size_t refusalsLogged() const {
        return static_cast<std::size_t>(
            std::count_if(serverLog.begin(), serverLog.end(),
                          [](const std::string& l) { return l.starts_with("refused "); }));
    }
    const backend::Schema schema;
    Player p;
    std::string islandRow;
};

TEST_P(HoldingsTest, EveryGenericWriteOfAHeldColumnIsRefusedLoggedAndChangesNothing) {
    const Json before = everything();
    std::size_t tried = 0;
    for (const auto& t : schema.tables()) {
        if (t.operatorOnly) continue;
        for (const auto& col : t.columns) {
            // No reason to hold the column means the player may write it, so it is not a target
            // here.
            if (!backend::heldBecause(t.name, col.name)) continue;
            // The forged value suits the column's type, so a refusal is not owed to a mismatch:
            // the largest signed 32-bit number, or a far-off date as text.
            const Json big = col.number ? Json(2147483647) : Json("9999-12-31 23:59:59");
            const Json set = Json::array({{{"column", col.name}, {"op", "set"}, {"value", big}}});
            std::vector<std::pair<const char*, Json>> calls = {
                {backend::op::kUpdateRow, {{"table", t.name}, {"inDate", rowOf(t.name)}, {"ops", set}}},
                {backend::op::kTransactionWrite,
                 {{"updates", Json::array({{{"table", t.name}, {"inDate", rowOf(t.name)}, {"ops", set}}})}}},
                {backend::op::kInsertRow,
                 {{"table", t.name}, {"columns", {{{"column", col.name}, {"value", big}}}}}},
                {backend::op::kClaimColumn,
                 {{"table", t.name}, {"inDate", rowOf(t.name)}, {"column", col.name}, {"value", big}}},
            };
            // Numbers can also be raised by "add", a second way into the same column, so a numeric
            // column gets five calls where a text one gets four.
            if (col.number)
                calls.push_back(
                    {backend::op::kUpdateRow,
                     {{"table", t.name},
                      {"inDate", rowOf(t.name)},
                      {"ops", Json::array({{{"column", col.name}, {"op", "add"}, {"value", 1000}}})}}});
            if (t.isPublic)
                calls.push_back({backend::op::kUpdateRowWhere,
                                 {{"table", t.name}, {"column", "mySite"}, {"value", "Isle"}, {"ops", set}}});
            for (auto& [op, args] : calls) {
                // The search call filters on mySite and is sent for guildPublic only; other public
                // tables drop it here. Wrapping op in a string compares the text, not two
                // pointers.
                if (std::string(op) == backend::op::kUpdateRowWhere && t.name != "guildPublic") continue;
                const std::size_t logged = refusalsLogged();
                const Reply r = p.client->send(op, args);
                EXPECT_EQ(r.status, "403") << op << " " << t.name << "." << col.name << ": " << r.message;
                // Exactly one more line: a silent refusal fails, and so does one that is logged
                // twice.
                EXPECT_EQ(refusalsLogged(), logged + 1) << op << " " << t.name << "." << col.name;
                ++tried;
            }
        }
    }
    // Without this floor the test would pass with nothing tried, for example if heldBecause
    // stopped naming columns.
    EXPECT_GT(tried, 400u);
    // One comparison after the loop is enough, since a single write that got through would still
    // show in the rows.
    EXPECT_EQ(everything(), before) << "no refused write changed a thing";
}

// A generic write that mixes a held column into allowed ones is refused whole.
TEST_P(HoldingsTest, AForgedColumnInsideAnAllowedWriteRefusesTheWhole) {
    const Json before = everything();
    // The allowed change to guild comes first, in another table than the forged ones. A store that
    // wrote as it went would leave "forgers" behind, and the snapshot would differ.
    const Reply r =
        p.client->transactionWrite({backend::update("userWindow", p.userWindow).set("guild", "forgers"),
                                    backend::update("toy", p.toy).add("AdamCo", 999).set("AdamLv", 12)});
    EXPECT_EQ(r.status, "403");
    EXPECT_EQ(everything(), before);
}

// The counterpart of the refusals: a rule that held too much would pass the tests above and fail
// here.
TEST_P(HoldingsTest, WhatThePlayerChoosesStaysWritable) {
    struct Case {
        const char* table;
        const char* column;
        const char* value;
    };
    const Case cases[] = {{"userWindow", "Nick", "holder"},     {"userWindow", "guild", "friends"},
                          {"userWindow", "firstSlot", "Eve"},   {"userWindow", "firstTag", "knight"},
                          {"userWindow", "castle", "HUMAN"},    {"guildPublic", "guildName", "club"},
                          {"guildPublic", "guildMark", "star"}, {"guildPublic", "mySite", "Isle"}};
    for (const Case& c : cases) {
        const Reply r = p.client->updateRow(backend::update(c.table, rowOf(c.table)).set(c.column, c.value));
        EXPECT_TRUE(r.ok()) << c.table << "." << c.column << ": " << r.status << " " << r.message;
    }
}

TEST_P(HoldingsTest, TheRankingMovesOnlyBySettlement) {
    Player other = makePlayer("second");
    // The server put both on the ranking at sign-up.
    Reply top = p.client->rankTop("rank-thumbUp");
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(backend::replyRows(top).size(), 2u);
    const std::size_t logged = refusalsLogged();
    // The caller names their own row, so the 403 is about writing a score at all, not about whose
    // row it is.
    EXPECT_EQ(p.client->updateRank("userInfo", "thumbUp", p.userInfo, 2000000000).status, "403");
    EXPECT_EQ(refusalsLogged(), logged + 1);
    // The second player wins, not the one who tried the forged score, so the order below can only
    // come from the settlement.
    Reply settled = other.client->settleMatch("m1", "win", {false, false, false}, "", Json::array());
    ASSERT_TRUE(settled.ok()) << settled.status << " " << settled.message;
    top = p.client->rankTop("rank-thumbUp");
    const auto rows = backend::replyRows(top);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("nickname", ""), "second");
    // The score is exactly one win's worth, so the player started from 0.
    EXPECT_EQ(backend::cellText(rows[0]["score"]), std::to_string(backend::kWinThumbs));
    Reply mine = other.client->rankOwn("rank-thumbUp");
    ASSERT_EQ(backend::replyRows(mine).size(), 1u);
    EXPECT_EQ(backend::cellText(backend::replyRows(mine)[0]["rank"]), "1");
}

// An announcement count may be claimed (read and reset to its start), never claimed into a value.
TEST_P(HoldingsTest, ClaimingResetsAHeldCountToItsStartOnly) {
    // Only the first of the three flags is set, which gives one bronz ticket and raises checkBronz
    // from 0 to 1.
    ASSERT_TRUE(p.client->settleMatch("m1", "win", {true, false, false}, "", Json::array()).ok());
    // With no value given, the claim answers with the old count, 1, and leaves 0 behind.
    Reply c = p.client->claim("userTicket", p.userTicket, "checkBronz");
    ASSERT_TRUE(c.ok()) << c.status;
    EXPECT_EQ(backend::cellText(c.json["value"]), "1");
    EXPECT_EQ(own(*p.client, "userTicket", "checkBronz"), 0);
    EXPECT_EQ(own(*p.client, "userTicket", "bronz"), 1) << "the ticket itself stays";
    // The same call with 50 as the value to leave behind would be a generic write of a held
    // column, so it is refused.
    EXPECT_EQ(
        p.client->claim("userTicket", p.userTicket, "checkBronz", backend::Value{std::int64_t{50}}).status,
        "403");
}

TT_ON_BOTH_STORES(HoldingsTest);

} // namespace
