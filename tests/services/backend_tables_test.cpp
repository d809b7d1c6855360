// The player's tables: new rows, updates with calculation, transactions, ownership and bad requests.
#include <functional>
#include <future>
#include <map>

#include "services/backend/schema.h"
#include "services/backend_fixture.h"
#include "services/test_coupons.h"

using namespace betest;
using backend::update;

namespace {

// The initial values of a new account, column by column, as the account set-up defines them.
std::map<std::string, std::string> expectedNewRow(const std::string& table, const std::string& nick) {
    std::map<std::string, std::string> m;
    if (table == "userInfo") {
        // "reviewReward": the review reward, paid once per account (0 until it is).
        m = {{"level", "1"}, {"exp", "0"},     {"timeChip", "0"},
             {"money", "0"}, {"thumbUp", "0"}, {"reviewReward", "0"}};
    } else if (table == "userTicket") {
        for (const char* c : {"bronz", "silver", "gold", "checkBronz", "checkSilver", "checkGold"})
            m[c] = "0";
    } else if (table == "toy") {
        const std::vector<std::string> owned = {"Adam",    "Baba",  "Esteban", "Eve",
                                                "Farrell", "Davod", "Vudoz",   "Justin"};
        const std::vector<std::string> all = {
            "Adam",      "Baba",    "Baxter",  "Bianca", "Charlie", "Dino",    "Edgar",  "Esteban",
            "Eve",       "Farrell", "Davod",   "Gili",   "Vudoz",   "Grace",   "Hunter", "James",
            "Jefferson", "Jerome",  "Justin",  "Mattew", "Murphy",  "Neal",    "Nero",   "Poco",
            "Rania",     "Rex",     "Rudolph", "Rudy",   "Ryan",    "Sabrina", "Tailor", "Umberto",
            "Vincent",   "Waldo",   "Wallace", "Walter", "Yaro",    "Zaza",    "Zeki"};
        for (const auto& t : all) {
            m[t + "Lv"] = "1";
            m[t + "Co"] = std::find(owned.begin(), owned.end(), t) != owned.end() ? "1" : "0";
        }
        for (const char* t : {"Murphy", "Rex", "Sabrina", "Umberto", "Grace", "Waldo", "Edgar", "Bianca"}) {
            m[std::string("send") + t + "Time"] = "0000-00-00 00:00:00";
            m[std::string("send") + t + "Evl"] = "0";
        }
    } else if (table == "toyCastle") {
        for (auto [race, l] : std::vector<std::pair<std::string, char>>{
                 {"Human", 'h'}, {"Elf", 'e'}, {"Undead", 'u'}, {"Goblin", 'g'}}) {
            m[race] = race == "Human" ? "1" : "0";
            for (int i = 1; i <= 9; ++i)
                m[std::string(1, l) + "castle" + std::to_string(i)] = "0";
        }
    } else if (table == "userWindow") {
        m = {{"level", "1"}, {"Nick", nick},      {"thumbUp", "0"}, {"MaxThumbUp", "0"}, {"guild", "none"},
             {"win", "0"},   {"loose", "0"},      {"draw", "0"},    {"gold", "0"},       {"silver", "0"},
             {"bronz", "0"}, {"castle", "human"}, {"castleLV", "1"}};
        const char* slots[] = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"};
        const char* toys[] = {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba"};
        const char* tags[] = {"pawn", "pawn", "pawn", "pawn", "knight", "knight", "pawn", "knight"};
        for (int i = 0; i < 8; ++i) {
            m[std::string(slots[i]) + "Slot"] = toys[i];
            m[std::string(slots[i]) + "Lv"] = "1";
            m[std::string(slots[i]) + "Tag"] = tags[i];
        }
    }
    return m;
}

} // namespace

TEST_P(StoreTest, NewAccountRowsHoldExactlyTheInitialColumns) {
    Player p = makePlayer("alice");
    for (const std::string table : {"userInfo", "userTicket", "toy", "toyCastle", "userWindow"}) {
        SCOPED_TRACE(table);
        Reply r = p.client->readOwnRows(table);
        ASSERT_TRUE(r.ok());
        auto rows = backend::replyRows(r);
        ASSERT_EQ(rows.size(), 1u);
        const auto& row = rows[0];
        const auto expected = expectedNewRow(table, "alice");
        for (const auto& [col, value] : expected)
            EXPECT_EQ(backend::columnText(row, col), value) << col;
        // Nothing else besides the service's own fields.
        std::size_t extra = 0;
        for (const auto& [key, cell] : row.items())
            if (!expected.count(key)) {
                EXPECT_TRUE(key == "inDate" || key == "owner_inDate" || key == "updatedAt" ||
                            key == "nickname")
                    << key;
                ++extra;
            }
        EXPECT_EQ(extra, 4u);
        EXPECT_EQ(backend::columnText(row, "nickname"), "alice");
        EXPECT_FALSE(backend::columnText(row, "inDate").empty());
        if (table == "userInfo") {
            EXPECT_TRUE(row["money"].contains("N"));
        }
    }
    EXPECT_EQ(expectedNewRow("toy", "").size(), 39u * 2 + 16);
}

TEST_P(StoreTest, SecondInsertOfAPlayerTableAnswersTheExistingRow) {
    Player p = makePlayer("bob");
    // With a held column the insert is refused outright; without, it answers the row that stands.
    EXPECT_EQ(p.client->insertRow("userInfo", {{"money", std::int64_t{500}}}).status, "403");
    Reply again = p.client->insertRow("userInfo", {});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.json["inDate"], p.userInfo);
    EXPECT_EQ(backend::replyRows(p.client->readOwnRows("userInfo")).size(), 1u);
    EXPECT_EQ(own(*p.client, "userInfo", "money"), 0);
}

