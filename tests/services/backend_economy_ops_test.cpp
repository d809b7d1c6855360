// The economy's server operations: each prices and grants from the server's charts, refuses what the
// player cannot pay for ("400"), does not own ("403") or that changed meanwhile ("409"), and under one
// key acts once: a retry after a lost reply gets the first answer and changes nothing, on one server
// or two sharing a store.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "services/backend/fault_service.h"
#include "services/backend/purchases.h"
#include "services/backend/rating.h"
#include "services/backend_fixture.h"

using namespace betest;
using backend::Json;

namespace {

// Drives the economy's server operations through real settlements and purchases and checks the
// stored rows after each. Most cases act as one player whose client talks to the service through a
// fault-injecting wrapper, so a reply can be dropped after the work is done; others send raw calls
// with a session, to two servers at once or to a forked one. The recurring pattern is to prepare
// holdings, snapshot the rows, send an operation under a key, then compare the rows and the reply.
// Keys belong to a player: the same key sent by two players names two separate actions.
class EconomyOpsTest : public StoreTest {
  protected:
    // A skip in the base SetUp only returns from that function, so it has to be asked about here
    // before service is dereferenced. The wrapper is built before the player because the player's
    // client is given its address.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        faults = std::make_unique<backend::FaultService>(*service);
        p = makePlayer("trader", faults.get());
    }
    // Reads go through the player's own client, and therefore through faults as well; a fault
    // armed for another operation leaves them alone.
    std::int64_t held(const std::string& table, const std::string& column) {
        return own(*p.client, table, column);
    }
    // Whole rows are kept, not chosen columns, so comparing two snapshots also catches a change in
    // a column no case thought to name.
    Json everything() {
        Json all = Json::object();
        for (const char* t : {"userInfo", "userTicket", "toy", "toyCastle", "userWindow"})
            all[t] = p.client->readOwnRows(t).json;
        return all;
    }
    // Declared before p on purpose of lifetime: members are destroyed in reverse order, so the
    // client that points at this wrapper goes first.
    std::unique_ptr<backend::FaultService> faults;
    Player p;
};

