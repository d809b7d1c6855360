// Conditional updates ("only while this column still holds that value") and claims (read and reset
// in one step): the primitives a retried level-up, a ticket claim or a grant by transaction id rest on.
#include "services/backend_fixture.h"

using namespace betest;
using backend::update;
using backend::Value;

namespace {} // namespace

// The condition is checked against what is stored when the write happens: a matching one applies the
// whole update, a stale one answers "409" and changes nothing, in a transaction not even the other rows.
// StoreTest's cases of this file as a suite of their own: the test program holds other files' too.
class ConditionalStoreTest : public StoreTest {};

TEST_P(ConditionalStoreTest, ConditionalUpdatesApplyOnlyWhileTheColumnHoldsTheValue) {
    // The server's own writes of holdings are the ones that carry conditions (players write none).
    Player p = makePlayer("cora");
    Client& c = *p.client;
    const auto setInfo = [&](const std::string& row, std::int64_t level, std::int64_t money) {
        ASSERT_TRUE(operatorWrite({update("userInfo", row).set("level", level).set("money", money)}).ok());
    };
    setInfo(p.userInfo, 3, 100);
    struct Case {
        const char* name;
        std::string column;
        Value expected;
        bool applies;
    };
    const std::vector<Case> cases = {
        {"number matches", "level", std::int64_t{3}, true},
        {"number is stale", "level", std::int64_t{2}, false},
        {"number given as text", "level", std::string("3"), true},
        {"other column matches", "money", std::int64_t{100}, true},
        {"other column is stale", "money", std::int64_t{99}, false},
    };
    for (const auto& k : cases) {
        setInfo(p.userInfo, 3, 100);
        Reply r = operatorWrite(
            {update("userInfo", p.userInfo).onlyIf(k.column, k.expected).add("money", 5).set("level", 4)});
        if (k.applies) {
            EXPECT_TRUE(r.ok()) << k.name << ": " << r.status << " " << r.message;
            EXPECT_EQ(own(c, "userInfo", "money"), 105) << k.name;
            EXPECT_EQ(own(c, "userInfo", "level"), 4) << k.name;
        } else {
            EXPECT_EQ(r.status, "409") << k.name;
            EXPECT_EQ(r.error, "ConditionFailedException") << k.name;
            EXPECT_EQ(own(c, "userInfo", "money"), 100) << k.name;
            EXPECT_EQ(own(c, "userInfo", "level"), 3) << k.name;
        }
    }

    // A text column as the condition (the player's public row carries the nickname).
    EXPECT_TRUE(
        operatorWrite({update("userWindow", p.userWindow).onlyIf("Nick", "cora").add("win", 1)}).ok());
    EXPECT_EQ(
        operatorWrite({update("userWindow", p.userWindow).onlyIf("Nick", "someone").add("win", 1)}).status,
        "409");
    EXPECT_EQ(own(c, "userWindow", "win"), 1);

    // The level-up retry: the second of two identical tries finds the level moved on and does nothing.
    setInfo(p.userInfo, 3, 100);
    const auto levelUp =
        update("userInfo", p.userInfo).onlyIf("level", std::int64_t{3}).set("level", 4).add("money", -30);
    EXPECT_TRUE(operatorWrite({levelUp}).ok());
    EXPECT_EQ(operatorWrite({levelUp}).status, "409");
    EXPECT_EQ(own(c, "userInfo", "money"), 70);

    // In a transaction a stale condition on the second row rolls the first back.
    Reply tx =
        operatorWrite({update("userInfo", p.userInfo).add("money", 10),
                       update("userTicket", p.userTicket).onlyIf("gold", std::int64_t{5}).add("gold", 1)});
    EXPECT_EQ(tx.status, "409");
    EXPECT_EQ(own(c, "userInfo", "money"), 70);
    EXPECT_EQ(own(c, "userTicket", "gold"), 0);
}