TEST_P(StoreTest, TransactionMixesSetsAndCalculations) {
    Player p = makePlayer("carol");
    Client& c = *p.client;
    Reply r =
        operatorWrite({update("userTicket", p.userTicket)
                           .set("checkBronz", "1")
                           .set("checkSilver", "1")
                           .add("bronz", 1)
                           .add("silver", 1),
                       update("userInfo", p.userInfo).add("thumbUp", 12),
                       update("userWindow", p.userWindow).add("win", 1).add("bronz", 1).add("silver", 1)});
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    EXPECT_EQ(own(c, "userTicket", "checkBronz"), 1); // the text "1" lands in a number column as 1
    EXPECT_EQ(own(c, "userTicket", "bronz"), 1);
    EXPECT_EQ(own(c, "userInfo", "thumbUp"), 12);
    EXPECT_EQ(own(c, "userWindow", "win"), 1);
    // An empty column set is allowed inside a transaction.
    EXPECT_TRUE(
        operatorWrite({update("toyCastle", p.toyCastle), update("userInfo", p.userInfo).add("timeChip", 0)})
            .ok());
}

TEST_P(StoreTest, FailingThirdUpdateRollsBackTheWholeTransaction) {
    Player p = makePlayer("dave");
    Client& c = *p.client;
    ASSERT_TRUE(operatorWrite({update("userInfo", p.userInfo).add("money", 1000).add("timeChip", 50)}).ok());
    struct Case {
        const char* name;
        backend::RowUpdate third;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"unknown column", update("userWindow", p.userWindow).add("nope", 1), "400"},
        {"unknown row", update("userWindow", "2001-01-01T00:00:00.000Z").add("win", 1), "404"},
        {"negative holding", update("userTicket", p.userTicket).add("gold", -1), "400"},
        {"reserved column", update("userWindow", p.userWindow).set("inDate", "x"), "405"},
        {"text into a number", update("userWindow", p.userWindow).set("win", "many"), "400"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Reply r = operatorWrite({update("userInfo", p.userInfo).add("money", -300),
                                 update("toy", p.toy).add("AdamCo", 5).set("AdamLv", 3), k.third});
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, k.status) << r.message;
        EXPECT_EQ(own(c, "userInfo", "money"), 1000);
        EXPECT_EQ(own(c, "toy", "AdamCo"), 1);
        EXPECT_EQ(own(c, "toy", "AdamLv"), 1);
    }
}

TEST_P(StoreTest, HoldingsNeverGoBelowZero) {
    Player p = makePlayer("erin");
    Client& c = *p.client;
    ASSERT_TRUE(operatorWrite({update("userInfo", p.userInfo).add("money", 300)}).ok());
    // Level-up priced above the copies held: refused with the chips part, nothing changes.
    Reply r = operatorWrite({update("toy", p.toy).add("AdamCo", -2).set("AdamLv", 2),
                             update("userInfo", p.userInfo).add("timeChip", -5)});
    EXPECT_EQ(r.status, "400");
    EXPECT_EQ(own(c, "toy", "AdamCo"), 1);
    for (auto col : {"money", "timeChip"}) {
        Reply neg = operatorWrite({update("userInfo", p.userInfo).add(col, -301)});
        EXPECT_EQ(neg.status, "400") << col;
    }
    EXPECT_EQ(operatorWrite({update("toyCastle", p.toyCastle).set("hcastle3", -1)}).status, "400");
    // Exactly to zero is fine; a rating is not a holding.
    EXPECT_TRUE(operatorWrite({update("userInfo", p.userInfo).add("money", -300)}).ok());
    EXPECT_EQ(own(c, "userInfo", "money"), 0);
    EXPECT_TRUE(operatorWrite({update("userWindow", p.userWindow).add("thumbUp", -5)}).ok());
    // Values stay within 32 bits, as every reader converts to int32.
    EXPECT_EQ(operatorWrite({update("userInfo", p.userInfo).add("exp", 3000000000LL)}).status, "400");
}

