// The result of a relayed match is written only when both clients ended with the same board: agreed,
// each client writes its own player's result once; disputed, neither writes and each logs an error.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/reward_hub.h"
#include "battle/toy_magazine.h"
#include "services/backend/world_client.h"
#include "support/hub_match.h"

namespace tt::testing {
namespace {

// Answers every call with success and keeps what it was asked.
struct AnsweringService : backend::Service {
    std::vector<backend::Request> seen;
    backend::Reply call(const backend::Request& r) override {
        seen.push_back(r);
        return backend::Reply::okWith(backend::Json::object());
    }
    int count(const char* op) const {
        int n = 0;
        for (auto& r : seen)
            n += r.op == op;
        return n;
    }
};

class ResultVerdict : public ::testing::Test {
  protected:
    void SetUp() override {
        m.clocks({60, 0.3f, 3}, {45, 0.3f, 4});
        for (Side s : {Side::Red, Side::Blue}) {
            MatchClient& c = m.client(s);
            backend::attach(c.world(), svc[s == Side::Red ? 0 : 1]);
            c.record().userInfoIndate = "i";
            c.record().userTicketIndate = "t";
            c.record().userWindowIndate = "w";
            c.record().ttabMn = "1000";
        }
        m.red().hub().StartGame();
        ASSERT_TRUE(m.untilBoth("red", 40));
    }
    static RewardHub* reward(MatchClient& c) {
        auto* o = c.world().find("EndCanvas/RewardHub");
        return o ? o->getComponent<RewardHub>() : nullptr;
    }
    ::testing::AssertionResult settled(RewardHub::Stage want) {
        auto* r = reward(m.red());
        auto* b = reward(m.blue());
        if (m.until(
                [&] {
                    r = reward(m.red());
                    b = reward(m.blue());
                    return r && b && r->stage() == want && b->stage() == want;
                },
                60))
            return ::testing::AssertionSuccess();
        auto stage = [](RewardHub* h) { return h ? std::to_string(static_cast<int>(h->stage())) : "none"; };
        return ::testing::AssertionFailure() << "stages red " << stage(r) << " blue " << stage(b) << " over "
                                             << m.red().hub().matchOver() << m.blue().hub().matchOver();
    }
    TwoClientMatch m;
    AnsweringService svc[2];
};

TEST_F(ResultVerdict, AgreedBoardsWriteEachPlayersResultOnce) {
    m.red().hub().ShootTheGiveUp();
    ASSERT_TRUE(settled(RewardHub::Stage::Done));
    m.seconds(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(svc[i].count(backend::op::kSettleMatch), 1) << i;
        EXPECT_EQ(svc[i].count(backend::op::kRankUpdate), 0) << i; // the ranking moves with the settlement
    }
    // The giver-up lost, the other side won, on both screens alike.
    EXPECT_EQ(reward(m.red())->result().outcome[0], reward(m.blue())->result().outcome[0]);
    EXPECT_EQ(reward(m.red())->result().outcome[0], Outcome::Lose);
    EXPECT_EQ(reward(m.blue())->result().own.rating, 1000 + kWinThumbs);
}

TEST_F(ResultVerdict, DisputedBoardsWriteNothingAndLogAnError) {
    m.red().hub().ShootTheGiveUp();
    // Blue's copy of blue's castle drifts from red's before the end is weighed.
    m.blue().castle(Side::Blue).lives -= 1;
    ASSERT_TRUE(settled(RewardHub::Stage::Disputed));
    m.seconds(2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(svc[i].count(backend::op::kSettleMatch), 0) << i;
    for (MatchClient* c : {&m.red(), &m.blue()}) {
        EXPECT_EQ(c->hub().verdict(), BattleHub::Verdict::Disputed);
        EXPECT_GE(c->world().log().count(eng::LogKind::Error, "different boards"), 1);
        EXPECT_TRUE(reward(*c)->BattleOver->activeInHierarchy()) << "the way back stays";
    }
}

} // namespace
} // namespace tt::testing
