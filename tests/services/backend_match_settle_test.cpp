// A match settled from what was played: the relay's sealed record of a room, handed over once, judged by
// the server's referee; the player's word counts for nothing. A forged or changed record, one handed over
// again, an old one settled again, and a claim without a record: each refused, logged, and nothing held
// changes. (The referee here is scripted; the battle's own is tested end to end elsewhere.)
#include <algorithm>

#include "services/backend/rating.h"
#include "services/backend/referee.h"
#include "services/backend_fixture.h"
#include "services/net/match_seal.h"
#include "services/rooms/room_record.h"

using namespace betest;
using backend::Json;

namespace {

// Judges every relayed match as `verdict`, remembering what it was shown.
struct ScriptedReferee : backend::MatchReferee {
    // Tests change the verdicts through the shared pointer after the service is built, and the
    // next judgement uses the new ones.
    backend::MatchVerdict verdict;
    backend::MatchVerdict computer;
    std::vector<std::array<backend::PlayerHoldings, 2>> seen;
    // Counts both kinds of match, while seen grows for relayed ones only.
    int judged = 0;
    // The record itself is ignored, so these tests show what the service does around a judgement,
    // not whether a battle replays correctly.
    backend::MatchVerdict judgeRelayed(const rooms::RoomRecord&,
                                       const std::array<backend::PlayerHoldings, 2>& seats) override {
        ++judged;
        seen.push_back(seats);
        return verdict;
    }
    backend::MatchVerdict judgeComputer(const std::string&, const backend::PlayerHoldings&) override {
        ++judged;
        return computer;
    }
};

// The first seat wins with two of three flags. Settle claims all three by default, so the third
// shows whether the claim or the verdict was used.
backend::MatchVerdict redWins() {
    backend::MatchVerdict v;
    v.side[0] = {"win", {true, true, false}};
    v.side[1] = {"lose", {false, false, false}};
    return v;
}

// Tests follow one path: recordOf writes a room's record, handOver seals it and gives it to the
// service, and settle asks for a player's result, at which point the referee is consulted. The
// service is rebuilt in SetUp because the referee and the key are passed in as options at
// construction.
class MatchSettleTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        referee = std::make_shared<ScriptedReferee>();
        referee->verdict = redWins();
        // The test keeps the key it gives the service, so it can seal records the way a relay
        // would.
        key = std::make_shared<netbase::SealKey>(netbase::newSealKey());
        backend::SqliteOptions o = options();
        o.referee = referee;
        o.recordKey = key;
        // The old service is destroyed first; a plain assignment would build the new one while the
        // old was still alive.
        service.reset();
        service = std::make_unique<backend::SqliteService>(std::move(o));
        red = makePlayer("redside");
        blue = makePlayer("blueside");
    }
    // A record of a pairing of red (player 1) and blue (player 2) in a room, as a relay writes it.
    std::string recordOf(const std::string& id, const std::string& left = "2") {
        rooms::RecordWriter w(id, "room-1");
        w.seat(1, red.gamerId);
        w.seat(2, blue.gamerId);
        // The calls only need to be plausible, as the scripted referee does not read them. The
        // text "x4z3" is what a later test alters after sealing.
        w.call(1, "BattleHub", "MovingToy", {240, std::string("x4z3"), std::string("red1"), 3});
        w.call(2, "BattleHub", "MovingToy", {252, std::string("x1z1"), std::string("blue2"), 2});
        w.left(std::stoi(left));
        return w.text();
    }
    Reply handOver(const std::string& text, const netbase::SealKey& k) {
        // The seal is made over the exact text handed over, so a different text or a different k
        // gives one that does not hold.
        return raw(backend::op::kMatchRecord, "", {{"record", text}, {"seal", netbase::sealOf(text, k)}});
    }
    // By default the player claims a win with all three flags, more than redWins grants, so a
    // result taken from the claim would stand out.
    Reply settle(Player& p, const std::string& settleKey, const Json& played = {{"relayed", true}},
                 const std::string& claimed = "win") {
        return p.client->settleMatch(settleKey, claimed, {true, true, true}, "", Json::array(), played);
    }
    // Covers rating, tickets and match counts. Toys and castles are not in this snapshot.
    Json held(Player& p) {
        Json all = Json::object();
        for (const char* t : {"userInfo", "userTicket", "userWindow"})
            all[t] = p.client->readOwnRows(t).json;
        return all;
    }
    // Searches the log for part of a line; tests clear serverLog first where an earlier line could
    // match.
    bool logged(const std::string& words) {
        return std::any_of(serverLog.begin(), serverLog.end(),
                           [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }
    std::shared_ptr<ScriptedReferee> referee;
    std::shared_ptr<netbase::SealKey> key;
    Player red, blue;
};

// Both players claim the opposite of what the verdict gives them, so neither result can be
// explained by the claim.
TEST_P(MatchSettleTest, EachSideGetsTheVerdictsOutcomeWhateverItClaims) {
    ASSERT_TRUE(handOver(recordOf("relay-1"), *key).ok());
    const Reply r = settle(red, "red-key", {{"relayed", true}}, "lose");
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    // Both start at a rating of 0, so the expected rating, chips and tier come from the same
    // function with 0 as the old rating.
    const backend::RatingChange won = backend::rateMatch(0, backend::kWinThumbs);
    EXPECT_EQ(r.json.value("outcome", ""), "win");
    EXPECT_EQ(r.json["earned"], Json::array({true, true, false}));
    // The default of -1 makes a reply without a rating fail instead of passing as 0.
    EXPECT_EQ(r.json.value("rating", -1), won.rating);
    EXPECT_EQ(own(*red.client, "userInfo", "thumbUp"), won.rating);
    EXPECT_EQ(own(*red.client, "userInfo", "timeChip"), won.timeChips);
    EXPECT_EQ(own(*red.client, "userTicket", "bronz"), won.tier);
    EXPECT_EQ(own(*red.client, "userTicket", "gold"), 0); // claimed, not earned
    EXPECT_EQ(own(*red.client, "userWindow", "win"), 1);

    const Reply b = settle(blue, "blue-key", {{"relayed", true}}, "win");
    ASSERT_TRUE(b.ok()) << b.status << " " << b.message;
    EXPECT_EQ(b.json.value("outcome", ""), "lose");
    EXPECT_EQ(own(*blue.client, "userWindow", "loose"), 1);
    EXPECT_EQ(own(*blue.client, "userWindow", "win"), 0);
    EXPECT_EQ(own(*blue.client, "userTicket", "bronz"), 0);
    // One record serves both players, and the referee is asked once for each settlement, hence two
    // entries.
    ASSERT_EQ(referee->seen.size(), 2u);
    EXPECT_EQ(referee->seen[0][0].gamerId, red.gamerId); // the room's first player is the first seat
    EXPECT_EQ(referee->seen[0][1].gamerId, blue.gamerId);

    // A lost reply asked again: the same answer, nothing changes, nothing is judged again.
    const Json before = held(red);
    // The repeated key marks this as the same request. The judged count stays at 2, so the answer
    // is not worked out again.
    const Reply again = settle(red, "red-key", {{"relayed", true}}, "lose");
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.json.value("repeat", false));
    EXPECT_EQ(held(red), before);
    EXPECT_EQ(referee->judged, 2);
}