TEST_P(StoreTest, PlayersReachOnlyTheirOwnRows) {
    Player a = makePlayer("frank");
    Player b = makePlayer("grace");
    // Writes to another player's private or public row.
    EXPECT_EQ(b.client->updateRow(update("userInfo", a.userInfo).add("money", 100)).status, "403");
    EXPECT_EQ(b.client
                  ->transactionWrite({update("userInfo", b.userInfo).add("money", 5),
                                      update("userWindow", a.userWindow).add("win", 1)})
                  .status,
              "403");
    EXPECT_EQ(own(*b.client, "userInfo", "money"), 0);
    // Reads: another's private row by id is refused; the public row by its owner's gamer id is open.
    EXPECT_EQ(b.client->transactionRead({{"userInfo", a.userInfo, ""}}).status, "403");
    EXPECT_EQ(b.client->transactionRead({{"userInfo", a.userInfo, a.gamerId}}).status, "400"); // not public
    Reply pub = b.client->readPublicRows("userWindow", a.gamerId);
    ASSERT_TRUE(pub.ok());
    EXPECT_EQ(backend::columnText(backend::replyRows(pub).at(0), "nickname"), "frank");
    EXPECT_EQ(b.client->readPublicRows("userInfo", a.gamerId).status, "400");
    EXPECT_EQ(b.client->readPublicRows("userWindow", "1999-01-01T00:00:00.000Z").status, "404");
    // The shared chart-id row is the operator's: readable by address, never writable.
    const auto cn = b.client->chartNumRead();
    Reply chartNum = b.client->transactionRead({cn});
    ASSERT_TRUE(chartNum.ok()) << chartNum.message;
    EXPECT_EQ(backend::columnText(chartNum.json["Responses"][0], "ShopInfo"), "shop-v1");
    EXPECT_EQ(b.client->updateRow(update("chartNum", cn.rowId).set("ShopInfo", "evil")).status, "403");
    EXPECT_EQ(
        b.client->insertRow("couponNum", {{"uuid", std::string("x")}, {"money", std::int64_t{99999}}}).status,
        "403");
    // Public rows by a key column: only the caller's own rows are written.
    ASSERT_TRUE(
        a.client->send(backend::op::kFoundIsland, {{"key", "isle"}, {"name", "Isle"}, {"tribe", "ELF"}})
            .ok());
    EXPECT_EQ(b.client
                  ->updateRowWhere("guildPublic", "islandName", std::string("Isle"),
                                   {{"guildName", backend::ColumnOp::Kind::Set, std::string("club")}})
                  .status,
              "404");
    EXPECT_TRUE(a.client
                    ->updateRowWhere("guildPublic", "islandName", std::string("Isle"),
                                     {{"guildName", backend::ColumnOp::Kind::Set, std::string("club")}})
                    .ok());
    EXPECT_EQ(
        backend::columnText(backend::replyRows(a.client->readOwnRows("guildPublic")).at(0), "guildName"),
        "club");
}

TEST_P(StoreTest, MalformedRequestsGetTheirStatusAndChangeNothing) {
    Player p = makePlayer("heidi");
    Client& c = *p.client;
    struct Case {
        const char* name;
        Reply reply;
        const char* status;
    };
    const std::string big(410 * 1024, 'x');
    std::vector<Case> cases;
    cases.push_back({"unknown table",
                     c.updateRow(update("users; DROP TABLE accounts", p.userInfo).add("money", 1)), "404"});
    cases.push_back({"injected column",
                     c.updateRow(update("userInfo", p.userInfo).set("money\" = 99999, \"level", 1)), "400"});
    cases.push_back({"unknown table insert", c.insertRow("nope", {}), "404"});
    cases.push_back({"wrong cell type",
                     operatorWrite({update("userInfo", p.userInfo).set("money", std::string("lots"))}),
                     "400"});
    cases.push_back(
        {"addition to a text", c.updateRow(update("userWindow", p.userWindow).add("guild", 1)), "400"});
    cases.push_back({"oversized insert", c.insertRow("guildPublic", {{"mySite", big}}), "413"});
    cases.push_back(
        {"oversized update", c.updateRow(update("userWindow", p.userWindow).set("guild", big)), "413"});
    cases.push_back(
        {"reserved field", c.updateRow(update("userInfo", p.userInfo).set("owner_inDate", "x")), "405"});
    cases.push_back({"read of an unknown table", c.readOwnRows("nope"), "404"});
    cases.push_back({"public read over 100", c.readPublicTable("couponNum", 101), "400"});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(k.reply.ok());
        EXPECT_EQ(k.reply.status, k.status) << k.reply.message;
    }
    EXPECT_EQ(own(c, "userInfo", "money"), 0);
    EXPECT_EQ(own(c, "userInfo", "level"), 1);
    Reply w = c.readOwnRows("userWindow");
    EXPECT_EQ(backend::columnText(backend::replyRows(w).at(0), "guild"), "none");
    EXPECT_TRUE(c.readOwnRows("guildPublic").json["rows"].empty());
    // A deactivated table answers "412".
    service->setTableActive("userWindow", false);
    EXPECT_EQ(c.updateRow(update("userWindow", p.userWindow).set("guild", "club")).status, "412");
    service->setTableActive("userWindow", true);
    EXPECT_TRUE(c.updateRow(update("userWindow", p.userWindow).set("guild", "club")).ok());
}