// The caller reports only the outcome and the kinds earned; rating, tier and amounts are expected
// to come from the stored thumbUp. A win at 0 gives 32 and tier 1, so one ticket of the earned
// kind; a win at 8000 gives 8032 and tier 3, so three of each.
TEST_P(EconomyOpsTest, SettlementRatesFromTheStoredRatingAndGrantsByTier) {
    // ratingBefore is stored before the settlement; rating, tier and chips are what the reply and
    // the rows must show after it.
    struct Case {
        const char* name;
        int ratingBefore;
        const char* outcome;
        std::array<bool, 3> earned;
        int rating, tier, chips;
        const char* record; // the userWindow column counted
    };
    // The two loss rows pin the floors: 0 stays 0, and 2710 gives up only 10 because tier 2 starts
    // at 2700. An opponent who left counts as a win in the record but adds 12 to the rating, not
    // 32.
    const Case cases[] = {
        {"a first win", 0, "win", {true, false, false}, 32, 1, 15, "win"},
        {"a loss at 0 stays at 0", 0, "lose", {false, false, false}, 0, 1, 15, "loose"},
        {"a draw keeps the rating", 1000, "draw", {false, true, false}, 1000, 1, 35, "draw"},
        {"a loss stops at the tier's start", 2710, "lose", {false, false, false}, 2700, 2, 69, "loose"},
        {"a tier-3 win earns three of each kind", 8000, "win", {true, true, true}, 8032, 3, 269, "win"},
        {"the opponent left the card game", 0, "left", {true, false, false}, 12, 1, 15, "win"},
    };
    // A fresh player for each case keeps the counters exact: the record column must end at 1 and
    // the tickets at the tier, with nothing carried over from the case before.
    int n = 0;
    for (const Case& c : cases) {
        Player q = makePlayer("settle" + std::to_string(n++));
        give(q, "userInfo", "thumbUp", c.ratingBefore);
        // A settlement pays no money here, so a known 250 gives the wallet check below something
        // other than zero to match.
        give(q, "userInfo", "money", 250);
        // All the players use the key "match" and each is still paid in full, which holds only
        // because a key is looked up per player.
        const Reply r = q.client->settleMatch("match", c.outcome, c.earned, "HUMAN", Json::array());
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.status << " " << r.message;
        // The answer's wallet is the one the settlement committed.
        EXPECT_EQ(r.json.value("money", -1), own(*q.client, "userInfo", "money")) << c.name;
        // The fallback of -1 is a value no holding can have, so a field absent from the reply
        // fails the comparison instead of passing as 0.
        EXPECT_EQ(r.json.value("timeChip", -1), own(*q.client, "userInfo", "timeChip")) << c.name;
        EXPECT_EQ(r.json.value("rating", -1), c.rating) << c.name;
        EXPECT_EQ(r.json.value("tier", -1), c.tier) << c.name;
        EXPECT_EQ(r.json.value("timeChips", -1), c.chips) << c.name;
        EXPECT_EQ(own(*q.client, "userInfo", "thumbUp"), c.rating) << c.name;
        EXPECT_EQ(own(*q.client, "userInfo", "timeChip"), c.chips) << c.name;
        // The rating is held twice, in the private userInfo row and in the public userWindow row;
        // both must move in the same settlement.
        EXPECT_EQ(own(*q.client, "userWindow", "thumbUp"), c.rating) << c.name;
        EXPECT_EQ(own(*q.client, "userWindow", c.record), 1) << c.name;
        const char* kinds[3] = {"bronz", "silver", "gold"};
        const char* checks[3] = {"checkBronz", "checkSilver", "checkGold"};
        for (int k = 0; k < 3; ++k) {
            // Tickets and their check columns rise by the tier, while the userWindow column of the
            // same name counts matches and rises by 1. The tier-3 win therefore leaves 3, 3 and 1
            // for each kind.
            EXPECT_EQ(own(*q.client, "userTicket", kinds[k]), c.earned[k] ? c.tier : 0)
                << c.name << " " << kinds[k];
            EXPECT_EQ(own(*q.client, "userTicket", checks[k]), c.earned[k] ? c.tier : 0) << c.name;
            EXPECT_EQ(own(*q.client, "userWindow", kinds[k]), c.earned[k] ? 1 : 0) << c.name;
        }
    }
}

// The fault of a result paid twice: the reply of a settlement is lost after the commit and Retry sends
// it again under the match's key.
TEST_P(EconomyOpsTest, ASettlementWhoseReplyWasLostIsPaidOnce) {
    // The fault drops the answer, not the request: the caller sees "503" although the ticket is
    // already in the row, as the next two checks show.
    faults->loseReply(backend::op::kSettleMatch);
    const Reply lost = p.client->settleMatch("match-7", "win", {true, false, false}, "", Json::array());
    EXPECT_EQ(lost.status, "503");
    EXPECT_EQ(held("userTicket", "bronz"), 1);
    // Taken after the lost try, so it already contains the payment; the retry has to leave exactly
    // this.
    const Json after = everything();
    const Reply retry = p.client->settleMatch("match-7", "win", {true, false, false}, "", Json::array());
    ASSERT_TRUE(retry.ok()) << retry.status;
    EXPECT_TRUE(retry.json.value("repeat", false));
    // 32 is one win from 0. A settlement paid again would have rated a second win and answered 64.
    EXPECT_EQ(retry.json.value("rating", -1), 32);
    EXPECT_EQ(everything(), after) << "bronze 1, time chips 15, wins 1 stay so";
    EXPECT_EQ(held("userTicket", "bronz"), 1);
    EXPECT_EQ(held("userInfo", "timeChip"), 15);
    EXPECT_EQ(held("userWindow", "win"), 1);
    // The same key asking for another result is no retry.
    EXPECT_EQ(p.client->settleMatch("match-7", "lose", {false, false, false}, "", Json::array()).status,
              "409");
}