TEST_P(MatchSettleTest, TheRefereeSeesTheServersHoldingsOfBothPlayers) {
    // A copy count and a level together make a held toy: AdamCo 2 and AdamLv 4 reach the referee
    // as Adam at level 4, while EveLv 9 is dropped because EveCo is 0.
    give(red, "toy", "AdamCo", 2);
    give(red, "toy", "AdamLv", 4);
    give(red, "toy", "EveCo", 0); // no copy: not held
    give(red, "toy", "EveLv", 9);
    give(blue, "toyCastle", "Elf", 3);
    ASSERT_TRUE(handOver(recordOf("relay-2"), *key).ok());
    ASSERT_TRUE(settle(red, "k").ok());
    ASSERT_EQ(referee->seen.size(), 1u);
    // Only red settles, yet blue's holdings are there too, read by the server and not supplied by
    // either player.
    const auto& seats = referee->seen[0];
    EXPECT_EQ(seats[0].toyLevels.at("Adam"), 4);
    EXPECT_EQ(seats[0].toyLevels.count("Eve"), 0u);
    // The castle's column is "Elf" but the referee is given the key "ELF". A castle that was not
    // given has no entry at all, not a level of 0.
    EXPECT_EQ(seats[1].castleLevels.at("ELF"), 3);
    EXPECT_EQ(seats[1].castleLevels.count("GOBLINE"), 0u);
}