TEST_P(StoreTest, TransactionReadAnswersInReadOrder) {
    Player p = makePlayer("ivan");
    Client& c = *p.client;
    ASSERT_TRUE(operatorWrite({update("userInfo", p.userInfo).add("money", 77)}).ok());
    Reply r = c.transactionRead({{"userInfo", p.userInfo, ""},
                                 {"userTicket", p.userTicket, ""},
                                 {"toy", p.toy, ""},
                                 {"toyCastle", p.toyCastle, ""},
                                 c.chartNumRead()});
    ASSERT_TRUE(r.ok());
    const auto& rs = r.json["Responses"];
    ASSERT_EQ(rs.size(), 5u);
    EXPECT_EQ(backend::columnText(rs[0], "inDate"), p.userInfo);
    EXPECT_EQ(backend::columnInt(rs[0], "money"), 77);
    EXPECT_EQ(backend::columnText(rs[0], "nickname"), "ivan");
    EXPECT_EQ(backend::columnText(rs[1], "inDate"), p.userTicket);
    EXPECT_EQ(backend::columnInt(rs[2], "MattewLv"), 1);
    EXPECT_EQ(backend::columnInt(rs[3], "Human"), 1);
    EXPECT_EQ(backend::columnText(rs[4], "ToyCharacterDynamic"), "toy-dynamic-v1");
    EXPECT_EQ(c.transactionRead({}).status, "400");
    // A table switched off refuses the whole read; a missing row refuses it too.
    service->setTableActive("toy", false);
    EXPECT_EQ(c.transactionRead({{"userInfo", p.userInfo, ""}, {"toy", p.toy, ""}}).status, "412");
    EXPECT_TRUE(c.transactionRead({{"userInfo", p.userInfo, ""}}).ok());
    service->setTableActive("toy", true);
    EXPECT_EQ(c.transactionRead({{"userInfo", p.userInfo, ""}, {"toy", "no-such-row", ""}}).status, "404");
    // Without a session that is signed in, nothing else about the read is answered.
    const backend::Json one = {
        {"reads", backend::Json::array({{{"table", "userInfo"}, {"inDate", p.userInfo}}})}};
    EXPECT_EQ(raw(backend::op::kTransactionRead, "no-such-session", one).status, "401");
    EXPECT_EQ(raw(backend::op::kTransactionRead, "", one).status, "401");
    EXPECT_EQ(
        raw(backend::op::kTransactionRead, "no-such-session", {{"reads", backend::Json::array()}}).status,
        "401");
}

// A read of several rows answers each row as the table's own read does, cell for cell, whatever the
// texts hold; another player's public row carries that player's nickname.
TEST_P(StoreTest, TransactionReadRowsAreTheTableReadsRows) {
    Player a = makePlayer("kim");
    Player b = makePlayer("lee");
    const std::vector<std::string> texts = {
        "say \"hi\" \\ / [1, null]", "line\nnext\ttab\x01", "한국어 😀", "12", "null", "",
        // what a record's text quotes or ends on
        "(one, two)", " padded ", "ends with \\", "\"\"", ",", ")", "NULL"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(b.client->updateRow(update("userWindow", b.userWindow).set("guild", text)).ok());
        ASSERT_TRUE(a.client->updateRow(update("userWindow", a.userWindow).set("guild", text + "!")).ok());
        Reply r = a.client->transactionRead({{"userInfo", a.userInfo, ""},
                                             {"userTicket", a.userTicket, ""},
                                             {"toy", a.toy, ""},
                                             {"toyCastle", a.toyCastle, ""},
                                             {"userWindow", a.userWindow, ""},
                                             {"userWindow", b.userWindow, b.gamerId}});
        ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
        const auto& rs = r.json["Responses"];
        ASSERT_EQ(rs.size(), 6u);
        const char* tables[] = {"userInfo", "userTicket", "toy", "toyCastle", "userWindow"};
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(rs[k], backend::replyRows(a.client->readOwnRows(tables[k])).at(0)) << tables[k];
        EXPECT_EQ(rs[5], backend::replyRows(a.client->readPublicRows("userWindow", b.gamerId)).at(0));
        EXPECT_EQ(backend::columnText(rs[5], "guild"), text);
        EXPECT_EQ(backend::columnText(rs[5], "nickname"), "lee");
    }
    // An account without a nickname: its rows' nickname is null, as in the table's read.
    auto c = newClient();
    ASSERT_TRUE(c->initialize().ok());
    Reply up = c->customSignUp("id_nameless", "pw_nameless_secret");
    ASSERT_TRUE(up.ok() && c->storeTokens(up).ok());
    Reply row = c->insertRow("userInfo", {});
    ASSERT_TRUE(row.ok()) << row.status;
    Reply r = c->transactionRead({{"userInfo", row.json["inDate"].get<std::string>(), ""}});
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    EXPECT_TRUE(r.json["Responses"][0].at("nickname").is_null());
    EXPECT_EQ(r.json["Responses"][0], backend::replyRows(c->readOwnRows("userInfo")).at(0));
}

