// The result screen as a player meets it after a match against the computer, off screen, against the
// embedded back end: the first write fails, the screen warns and offers a retry, a real tap on it
// writes once, and the player's rows then hold what the screen shows; the way back is a real tap too,
// and the lobby it leads to was loaded behind the screen, waiting for it.
// A match whose record has no row ids shows only the way back. With TT_SCREENSHOT_DIR set the screen is
// written there (docs/screenshots/ comes from here).
#include "app/game_setup.h"
#include "frontend/screen_check.h"
#include "lobby/lobby_scene.h"

#include "battle/battle_hub.h"
#include "battle/reward_hub.h"
#include "battle/toy_magazine.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

#include <gtest/gtest.h>

namespace {

class ResultScreen : public betest::BackendTest {
  protected:
    void start(const char* language, bool withRows) {
        front::Options o;
        o.seed = 11;
        world = std::make_unique<eng::World>(app::worldOptions(o, (dir / "game").string()));
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(*world, *faults);
        ASSERT_TRUE(c.initialize().ok());
        backend::Reply up = c.customSignUp("id_result", "pw_result_secret");
        ASSERT_TRUE(up.ok()) << up.status << " " << up.message;
        ASSERT_TRUE(c.storeTokens(up).ok());
        ASSERT_TRUE(c.createNickname("Player").ok());
        std::string error;
        ASSERT_TRUE(app::startSeededBattle(*world, language, error)) << error;
        tt::ToyMagazine* rec = tt::findToyMagazine(*world);
        ASSERT_NE(rec, nullptr);
        rec->ttabMn = "2705"; // a loss stops at the tier's start
        rec->MaxThumbUp = 2800;
        if (withRows) {
            rec->userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
            rec->userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
            rec->userWindowIndate =
                c.insertRow("userWindow", {{"Nick", std::string("Player")}}).json.value("inDate", "");
            // The rating as the server holds it (the one the settlement starts from).
            ASSERT_TRUE(
                operatorWrite(
                    {backend::update("userInfo", rec->userInfoIndate).set("thumbUp", std::int64_t{2705})})
                    .ok());
        }
        screen = std::make_unique<front::ScreenSession>(*world);
        ASSERT_TRUE(screen->ok()) << screen->error();
        ASSERT_TRUE(world->runUntil([&] { return hub() && hub()->state().cycle.word() == "all"; }, 6));
        tt::registerLobby(*world);
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        BackendTest::TearDown();
    }
    tt::BattleHub* hub() { return tt::findBattleHub(*world); }
    tt::RewardHub* reward() {
        eng::Object* end = world->find("EndCanvas");
        eng::Object* o = end ? end->findChild("RewardHub") : nullptr;
        return o ? o->getComponent<tt::RewardHub>() : nullptr;
    }
    // The player gives up (the battle's own give-up); the castle drains and the result screen comes.
    void endByGivingUp() {
        hub()->ShootTheGiveUp();
        ASSERT_TRUE(
            world->runUntil([&] { return reward() && reward()->stage() != tt::RewardHub::Stage::Idle; }, 90))
            << "over " << hub()->matchOver() << " canvas " << (world->find("EndCanvas") != nullptr);
    }
    std::string shown(eng::Object* o) {
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t && o->activeInHierarchy() ? t->text : std::string();
    }
    std::int64_t row(const char* table, const char* column) {
        return num(backend::client(*world).readOwnRows(table), column);
    }

    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

// The settlement is made but its reply is lost on the way back: Retry sends it again under the
// match's key and the rows hold one settlement, not two.
TEST_F(ResultScreen, ARetryAfterALostReplyIsSettledOnce) {
    start("English", true);
    faults->loseReply(backend::op::kSettleMatch);
    endByGivingUp();
    using Stage = tt::RewardHub::Stage;
    ASSERT_TRUE(world->runUntil([&] { return reward()->stage() == Stage::Failed; }, 30));
    const std::int64_t chips = row("userInfo", "timeChip");
    const std::int64_t record =
        row("userWindow", "win") + row("userWindow", "loose") + row("userWindow", "draw");
    EXPECT_EQ(record, 1) << "the first try was settled";
    screen->click(*reward()->Retry);
    ASSERT_TRUE(world->runUntil([&] { return reward()->stage() == Stage::Done; }, 5));
    EXPECT_EQ(faults->calls(backend::op::kSettleMatch), 2);
    EXPECT_EQ(row("userInfo", "timeChip"), chips);
    EXPECT_EQ(row("userWindow", "win") + row("userWindow", "loose") + row("userWindow", "draw"), 1);
    EXPECT_EQ(row("userInfo", "thumbUp"), reward()->result().own.rating);
}

TEST_F(ResultScreen, AFailedWriteWarnsARealTapRetriesAndTheRowsHoldWhatIsShown) {
    start("English", true);
    faults->fail(backend::op::kSettleMatch, "413", "", "row too big"); // the first settlement only
    endByGivingUp();
    using Stage = tt::RewardHub::Stage;
    ASSERT_TRUE(world->runUntil([&] { return reward()->stage() == Stage::Failed; }, 30));
    world->runFor(0.3f);
    EXPECT_EQ(front::describe(screen->check({}, "result-warning.png")), "");
    EXPECT_EQ(faults->calls(backend::op::kSettleMatch), 1);
    EXPECT_EQ(row("userInfo", "thumbUp"), 2705) << "nothing written by the failed try";
    EXPECT_GE(world->log().count(eng::LogKind::Warning, "한 행의 크기가 한도를 넘음"), 1);

    const tt::RewardHub& r = *reward();
    ASSERT_TRUE(r.Retry && r.Retry->activeInHierarchy());
    ASSERT_TRUE(r.BattleOver && r.BattleOver->activeInHierarchy()) << "a way back after a failure";
    screen->click(*r.Retry);
    ASSERT_TRUE(world->runUntil([&] { return reward()->stage() == Stage::Done; }, 5));
    world->runFor(0.3f);
    EXPECT_EQ(front::describe(screen->check({}, "result.png")), "");
    world->runFor(1);
    EXPECT_EQ(faults->calls(backend::op::kSettleMatch), 2);
    EXPECT_EQ(faults->calls(backend::op::kRankUpdate), 0) << "the ranking moves with the settlement";

    // What the screen shows is what the rows hold.
    const tt::MatchResult& m = r.result();
    EXPECT_EQ(shown(r.RatingText.get()), "Rating 2705 → " + std::to_string(m.own.rating));
    EXPECT_EQ(row("userInfo", "thumbUp"), m.own.rating);
    EXPECT_EQ(row("userInfo", "timeChip"), m.own.timeChips);
    EXPECT_EQ(row("userWindow", "thumbUp"), m.own.rating);
    const int own = tt::sideIndex(m.ownSide);
    const bool won = m.outcome[own] == tt::Outcome::Win, lost = m.outcome[own] == tt::Outcome::Lose;
    EXPECT_EQ(row("userWindow", "win"), won ? 1 : 0);
    EXPECT_EQ(row("userWindow", "loose"), lost ? 1 : 0);
    EXPECT_EQ(row("userWindow", "draw"), !won && !lost ? 1 : 0);
    // The side's figure is the rating's real move (2705 stops at the tier's start 2700), not the loss.
    EXPECT_EQ(shown(r.RedThumbsText.get()), std::to_string(m.own.rating - 2705));
    const char* cols[3][2] = {{"bronz", "checkBronz"}, {"silver", "checkSilver"}, {"gold", "checkGold"}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.ticket[k]->activeInHierarchy(), m.earned[k]) << k;
        EXPECT_EQ(row("userTicket", cols[k][0]), m.earned[k] ? m.tickets() : 0) << cols[k][0];
        EXPECT_EQ(row("userTicket", cols[k][1]), m.earned[k] ? m.tickets() : 0) << cols[k][1];
        EXPECT_EQ(row("userWindow", cols[k][0]), m.earned[k] ? 1 : 0) << cols[k][0];
    }
    // The give-up lost the match, and a loss earns time chips too: the screen shows them.
    ASSERT_TRUE(lost);
    ASSERT_GT(m.own.timeChips, 0);
    EXPECT_EQ(shown(r.TimeChipText.get()), "+" + std::to_string(m.own.timeChips) + " time chips");