// The checks before the condition keep their answers: another's row is "403" whatever the condition
// says (so a condition tells nothing about another player's row), a missing row "404", a bad
// condition column "400" / "405"; and a condition that holds does not excuse a holding below 0.
TEST_P(ConditionalStoreTest, ConditionalUpdatesKeepTheirOtherChecks) {
    Player a = makePlayer("dana");
    Player b = makePlayer("eric");
    struct Case {
        const char* name;
        Reply reply;
        const char* status;
    };
    std::vector<Case> cases;
    const auto guild = [](const std::string& row) { return update("userWindow", row).set("guild", "club"); };
    cases.push_back({"another's row, condition true",
                     b.client->updateRow(guild(a.userWindow).onlyIf("Nick", "dana")), "403"});
    cases.push_back({"another's row, condition false",
                     b.client->updateRow(guild(a.userWindow).onlyIf("Nick", "nobody")), "403"});
    cases.push_back({"missing row",
                     a.client->updateRow(guild("2001-01-01T00:00:00.000Z").onlyIf("Nick", "dana")), "404"});
    cases.push_back({"unknown condition column",
                     a.client->updateRow(guild(a.userWindow).onlyIf("nope", std::int64_t{1})), "400"});
    cases.push_back({"reserved condition column",
                     a.client->updateRow(guild(a.userWindow).onlyIf("owner", a.gamerId)), "405"});
    cases.push_back({"text for a number condition",
                     a.client->updateRow(guild(a.userWindow).onlyIf("win", "one")), "400"});
    cases.push_back(
        {"a held column under a true condition",
         a.client->updateRow(update("userInfo", a.userInfo).onlyIf("level", std::int64_t{1}).add("money", 1)),
         "403"});
    cases.push_back(
        {"holding below 0 under a true condition",
         operatorWrite({update("userInfo", a.userInfo).onlyIf("level", std::int64_t{1}).add("money", -1)}),
         "400"});
    for (const auto& k : cases)
        EXPECT_EQ(k.reply.status, k.status) << k.name << ": " << k.reply.message;
    EXPECT_EQ(own(*a.client, "userInfo", "money"), 0);
    EXPECT_EQ(backend::columnText(backend::replyRows(a.client->readOwnRows("userWindow")).at(0), "guild"),
              "none");
}

// A claim hands out what the column held and leaves it reset, so a reward is collected once: a second
// claim gets the reset value. Holdings cannot be reset below 0; the row must be the caller's.
TEST_P(ConditionalStoreTest, ClaimsReadAndResetInOneStep) {
    Player a = makePlayer("fay");
    Player b = makePlayer("gus");
    Client& c = *a.client;
    ASSERT_TRUE(operatorWrite({update("userTicket", a.userTicket).set("checkGold", 3).set("gold", 2)}).ok());

    Reply first = c.claim("userTicket", a.userTicket, "checkGold");
    ASSERT_TRUE(first.ok()) << first.status << " " << first.message;
    EXPECT_EQ(backend::cellInt(first.json["value"]), 3);
    Reply second = c.claim("userTicket", a.userTicket, "checkGold");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(backend::cellInt(second.json["value"]), 0);

    // A held column is claimed only into its starting value; a column of the player's into any.
    EXPECT_EQ(c.claim("userTicket", a.userTicket, "gold", std::int64_t{1}).status, "403");
    EXPECT_EQ(own(c, "userTicket", "gold"), 2);
    Reply nick = c.claim("userWindow", a.userWindow, "Nick", std::string("renamed"));
    ASSERT_TRUE(nick.ok());
    EXPECT_EQ(backend::cellText(nick.json["value"]), "fay");

    struct Case {
        const char* name;
        Reply reply;
        const char* status;
    };
    std::vector<Case> cases;
    cases.push_back({"another's row", b.client->claim("userTicket", a.userTicket, "gold"), "403"});
    cases.push_back({"missing row", c.claim("userTicket", "2001-01-01T00:00:00.000Z", "gold"), "404"});
    cases.push_back({"unknown column", c.claim("userTicket", a.userTicket, "platinum"), "400"});
    cases.push_back({"reserved column", c.claim("userTicket", a.userTicket, "inDate"), "405"});
    cases.push_back(
        {"holding reset below 0", c.claim("userTicket", a.userTicket, "gold", std::int64_t{-1}), "403"});
    cases.push_back({"operator's table", c.claim("chartNum", c.chartNumRead().rowId, "ShopInfo"), "403"});
    cases.push_back({"unknown table", c.claim("nope", a.userTicket, "gold"), "404"});
    for (const auto& k : cases)
        EXPECT_EQ(k.reply.status, k.status) << k.name << ": " << k.reply.message;
    EXPECT_EQ(own(c, "userTicket", "gold"), 2);
}

TT_ON_BOTH_STORES(ConditionalStoreTest);