// A column an older store lacked is added on open and stands last in the stored row, whatever its
// place among the table's columns: a read of several rows still answers each cell from its own.
TEST_P(StoreTest, TransactionReadFindsAColumnAddedToAnOlderStore) {
    {
        auto db = otherConnection();
        service.reset();
        db->exec("ALTER TABLE \"t_userWindow\" DROP COLUMN \"guild\"");
    }
    open();
    Player p = makePlayer("max");
    ASSERT_TRUE(
        p.client->updateRow(update("userWindow", p.userWindow).set("guild", "late, (but) \"here\"")).ok());
    Reply r = p.client->transactionRead({{"userWindow", p.userWindow, ""}, {"userInfo", p.userInfo, ""}});
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    const auto& rs = r.json["Responses"];
    EXPECT_EQ(rs[0], backend::replyRows(p.client->readOwnRows("userWindow")).at(0));
    EXPECT_EQ(backend::columnText(rs[0], "guild"), "late, (but) \"here\"");
    EXPECT_EQ(rs[1], backend::replyRows(p.client->readOwnRows("userInfo")).at(0));
}

TEST_P(StoreTest, StoreSurvivesAReopenWithEverythingIntact) {
    std::string userInfo, gamerId;
    {
        Player p = makePlayer("judy");
        ASSERT_TRUE(operatorWrite({update("userInfo", p.userInfo).add("money", 1234).add("thumbUp", 40),
                                   update("toy", p.toy).set("sendRexTime", "2026-06-02 10:00:00")})
                        .ok());
        ASSERT_TRUE(p.client->redeemCoupon(testcoupons::kMoney).ok());
        userInfo = p.userInfo;
        gamerId = p.gamerId;
    }
    reopen();
    auto c = newClient();
    ASSERT_TRUE(c->initialize().ok());
    Reply login = c->customLogin("id_judy", "pw_judy_secret");
    ASSERT_TRUE(login.ok()) << login.status;
    EXPECT_EQ(own(*c, "userInfo", "money"), 1234);
    EXPECT_EQ(backend::columnText(backend::replyRows(c->readOwnRows("toy")).at(0), "sendRexTime"),
              "2026-06-02 10:00:00");
    EXPECT_EQ(backend::columnText(backend::replyRows(c->readOwnRows("userInfo")).at(0), "inDate"), userInfo);
    Reply mine = c->rankOwn("rank-thumbUp");
    ASSERT_EQ(mine.json["rows"].size(), 1u);
    EXPECT_EQ(backend::cellInt(mine.json["rows"][0]["score"]), 40);
    EXPECT_EQ(c->redeemCoupon(testcoupons::kMoney).status, "409");
    // New ids after the reopen stay unique.
    Reply g = c->insertRow("guildPublic", {{"mySite", std::string("After")}});
    ASSERT_TRUE(g.ok());
    EXPECT_NE(g.json["inDate"], userInfo);
    EXPECT_NE(g.json["inDate"], gamerId);
}

// Values come as bare numbers and texts or as typed cells ({"N": ...} / {"S": ...}); every write that
// takes a value stores what the cell says.
TEST_P(StoreTest, TypedValueCellsReachTheirColumns) {
    RawPlayer p = rawPlayer("kate");
    using backend::Json;
    ASSERT_TRUE(raw(backend::op::kInsertRow, p.session,
                    {{"table", "guildPublic"},
                     {"columns",
                      {{{"column", "mySite"}, {"value", {{"S", "Isle"}}}},
                       {{"column", "guildName"}, {"value", {{"S", "club"}}}}}}})
                    .ok());
    EXPECT_EQ(backend::columnText(ownRow(p.session, "guildPublic"), "mySite"), "Isle");
    EXPECT_EQ(backend::columnText(ownRow(p.session, "guildPublic"), "guildName"), "club");
    struct Case {
        const char* what;
        const char* column;
        const char* op;
        Json value;
        std::int64_t expect;
    };
    const Case cases[] = {{"number cell of a text", "money", "set", {{"N", "7"}}, 7},
                          {"number cell of a number", "money", "add", {{"N", 5}}, 12},
                          {"text cell of a number", "exp", "set", {{"S", "30"}}, 30},
                          {"bare number", "exp", "add", 2, 32}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Holdings take values from the server's own writes (the operator's here).
        Reply r = service->operatorWrite(
            {{"updates",
              Json::array({{{"table", "userInfo"},
                            {"inDate", p.userInfo},
                            {"ops", {{{"column", k.column}, {"op", k.op}, {"value", k.value}}}}}})}});
        ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
        EXPECT_EQ(backend::columnInt(ownRow(p.session, "userInfo"), k.column), k.expect);
    }
    Reply where = raw(backend::op::kUpdateRowWhere, p.session,
                      {{"table", "guildPublic"},
                       {"column", "mySite"},
                       {"value", {{"S", "Isle"}}},
                       {"ops", {{{"column", "guildMark"}, {"op", "set"}, {"value", {{"S", "star"}}}}}}});
    ASSERT_TRUE(where.ok()) << where.status << " " << where.message;
    EXPECT_EQ(backend::columnText(ownRow(p.session, "guildPublic"), "guildMark"), "star");
}