    // The lobby is loaded behind the screen and waits for the player, however long the screen stays.
    world->runFor(3);
    EXPECT_TRUE(r.lobbyHeld());
    EXPECT_EQ(world->activeScene(), "battle");
    EXPECT_EQ(world->find("LobbyCanvas"), nullptr);
    screen->click(*r.BattleOver);
    EXPECT_EQ(world->activeScene(), "Lobby") << "the held lobby did not come at the tap";
    world->runFor(0.2f);
    EXPECT_NE(world->find("LobbyCanvas"), nullptr) << "the way back did not lead to the lobby";
    EXPECT_EQ(tt::findToyMagazine(*world), nullptr) << "the match record goes with the battle";
    EXPECT_FALSE(world->sceneLoadPending());
}

TEST_F(ResultScreen, InKoreanTheScreenPassesTheCheck) {
    start("Korean", true);
    endByGivingUp();
    ASSERT_TRUE(world->runUntil([&] { return reward()->stage() == tt::RewardHub::Stage::Done; }, 30));
    world->runFor(0.3f);
    EXPECT_EQ(front::describe(screen->check({}, "result-ko.png")), "");
    EXPECT_EQ(faults->calls(backend::op::kSettleMatch), 1);
}

TEST_F(ResultScreen, ARecordWithoutRowIdsSettlesNothingAndOffersOnlyTheWayBack) {
    start("English", false);
    endByGivingUp();
    world->runFor(5);
    const tt::RewardHub& r = *reward();
    EXPECT_EQ(r.stage(), tt::RewardHub::Stage::NotCounted);
    EXPECT_FALSE(r.Result->activeInHierarchy());
    EXPECT_EQ(faults->calls(backend::op::kSettleMatch), 0);
    ASSERT_TRUE(r.BattleOver->activeInHierarchy());
    EXPECT_EQ(front::describe(screen->check({})), "");
    screen->click(*r.BattleOver);
    world->runFor(0.2f);
    EXPECT_NE(world->find("LobbyCanvas"), nullptr);
}

} // namespace