// A settlement's updates go out with its next statement and are judged there: whichever of its three
// rows cannot take its addition, the settlement is refused as a whole, before anything is committed,
// and its key is not spent.
TEST_P(EconomyOpsTest, ASettlementRefusedByAnyOfItsRowsChangesNothing) {
    // The largest signed 32-bit value: a column already holding it cannot take even the single
    // ticket or win that a settlement adds.
    const std::int64_t top = 2147483647;
    const std::pair<const char*, const char*> full[] = {
        {"userTicket", "bronz"}, {"userInfo", "timeChip"}, {"userWindow", "win"}};
    int n = 0;
    // One row at a time is full while the other two could take their additions, so a settlement
    // that was not rolled back as a whole would show in one of those.
    for (const auto& [table, column] : full) {
        SCOPED_TRACE(std::string(table) + "." + column);
        Player q = makePlayer("full" + std::to_string(n++));
        give(q, table, column, top);
        Json before = Json::object();
        for (const char* t : {"userInfo", "userTicket", "userWindow"})
            before[t] = q.client->readOwnRows(t).json;
        const Reply r = q.client->settleMatch("m", "win", {true, false, false}, "", Json::array());
        EXPECT_EQ(r.status, "400") << r.message;
        // "400" also stands for other refusals, such as a price that cannot be paid; the message
        // shows that it was the range that stopped this one.
        EXPECT_NE(r.message.find("out of range"), std::string::npos) << r.message;
        for (const char* t : {"userInfo", "userTicket", "userWindow"})
            EXPECT_EQ(q.client->readOwnRows(t).json, before[t]) << t;
        // give stores the value rather than adding it, so 0 makes room again and the same key can
        // be tried.
        give(q, table, column, 0);
        const Reply again = q.client->settleMatch("m", "win", {true, false, false}, "", Json::array());
        ASSERT_TRUE(again.ok()) << again.status << " " << again.message;
        // The fallback is true so that a reply without the flag fails too: this must count as a
        // first settlement, not as a repeat of the refused one.
        EXPECT_FALSE(again.json.value("repeat", true));
        // 32 is exactly one win from 0, so the refused try left no rating behind.
        EXPECT_EQ(own(*q.client, "userInfo", "thumbUp"), 32);
    }
}