// Numbers a column cannot hold are refused with "400", never wrapped or rounded into something else:
// 2^64 - 1 read as a signed number would be -1, a 23-digit integer or 1e300 arrives as floating point.
TEST_P(StoreTest, NumbersOutOfRangeAreRefusedAndChangeNothing) {
    RawPlayer p = rawPlayer("liam");
    using backend::Json;
    const Json huge = Json::parse("18446744073709551615");
    const Json digits23 = Json::parse("12345678901234567890123");
    const Json e300 = Json::parse("1e300");
    // A holding's value as the server's own writes (the operator's here) give it.
    auto set = [&](const char* op, Json value) {
        return service->operatorWrite(
            {{"updates",
              Json::array({{{"table", "userInfo"},
                            {"inDate", p.userInfo},
                            {"ops", {{{"column", "money"}, {"op", op}, {"value", std::move(value)}}}}}})}});
    };
    struct Case {
        const char* what;
        Reply reply;
    };
    const Case cases[] = {
        {"2^64-1 set", set("set", huge)},
        {"2^64-1 added", set("add", huge)},
        {"2^64-1 in a number cell", set("set", {{"N", huge}})},
        {"2^64-1 as a number cell's text", set("set", {{"N", "18446744073709551615"}})},
        {"23 digits", set("set", digits23)},
        {"23 digits in a cell", set("add", {{"N", digits23}})},
        {"1e300", set("set", e300)},
        {"fraction", set("add", Json(1.5))},
        {"insert of 2^64-1",
         raw(backend::op::kInsertRow, p.session,
             {{"table", "guildPublic"}, {"columns", {{{"column", "mySite"}, {"value", huge}}}}})},
        {"poll cursor 2^64-1", raw(backend::op::kChatPoll, p.session, {{"cursor", huge}})},
        {"settlement key of 2^64-1",
         raw(backend::op::kSettleMatch, p.session, {{"key", huge}, {"outcome", "win"}})},
        {"public table limit 23 digits",
         raw(backend::op::kReadPublicTable, p.session, {{"table", "userWindow"}, {"limit", digits23}})},
        {"draw count 2^64-1",
         raw(backend::op::kDraw, p.session, {{"drawId", "draw-bronz-v1"}, {"count", huge}})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.reply.status, "400") << k.reply.message;
    }
    const Json row = ownRow(p.session, "userInfo");
    EXPECT_EQ(backend::columnInt(row, "money"), 0);
    EXPECT_EQ(backend::columnInt(row, "thumbUp"), 0);
    EXPECT_TRUE(ownRow(p.session, "guildPublic").is_null());
}

// An update by key column touches only the caller's rows of a public table, and "nothing of yours
// matched" is one answer whether another player holds the value or nobody does: the call tells nothing
// about other players' values.
TEST_P(StoreTest, UpdateByKeyAnswersAlikeWhetherOrNotOthersHoldTheValue) {
    RawPlayer a = rawPlayer("mona");
    RawPlayer b = rawPlayer("nils");
    using backend::Json;
    ASSERT_TRUE(
        raw(backend::op::kInsertRow, a.session,
            {{"table", "guildPublic"}, {"columns", {{{"column", "mySite"}, {"value", "Secret Isle"}}}}})
            .ok());
    auto where = [&](const RawPlayer& p, const char* table, const char* column, Json value) {
        return raw(backend::op::kUpdateRowWhere, p.session,
                   {{"table", table},
                    {"column", column},
                    {"value", std::move(value)},
                    {"ops",
                     {{{"column", std::string(table) == "guildPublic" ? "guildMark" : "money"},
                       {"op", "set"},
                       {"value", 9}}}}});
    };
    Reply held = where(b, "guildPublic", "mySite", "Secret Isle");
    Reply nobody = where(b, "guildPublic", "mySite", "No Such Isle");
    EXPECT_EQ(held.status, "404");
    EXPECT_EQ(held.status, nobody.status);
    EXPECT_EQ(held.message, nobody.message);
    EXPECT_EQ(held.error, nobody.error);
    // Private tables are not for this call (their values would be probed the same way).
    EXPECT_EQ(where(b, "userInfo", "money", 0).status, "400");
    EXPECT_EQ(backend::columnInt(ownRow(b.session, "userInfo"), "money"), 0);
    EXPECT_EQ(backend::columnText(ownRow(a.session, "guildPublic"), "guildMark"), "none");
    // The owner's own rows are found and written.
    Reply own = where(a, "guildPublic", "mySite", "Secret Isle");
    ASSERT_TRUE(own.ok()) << own.status << " " << own.message;
    EXPECT_EQ(own.json["updated"], 1);
    EXPECT_EQ(backend::columnText(ownRow(a.session, "guildPublic"), "guildMark"), "9");
}

namespace {
const backend::Schema& schema() {
    static const backend::Schema s;
    return s;
}
// A row's bytes as the store counts them against its caps: every column's name, 11 bytes a number,
// a text's bytes.
std::size_t countedBytes(const std::string& table, const backend::Json& row) {
    const backend::TableDef* t = schema().table(table);
    std::size_t bytes = 0;
    for (const auto& c : t->columns)
        bytes += c.name.size() + (c.number ? 11 : backend::columnText(row, c.name).size());
    return bytes;
}
// The text that leaves `column` of the row one byte short of (`over` = 0) or `over` bytes past its
// table's cap.
std::string fillingText(const std::string& table, const backend::Json& row, const std::string& column,
                        std::size_t over) {
    const std::size_t cap = schema().table(table)->maxRowBytes;
    const std::size_t others = countedBytes(table, row) - backend::columnText(row, column).size();
    return std::string(cap - others + over, 'x');
}
} // namespace

