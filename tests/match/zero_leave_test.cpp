// When the opponent leaves during the Zero game: the lucky pick goes on without their cards, the panel
// lets the player claim the forfeit win in one back-end transaction (once, however often the button is
// pressed) or play on alone until "battle".

#include "match/support/match_fixture.h"

#include "match/card_shuffle.h"
#include "match/waiting_op.h"
#include "match/zero_m.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::MatchClient;
using testing::runAll;
using testing::stepAll;

using testing::zeroOf;

// A back end that answers nothing by itself; the test scripts each reply through a FaultService.
struct SilentService : backend::Service {
    backend::Reply call(const backend::Request&) override {
        return backend::Reply::fail("503", "not scripted");
    }
};

eng::Object* panelOf(MatchClient& c) {
    return c.world().find("Canvas/userOutZero(Clone)");
}

// Blue leaves once the first turn is called; red finds out at its next turn and shows the panel.
bool leaveAfterTheFirstCall(MatchClient& red, MatchClient& blue) {
    if (!runAll(
            {&red, &blue}, [&] { return zeroOf(red)->turn == 1; }, 10))
        return false;
    blue.room().disconnect();
    return runAll(
        {&red}, [&] { return panelOf(red) != nullptr; }, 20);
}

TEST(OpponentLeaves, DuringTheLuckyPickTheirCardsCountAsNone) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "alice", 51), blue(&hub, "bob", 52);
    ASSERT_TRUE(testing::pairIntoZero(red, blue));
    std::vector<MatchClient*> both{&red, &blue};
    // Every finger down on both phones: the first turn's sum is 0.
    red.world().input().beginTouch(1, {540, 400});
    blue.world().input().beginTouch(1, {540, 400});
    auto* rs = red.world().findComponent<CardShuffle>(true);
    ASSERT_TRUE(runAll(
        both, [&] { return rs->timeStart; }, 30));
    rs->openCard(rs->cards[2].get());
    blue.room().disconnect();
    const auto& redSlot = red.record()->redSlot;
    ASSERT_TRUE(runAll(
        {&red}, [&] { return redSlot[2].sumCount > 0; }, 15));
    EXPECT_EQ(redSlot[2].sumCount, redSlot[2].count);
    for (const auto& p : red.record()->blueSlot)
        EXPECT_EQ(p.sumCount, 0);
    // The game goes on: the next turn due finds the opponent gone and shows the panel.
    ASSERT_TRUE(runAll(
        {&red}, [&] { return panelOf(red) != nullptr; }, 20));
    EXPECT_TRUE(red.record()->onlyOne);
}

TEST(OpponentLeaves, OneClaimCreditsOneWinAndAFailureKeepsThePanel) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "alice", 53), blue(&hub, "bob", 54);
    SilentService silent;
    backend::FaultService be(silent);
    backend::attach(red.world(), be);
    int lobbyLoads = 0;
    red.world().scenes().add("Lobby", [&](eng::World&) { ++lobbyLoads; });
    ASSERT_TRUE(testing::pairIntoZero(red, blue));
    ASSERT_TRUE(leaveAfterTheFirstCall(red, blue));
    auto* claim = panelOf(red)->findChild("GoLobby")->getComponent<eng::Button>();

    be.fail(backend::op::kSettleMatch, "403");
    EXPECT_TRUE(claim->press());
    EXPECT_TRUE(red.world().log().contains("다른 플레이어의 공개 데이터를 수정하려 함"));
    stepAll({&red}, 0.1f);
    ASSERT_TRUE(panelOf(red)) << "a failed claim leaves the panel open";
    EXPECT_TRUE(red.record());

    be.respond(backend::op::kSettleMatch, backend::Reply::okWith(backend::Json::object()));
    EXPECT_TRUE(claim->press());
    EXPECT_FALSE(claim->press()) << "the button stays off once the claim went through";
    EXPECT_EQ(be.calls(backend::op::kSettleMatch), 2);
    // Both tries are the one settlement of this match: a win by the opponent's leaving, under the
    // match's key.
    std::vector<backend::Request> settles;
    for (const backend::Request& q : be.requests())
        if (q.op == backend::op::kSettleMatch) settles.push_back(q);
    ASSERT_EQ(settles.size(), 2u);
    EXPECT_EQ(settles[1].args["outcome"], "left");
    EXPECT_EQ(settles[1].args["key"], settles[0].args["key"]);
    EXPECT_FALSE(settles[1].args["key"].get<std::string>().empty());
    stepAll({&red}, 0.1f);
    EXPECT_EQ(lobbyLoads, 1);
    EXPECT_FALSE(red.record()) << "the match record is gone";
    EXPECT_FALSE(red.room().isConnected());
}

TEST(OpponentLeaves, PlayingOnAloneReachesBattle) {
    rooms::LocalHub hub;
    MatchClient red(&hub, "alice", 55), blue(&hub, "bob", 56);
    ASSERT_TRUE(testing::pairIntoZero(red, blue));
    ASSERT_TRUE(leaveAfterTheFirstCall(red, blue));
    panelOf(red)->findChild("KeepPlaying")->getComponent<eng::Button>()->press();
    ASSERT_TRUE(runAll(
        {&red}, [&] { return red.battleLoads() == 1; }, 90));
    EXPECT_EQ(testing::errorsWith(red.world(), "dropped"), 0);
}

} // namespace
} // namespace tt