// A settlement of a session this server met before sends the session's check with its first locks,
// taken for the player the session was then: whatever became of the session since, the settlement
// is refused as any call of it is, before its key is looked at, and changes nothing; a session whose
// player was renamed meanwhile settles as the player the store knows now.
TEST_P(EconomyOpsTest, ASettlementOfASessionMetBeforeIsJudgedOnTheSessionAsItIsNow) {
    using backend::op::kCustomLogin;
    using backend::op::kSettleMatch;
    // meanwhile runs between the first settlement and the second; key is the one the second is
    // sent under, status and error the refusal it must get.
    struct Case {
        const char* name;
        std::function<void(const std::string& nick)> meanwhile;
        const char* key;
        const char* status;
        const char* error;
    };
    // A new login with the player's credentials replaces the session in use, which then answers
    // "401". It works only because id and password are built from the nick just as the raw
    // player's are.
    auto signInElsewhere = [&](const std::string& nick) {
        ASSERT_TRUE(
            raw(kCustomLogin, "", {{"id", "raw_" + nick}, {"password", "pw_" + nick + "_secret"}}).ok());
    };
    // The clock is moved by 169 hours, one more than a week, and is not moved back. The case after
    // it is unaffected because its player signs in after the jump.
    const Case cases[] = {
        {"signed in on another device", signInElsewhere, "m2", "401", "BadUnauthorizedException"},
        {"blocked", [&](const std::string& nick) { service->setPlayerBlocked(nick, true); }, "m2", "403",
         "BadPlayer"},
        {"expired (a session lasts a week)",
         [&](const std::string&) { now += std::chrono::hours(24 * 7 + 1); }, "m2", "401",
         "UndefinedUnauthorizedException"},
        {"signed in elsewhere, and no key", signInElsewhere, "", "401", "BadUnauthorizedException"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string nick = "known" + std::to_string(n++);
        const RawPlayer q = rawPlayer(nick);
        const Json settle = {{"outcome", "win"}, {"earned", Json::array({false, false, false})}};
        Json first = settle;
        first["key"] = "m1";
        // This settlement must succeed first: it is what makes the session one the server has met,
        // and so puts the second call on the path under test.
        ASSERT_TRUE(raw(kSettleMatch, q.session, first).ok());
        // Read now, while the session is still good; after meanwhile it could no longer be used to
        // read the row.
        const Json before = ownRow(q.session, "userInfo");
        c.meanwhile(nick);
        Json second = settle;
        second["key"] = c.key;
        const Reply r = raw(kSettleMatch, q.session, second);
        EXPECT_EQ(r.status, c.status) << r.message;
        EXPECT_EQ(r.error, c.error) << r.message;
        // Signed in again: nothing was settled, and the key is not spent.
        service->setPlayerBlocked(nick, false);
        // The old session stays refused, so both the comparison and the last try need a new one.
        const Reply login =
            raw(kCustomLogin, "", {{"id", "raw_" + nick}, {"password", "pw_" + nick + "_secret"}});
        ASSERT_TRUE(login.ok()) << login.status;
        const std::string session = login.tokens.session.reveal();
        EXPECT_EQ(ownRow(session, "userInfo"), before);
        // Where the refused call already carried "m2" this sends the same key again, and it must
        // still act as new; the case with the empty key gets its first real key here.
        second["key"] = "m2";
        const Reply again = raw(kSettleMatch, session, second);
        ASSERT_TRUE(again.ok()) << again.status << " " << again.message;
        EXPECT_FALSE(again.json.value("repeat", true));
    }

    // The session is kept across the rename, unlike in the cases above, so the settlement must go
    // through with no new login.
    const RawPlayer q = rawPlayer("renamed");
    ASSERT_TRUE(raw(kSettleMatch, q.session, {{"key", "m1"}, {"outcome", "win"}}).ok());
    ASSERT_TRUE(raw(backend::op::kCreateNickname, q.session, {{"nickname", "renamed2"}}).ok());
    const Reply r = raw(kSettleMatch, q.session, {{"key", "m2"}, {"outcome", "win"}});
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    // Two wins of 32 each: the second was rated from the first one's result, so it reached the
    // same player's row under the new name.
    EXPECT_EQ(r.json.value("rating", -1), 64);
}

// Deck and race are only for show, so a false claim is dropped and the settlement still succeeds.
// The deck entries carry no level; the 5 can only come from the toy row.
TEST_P(EconomyOpsTest, TheShownDeckAndRaceAreCheckedAgainstWhatThePlayerOwns) {
    give(p, "toy", "AdamLv", 5);
    const Json deck =
        Json::array({{{"name", "Adam"}, {"tag", "knight"}}, {{"name", "Zeki"}, {"tag", "pawn"}}});
    ASSERT_TRUE(p.client->settleMatch("m", "draw", {false, false, false}, "ELF", deck).ok());
    EXPECT_EQ(held("userWindow", "firstLv"), 5) << "the level is the toy row's";
    EXPECT_EQ(backend::columnText(backend::replyRows(p.client->readOwnRows("userWindow")).at(0), "firstTag"),
              "knight");
    EXPECT_EQ(
        backend::columnText(backend::replyRows(p.client->readOwnRows("userWindow")).at(0), "secondSlot"),
        "Eve")
        << "a toy not owned is not shown";
    EXPECT_EQ(backend::columnText(backend::replyRows(p.client->readOwnRows("userWindow")).at(0), "castle"),
              "human")
        << "a race not unlocked is not shown";
}

// One player goes through the table from top to bottom and each success changes what the next case
// finds. Chips run 3415, 3400 after the level-up, 3000 after the castle, 4300 after the time bag;
// money runs 1200, 100, 0 and then the review reward.
TEST_P(EconomyOpsTest, EachOperationPricesFromTheChartsAndRefuses) {
    give(p, "userInfo", "timeChip", 3415);
    give(p, "userInfo", "money", 1200);
    for (int i = 1; i <= 9; ++i)
        give(p, "toyCastle", "hcastle" + std::to_string(i), 1);
    give(p, "toy", "AdamCo", 6);
    struct Case {
        const char* name;
        const char* op;
        Json args;
        const char* status; // "200" done
    };
    // The order is part of the test: two bronze tickets at 100 are refused because the time bag
    // left 100, and one is then granted. The Human upgrade from 2 is a "400" only because the case
    // before it reached 2 and used up the pieces.
    const Case cases[] = {
        {"a level-up past the copies held",
         backend::op::kLevelUp,
         {{"toy", "Adam"}, {"from", 1}, {"to", 4}},
         "400"},
        {"a level-up of a toy not owned",
         backend::op::kLevelUp,
         {{"toy", "Rex"}, {"from", 1}, {"to", 2}},
         "403"},
        {"a level-up from a level no longer held",
         backend::op::kLevelUp,
         {{"toy", "Adam"}, {"from", 2}, {"to", 3}},
         "409"},
        {"Adam 1 to 3: 6 copies, 15 chips",
         backend::op::kLevelUp,
         {{"toy", "Adam"}, {"from", 1}, {"to", 3}},
         "200"},
        {"Human 1 to 2: a piece each, 400 chips",
         backend::op::kCastleUpgrade,
         {{"race", "Human"}, {"from", 1}},
         "200"},
        {"Human 2 to 3 without two of each piece",
         backend::op::kCastleUpgrade,
         {{"race", "Human"}, {"from", 2}},
         "400"},
        {"an Elf unlock without its pieces",
         backend::op::kCastleUpgrade,
         {{"race", "Elf"}, {"from", 0}},
         "403"},
        {"a time bag: 1300 chips for 1100 money",
         backend::op::kBuyProduct,
         {{"product", "TimeBag"}, {"count", 1}},
         "200"},
        {"a bronze ticket past the money left",
         backend::op::kBuyProduct,
         {{"product", "BronzeTicket"}, {"count", 2}},
         "400"},
        {"a money pack is no money purchase",
         backend::op::kBuyProduct,
         {{"product", "MoneySafe"}, {"count", 1}},
         "404"},
        {"one bronze ticket for 100",
         backend::op::kBuyProduct,
         {{"product", "BronzeTicket"}, {"count", 1}},
         "200"},
        {"the review reward", backend::op::kReviewReward, Json::object(), "200"},
        {"the review reward again", backend::op::kReviewReward, Json::object(), "409"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Json args = c.args;
        // A new key for each case keeps any of them from being answered as a repeat. The second
        // review reward needs this: under the first one's key it would be a retry, under its own
        // it is a "409".
        args["key"] = "k" + std::to_string(n++);
        const Json before = everything();
        const Reply r = p.client->send(c.op, args);
        // Any successful reply counts as "200" here, whatever its own status text; a refusal is
        // compared by its exact status.
        EXPECT_EQ(r.ok() ? "200" : r.status, std::string(c.status)) << c.name << ": " << r.message;
        if (!r.ok()) {
            EXPECT_EQ(everything(), before) << c.name << ": a refusal changes nothing";
        }
    }
    // The rotating shop's first slot as the server shows it now: bought at another price it is refused,
    // at the server's own it is granted, paid with what the player was given for it.
    const Json shown = p.client->shopOffers().json.at("offers").at(0);
    const std::string stuff = shown.value("stuff", ""), currency = shown.value("currency", "");
    const int cost = shown.value("cost", 0), count = shown.value("count", 0);
    // Noted before the top-up by exactly the offer's cost, so a purchase at the server's price
    // must bring the balance back to this figure whichever currency the offer uses.
    const std::int64_t purse = held("userInfo", currency);
    give(p, "userInfo", currency, static_cast<int>(purse) + cost);
    const Json offer = {{"slot", 1}, {"stuff", stuff}, {"currency", currency}, {"count", count}};
    Json forged = offer;
    // One more than the price shown: even an offer to pay too much is refused, since the price has
    // to match and not merely suffice.
    forged["cost"] = cost + 1;
    forged["key"] = "offer-forged";
    // Taken after the top-up, which itself changes userInfo.
    const Json before = everything();
    EXPECT_EQ(p.client->send(backend::op::kBuyOffer, forged).status, "409")
        << "an offer at the client's price";
    EXPECT_EQ(everything(), before) << "a refusal changes nothing";
    Json asShown = offer;
    asShown["cost"] = cost;
    asShown["key"] = "offer-shown";
    const Reply bought = p.client->send(backend::op::kBuyOffer, asShown);
    EXPECT_TRUE(bought.ok()) << "the offer as the server shows it: " << bought.status << " "
                             << bought.message;
    EXPECT_EQ(held("userInfo", currency), purse) << "paid the server's price";
    EXPECT_EQ(held("toy", "AdamLv"), 3);
    // The level-up used all 6 copies, so any copies now held came from the offer, and only if its
    // first slot happened to be Adam.
    EXPECT_EQ(held("toy", "AdamCo"), stuff == "Adam" ? count : 0);
    EXPECT_EQ(held("toyCastle", "Human"), 2);
    EXPECT_EQ(held("toyCastle", "hcastle9"), 0);
    // Comes to 4300. The sum holds even if the offer was paid in chips, because the top-up covered
    // its cost exactly.
    EXPECT_EQ(held("userInfo", "timeChip"), 3415 - 15 - 400 + 1300);
    EXPECT_EQ(held("userInfo", "money"), 1200 - 1100 - 100 + backend::kReviewRewardMoney);
    EXPECT_EQ(held("userTicket", "bronz"), 1);
    EXPECT_EQ(held("userInfo", "reviewReward"), 1);
}

// Every operation, its reply lost once: the retry under the same key answers the same and the rows
// stand as after the first.
TEST_P(EconomyOpsTest, EveryOperationRetriedAfterALostReplyActsOnce) {
    // The balances cover all the operations below in sequence; the nine pieces are for the Elf
    // unlock and the copies for the level-up, so no first try is refused for want of means.
    give(p, "userInfo", "timeChip", 5000);
    give(p, "userInfo", "money", 5000);
    for (int i = 1; i <= 9; ++i)
        give(p, "toyCastle", "ecastle" + std::to_string(i), 1);
    give(p, "toy", "AdamCo", 6);
    const Json shown = p.client->shopOffers().json.at("offers").at(3); // the rotating shop's slot 4
    // Slots are numbered from 1 while the offers are an array from 0, hence index 3 above for slot
    // 4. Its fields are copied from the server's answer, since an offer that differs from it is
    // refused.
    const std::pair<const char*, Json> ops[] = {
        {backend::op::kSettleMatch, {{"outcome", "win"}, {"earned", {true, true, false}}}},
        {backend::op::kLevelUp, {{"toy", "Adam"}, {"to", 2}}},
        {backend::op::kCastleUpgrade, {{"race", "Elf"}, {"from", 0}}},
        {backend::op::kBuyProduct, {{"product", "GoldenTicket"}, {"count", 2}}},
        {backend::op::kBuyOffer,
         {{"slot", 4},
          {"stuff", shown.value("stuff", "")},
          {"currency", shown.value("currency", "")},
          {"count", shown.value("count", 0)},
          {"cost", shown.value("cost", 0)}}},
        {backend::op::kReviewReward, Json::object()},
        {backend::op::kOpenSlot, {{"price", 200}}},
    };
    for (const auto& [op, base] : ops) {
        Json args = base;
        args["key"] = std::string("lost-") + op;
        // Armed again for each operation and used up by one call, so the first send loses its
        // reply and the identical second one gets through.
        faults->loseReply(op);
        EXPECT_EQ(p.client->send(op, args).status, "503") << op;
        const Json after = everything();
        const Reply again = p.client->send(op, args);
        ASSERT_TRUE(again.ok()) << op << ": " << again.status << " " << again.message;
        // The flag shows that the lost try had been carried out and its answer kept, not that the
        // retry did the work itself.
        EXPECT_TRUE(again.json.value("repeat", false)) << op;
        EXPECT_EQ(everything(), after) << op << ": the retry changed nothing";
    }
}

// Two servers on one store, the same action sent to both at once (a retry racing its first try):
// granted once, both answered alike.
TEST_P(EconomyOpsTest, TwoServersRacingOnOneStoreGrantOnce) {
    // The same options open the same store, so the two services share rows and kept answers but no
    // memory; whatever stops a double grant must lie in the store.
    backend::SqliteOptions o = options();
    o.serverName = "second";
    backend::SqliteService second(o);
    const RawPlayer r = rawPlayer("racer");
    ASSERT_TRUE(raw(backend::op::kInsertRow, r.session, {{"table", "userTicket"}}).ok());
    ASSERT_TRUE(service->adjustHolding(r.gamerId, "userInfo", "money", std::int64_t{100000}));
    // -1 marks a missing column, which 0 could not be told apart from.
    const auto column = [&](const char* table, const char* name) {
        return backend::columnInt(ownRow(r.session, table), name).value_or(-1);
    };
    for (int round = 0; round < 10; ++round) {
        const Json args = {
            {"key", "race-" + std::to_string(round)}, {"product", "BronzeTicket"}, {"count", 1}};
        std::atomic<int> ok{0};
        // Both threads send the same key and arguments, each through its own server. Only the
        // atomic counter is shared between them, and the checks wait until both have joined.
        std::thread a([&] { ok += service->call({backend::op::kBuyProduct, r.session, args}).ok(); });
        std::thread b([&] { ok += second.call({backend::op::kBuyProduct, r.session, args}).ok(); });
        a.join();
        b.join();
        // Both must succeed: the one that comes second gets the kept answer, not a "409" or a
        // failure. The ticket count still rises by one per round, from 1 after round 0 to 10 after
        // round 9.
        EXPECT_EQ(ok.load(), 2) << "round " << round << ": both answered";
        EXPECT_EQ(column("userTicket", "bronz"), round + 1) << "round " << round;
    }
    EXPECT_EQ(column("userInfo", "money"), 100000 - 10 * 100);
}

// A server killed outright (SIGKILL) in the middle of its settlements: each one is in whole or not at
// all, and the last one made answers its retry as made.
TEST_P(EconomyOpsTest, AServerKilledMidOperationLeavesEachWholeOrNotMade) {
    const RawPlayer r = rawPlayer("doomed");
    ASSERT_TRUE(raw(backend::op::kInsertRow, r.session, {{"table", "userTicket"}}).ok());
    // Keys run m0, m1, m2 and so on. A draw leaves the rating at 0, so each settlement pays the
    // same chips and the totals can be checked by multiplying.
    const auto settle = [&](backend::Service& s, int i) {
        return s.call(
            {backend::op::kSettleMatch,
             r.session,
             {{"key", "m" + std::to_string(i)}, {"outcome", "draw"}, {"earned", {true, false, false}}}});
    };
    // The child opens its own service after the fork, because an SQLite connection must not be
    // carried into a child process. Its loop has no end, so it never returns into the test runner
    // and stops only by the signal.
    const pid_t pid = ::fork();
    if (pid == 0) {
        backend::SqliteOptions o = options();
        o.serverName = "doomed";
        backend::SqliteService s(o);
        for (int i = 0;; ++i)
            settle(s, i);
    }
    ASSERT_GT(pid, 0);
    const auto column = [&](const char* table, const char* name) {
        return backend::columnInt(ownRow(r.session, table), name).value_or(-1);
    };
    // Real time, not the fixture's clock, limits the wait, so a child that makes no progress fails
    // the count below instead of hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (column("userTicket", "bronz") < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child to be gone comes before the counts are read, so no commit can land
    // between them. Death by signal also shows that it was still running and had not ended by
    // itself.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::int64_t made = column("userTicket", "bronz");
    ASSERT_GE(made, 5);
    // Each settlement adds to three rows, so one written in part would leave these columns out of
    // step with the ticket count.
    EXPECT_EQ(column("userTicket", "checkBronz"), made);
    EXPECT_EQ(column("userWindow", "draw"), made);
    EXPECT_EQ(column("userInfo", "timeChip"), made * backend::rateMatch(0, 0).timeChips);
    // Keys start at m0, so the last of made settlements has number made - 1: with 5 made it is m4.
    // The surviving server is asked, which never handled that call itself.
    const Reply last = settle(*service, static_cast<int>(made - 1));
    ASSERT_TRUE(last.ok()) << last.status << " " << last.message;
    EXPECT_TRUE(last.json.value("repeat", false)) << "the last settlement made is kept with its answer";
    EXPECT_EQ(column("userTicket", "bronz"), made);
}

// Cases written with TEST_P run only once their suite is instantiated; without this line none of
// the above would.
TT_ON_BOTH_STORES(EconomyOpsTest);

} // namespace