// Each table's rows have a cap of their own: a write that would take a row past it answers "413" and
// changes nothing, whether it inserts, sets or claims the text; a row at its cap is stored whole.
TEST_P(StoreTest, RowsAreCappedPerTable) {
    RawPlayer p = rawPlayer("ines");
    using backend::Json;
    const std::string island =
        raw(backend::op::kInsertRow, p.session, {{"table", "guildPublic"}}).json["inDate"];
    const std::string toy = raw(backend::op::kInsertRow, p.session, {{"table", "toy"}}).json["inDate"];
    auto set = [&](const std::string& table, const std::string& id, const std::string& column,
                   const std::string& v) {
        return raw(
            backend::op::kUpdateRow, p.session,
            {{"table", table}, {"inDate", id}, {"ops", {{{"column", column}, {"op", "set"}, {"value", v}}}}});
    };
    auto claim = [&](const std::string& table, const std::string& id, const std::string& column,
                     const std::string& v) {
        return raw(backend::op::kClaimColumn, p.session,
                   {{"table", table}, {"inDate", id}, {"column", column}, {"value", v}});
    };
    // A rental's end is the server's to write (the operator's here), as its owner's.
    auto rental = [&](const std::string&, const std::string& id, const std::string& column,
                      const std::string& v) {
        return service->operatorWrite(
            {{"updates", Json::array({{{"table", "toy"},
                                       {"inDate", id},
                                       {"ops", {{{"column", column}, {"op", "set"}, {"value", v}}}}}})}});
    };
    struct Case {
        const char* name;
        std::string table, id, column;
        std::function<Reply(const std::string&, const std::string&, const std::string&, const std::string&)>
            write;
    };
    const std::vector<Case> cases = {
        {"public window, set", "userWindow", p.userWindow, "guild", set},
        {"public island, set", "guildPublic", island, "mySite", set},
        {"public island, claim", "guildPublic", island, "guildMark", claim},
        {"own toy row, the server's write", "toy", toy, "sendRexTime", rental},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Json before = ownRow(p.session, k.table);
        const std::string kept = backend::columnText(before, k.column);
        Reply over = k.write(k.table, k.id, k.column, fillingText(k.table, before, k.column, 1));
        EXPECT_EQ(over.status, "413") << over.message;
        EXPECT_NE(over.message.find(k.table), std::string::npos) << over.message;
        EXPECT_EQ(backend::columnText(ownRow(p.session, k.table), k.column), kept);
        const std::string full = fillingText(k.table, before, k.column, 0);
        Reply atCap = k.write(k.table, k.id, k.column, full);
        ASSERT_TRUE(atCap.ok()) << atCap.status << " " << atCap.message;
        EXPECT_EQ(backend::columnText(ownRow(p.session, k.table), k.column), full);
        // Shrinking is always allowed.
        EXPECT_TRUE(k.write(k.table, k.id, k.column, "none").ok());
    }
    // A new row is held to the cap too.
    RawPlayer q = rawPlayer("jens");
    const Json blank = ownRow(p.session, "guildPublic");
    Reply big = raw(
        backend::op::kInsertRow, q.session,
        {{"table", "guildPublic"},
         {"columns", {{{"column", "mySite"}, {"value", fillingText("guildPublic", blank, "mySite", 64)}}}}});
    EXPECT_EQ(big.status, "413");
    EXPECT_TRUE(ownRow(q.session, "guildPublic").is_null());
}