TEST_P(MatchSettleTest, ForgedChangedOrRepeatedRecordsAreRefusedAndLogged) {
    const std::string good = recordOf("relay-3");
    ASSERT_TRUE(handOver(good, *key).ok());
    std::string changed = recordOf("relay-4");
    // The replacement has the same length, so only the content differs from what was sealed.
    changed.replace(changed.find("x4z3"), 4, "x9z9"); // one call changed after it was sealed
    const netbase::SealKey otherKey = netbase::newSealKey();
    struct Case {
        const char* name;
        Json args;
        const char* status;
        const char* logLine;
    };
    // The last two cases carry a valid seal on purpose: they pass the seal check and must be
    // stopped by the later ones, with 409 for a repeat and 400 for text that is no record.
    const Case cases[] = {
        {"sealed with another key",
         {{"record", recordOf("relay-5")}, {"seal", netbase::sealOf(recordOf("relay-5"), otherKey)}},
         "403",
         "seal does not hold"},
        {"one call changed",
         {{"record", changed}, {"seal", netbase::sealOf(recordOf("relay-4"), *key)}},
         "403",
         "seal does not hold"},
        {"no seal", {{"record", recordOf("relay-6")}, {"seal", ""}}, "403", "seal does not hold"},
        {"handed over again",
         {{"record", good}, {"seal", netbase::sealOf(good, *key)}},
         "409",
         "handed over before"},
        {"not a record",
         {{"record", "hello"}, {"seal", netbase::sealOf("hello", *key)}},
         "400",
         "relay's record"},
    };
    const Json before = held(red);
    for (const Case& c : cases) {
        // Three cases expect the same words, so a line left from the case before would hide a
        // missing one.
        serverLog.clear();
        const Reply r = raw(backend::op::kMatchRecord, "", c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.message;
        EXPECT_TRUE(logged(c.logLine)) << c.name;
    }
    // Only the good record stands: one settlement from it, then nothing more to settle.
    ASSERT_TRUE(settle(red, "first").ok());
    const Json after = held(red);
    // A new key makes this a fresh request, not a retry. It would succeed if one of the refused
    // records had been kept for red.
    const Reply old = settle(red, "second");
    EXPECT_EQ(old.status, "409");
    EXPECT_EQ(old.error, "RecordMissingException");
    EXPECT_EQ(held(red), after);
    // Shows that the first settlement did change the holdings, without which the equality above
    // would prove little.
    EXPECT_NE(before, after);
}

TEST_P(MatchSettleTest, AClaimWithoutWhatWasPlayedSettlesNothing) {
    const Json before = held(red);
    serverLog.clear();
    // An empty object offers no evidence at all and gets 403; naming a relayed match whose record
    // has not arrived gets 409.
    const Reply word = settle(red, "k1", Json::object());
    EXPECT_EQ(word.status, "403");
    EXPECT_TRUE(logged("named by the player alone"));
    const Reply early = settle(red, "k2");
    EXPECT_EQ(early.status, "409");
    EXPECT_EQ(early.error, "RecordMissingException");
    EXPECT_EQ(held(red), before);
    // Both claims were turned down before the referee was asked.
    EXPECT_EQ(referee->judged, 0);
    // Another player's record is not this one's to settle.
    rooms::RecordWriter w("relay-7", "room-2");
    // Blue is seated in this record but red is not, so a lookup that ignored the seats would
    // wrongly find it for red.
    Player third = makePlayer("third");
    w.seat(1, blue.gamerId);
    w.seat(2, third.gamerId);
    w.left(2);
    ASSERT_TRUE(handOver(w.text(), *key).ok());
    EXPECT_EQ(settle(red, "k3").error, "RecordMissingException");
    EXPECT_EQ(held(red), before);
}

TEST_P(MatchSettleTest, ARecordTheRefereeRefusesIsSpentAndSettlesNothing) {
    // The sides still say that red wins; the refusal text alone must stop the settlement.
    referee->verdict.refusal = "the match does not replay";
    ASSERT_TRUE(handOver(recordOf("relay-8"), *key).ok());
    const Json before = held(red);
    serverLog.clear();
    const Reply r = settle(red, "k");
    EXPECT_EQ(r.status, "409");
    EXPECT_EQ(r.error, "MatchRefusedException");
    EXPECT_TRUE(logged("does not replay"));
    EXPECT_EQ(held(red), before);
    EXPECT_EQ(settle(red, "k").status, "409"); // the same answer to a retry
    // The refused record stands no more before the player's next match.
    referee->verdict = redWins();
    ASSERT_TRUE(handOver(recordOf("relay-9"), *key).ok());
    EXPECT_TRUE(settle(red, "next").ok());
}

TEST_P(MatchSettleTest, AComputerMatchsLogIsJudgedOnceAndRefusedWhenItDoesNotHold) {
    // In a computer match the player's own result is side 0; the claim of "win" below gives way to
    // this draw.
    referee->computer.side[0] = {"draw", {false, true, false}};
    const Reply r = settle(red, "c1", {{"computer", "the log of a drawn match"}}, "win");
    ASSERT_TRUE(r.ok()) << r.status << " " << r.message;
    EXPECT_EQ(r.json.value("outcome", ""), "draw");
    EXPECT_EQ(own(*red.client, "userWindow", "draw"), 1);
    const Json after = held(red);
    // The referee would still answer with a draw here, so the 409 comes from the service
    // recognising the log, whatever key it arrives under.
    const Reply again = settle(red, "c2", {{"computer", "the log of a drawn match"}}, "win");
    EXPECT_EQ(again.status, "409") << "an old log under a new key";
    referee->computer.refusal = "the computer's moves differ";
    // This log's text is new, so it is not stopped as a repeat and gets as far as the referee's
    // refusal.
    EXPECT_EQ(settle(red, "c3", {{"computer", "a log with other computer moves"}}).error,
              "MatchRefusedException");
    EXPECT_EQ(held(red), after);
}

TEST_P(MatchSettleTest, AServerWithoutTheKeyTakesNoRecords) {
    backend::SqliteOptions o = options();
    // The referee is set but recordKey is not, so the key alone makes the difference. The record
    // is properly sealed and still gets 501.
    o.referee = referee;
    service.reset();
    service = std::make_unique<backend::SqliteService>(std::move(o));
    EXPECT_EQ(handOver(recordOf("relay-10"), *key).status, "501");
}

TT_ON_BOTH_STORES(MatchSettleTest);

} // namespace