// A player's storage is bounded: one island row, and all of a player's rows together hold no more
// than the game needs, however they are filled (each row alone may grow to its table's cap).
TEST_P(StoreTest, EachPlayerStoresOneIslandAndABoundedAmountInAll) {
    RawPlayer p = rawPlayer("olaf");
    using backend::Json;
    auto island = [&](const std::string& name) {
        return raw(backend::op::kInsertRow, p.session,
                   {{"table", "guildPublic"}, {"columns", {{{"column", "mySite"}, {"value", name}}}}});
    };
    Reply first = island("One");
    ASSERT_TRUE(first.ok());
    for (int i = 0; i < 3; ++i) {
        Reply again = island("Another " + std::to_string(i));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.json["inDate"], first.json["inDate"]); // the row that exists
    }
    Reply rows = raw(backend::op::kReadOwnRows, p.session, {{"table", "guildPublic"}});
    EXPECT_EQ(backend::replyRows(rows).size(), 1u);

    for (const char* table : {"userTicket", "toyCastle"})
        ASSERT_TRUE(raw(backend::op::kInsertRow, p.session, {{"table", table}}).ok());
    const std::string toy = raw(backend::op::kInsertRow, p.session, {{"table", "toy"}}).json["inDate"];
    auto setText = [&](const char* table, const std::string& id, const char* column, const std::string& v) {
        return raw(
            backend::op::kUpdateRow, p.session,
            {{"table", table}, {"inDate", id}, {"ops", {{{"column", column}, {"op", "set"}, {"value", v}}}}});
    };
    // A rental's end is the server's to write (the operator's here); the player's room counts it too.
    auto setRental = [&](const std::string& v) {
        return service->operatorWrite(
            {{"updates",
              Json::array({{{"table", "toy"},
                            {"inDate", toy},
                            {"ops", {{{"column", "sendRexTime"}, {"op", "set"}, {"value", v}}}}}})}});
    };
    const auto full = [&](const char* table, const char* column) {
        return fillingText(table, ownRow(p.session, table), column, 0);
    };
    EXPECT_TRUE(setText("userWindow", p.userWindow, "guild", full("userWindow", "guild")).ok());
    const std::string mark = full("guildPublic", "guildMark");
    Reply over = setText("guildPublic", first.json["inDate"], "guildMark", mark);
    EXPECT_EQ(over.status, "413") << over.message;
    EXPECT_NE(over.message.find("player's storage"), std::string::npos) << over.message;
    EXPECT_EQ(backend::columnText(ownRow(p.session, "guildPublic"), "guildMark"), "none");
    // The server's own writes count too: a rental's end (the operator's write here).
    Reply rentalOver = setRental(std::string(3000, 'x'));
    EXPECT_EQ(rentalOver.status, "413") << rentalOver.message;
    EXPECT_EQ(backend::columnText(ownRow(p.session, "toy"), "sendRexTime"), "0000-00-00 00:00:00");
    // Shrinking is always allowed, and frees room for the rest.
    EXPECT_TRUE(setText("userWindow", p.userWindow, "guild", "none").ok());
    EXPECT_TRUE(setText("guildPublic", first.json["inDate"], "guildMark", mark).ok());
    // Another player's room is its own.
    RawPlayer q = rawPlayer("pam");
    EXPECT_TRUE(raw(backend::op::kUpdateRow, q.session,
                    {{"table", "userWindow"},
                     {"inDate", q.userWindow},
                     {"ops",
                      {{{"column", "guild"},
                        {"op", "set"},
                        {"value", fillingText("userWindow", ownRow(q.session, "userWindow"), "guild", 0)}}}}})
                    .ok());
}

// A list of public rows comes a page at a time, each page bounded in bytes however large the rows
// are, and the game's reader pages through to the whole list. A page is made into its reply after
// the store's lock is let go: another client's call is served meanwhile.
TEST_P(StoreTest, PublicListsComeInBoundedPagesBuiltOutsideTheLock) {
    std::vector<RawPlayer> players;
    for (int i = 0; i < 100; ++i) {
        players.push_back(rawPlayer("isle" + std::to_string(i)));
        const std::string id =
            raw(backend::op::kInsertRow, players.back().session, {{"table", "guildPublic"}}).json["inDate"];
        const backend::Json row = ownRow(players.back().session, "guildPublic");
        ASSERT_TRUE(raw(backend::op::kUpdateRow, players.back().session,
                        {{"table", "guildPublic"},
                         {"inDate", id},
                         {"ops",
                          {{{"column", "mySite"},
                            {"op", "set"},
                            {"value", fillingText("guildPublic", row, "mySite", 0)}}}}})
                        .ok());
    }
    std::size_t seen = 0;
    std::int64_t offset = 0;
    for (int page = 0; page < 100; ++page) {
        Reply r = raw(backend::op::kReadPublicTable, players[0].session,
                      {{"table", "guildPublic"}, {"limit", 100}, {"offset", offset}});
        ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
        EXPECT_LE(r.json.dump().size(), backend::kMaxListReplyBytes + 64);
        seen += backend::replyRows(r).size();
        if (!r.json.contains("next")) break;
        EXPECT_EQ(r.json["next"], offset + static_cast<std::int64_t>(backend::replyRows(r).size()));
        offset = r.json["next"];
    }
    EXPECT_EQ(seen, 100u);
    EXPECT_GT(offset, 0); // it took more than one page
    // The game's reader gets the list whole.
    Player reader = makePlayer("reader");
    Reply all = reader.client->readPublicTable("guildPublic");
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(backend::replyRows(all).size(), 100u);
    EXPECT_EQ(backend::replyRows(reader.client->readPublicTable("guildPublic", 30)).size(), 30u);

    // While a page is being made, another client's read of the store goes through.
    service.reset();
    backend::SqliteOptions o = options();
    int served = 0;
    o.replyBuilding = [&] {
        auto other = std::async(std::launch::async, [&] {
            return raw(backend::op::kReadOwnRows, players[1].session, {{"table", "userInfo"}});
        });
        if (other.wait_for(std::chrono::seconds(30)) == std::future_status::ready && other.get().ok())
            ++served;
    };
    service = std::make_unique<backend::SqliteService>(o);
    Reply page = raw(backend::op::kReadPublicTable, players[0].session, {{"table", "guildPublic"}});
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(served, 1);
}

TT_ON_BOTH_STORES(StoreTest);
