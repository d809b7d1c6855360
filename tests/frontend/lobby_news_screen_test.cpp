// The lobby's start against the back end, as the player sees it: the tickets won are claimed and the
// ticket and rating rows read once after the claims; a rating that moved into another grade shows the
// new-grade ladder first, and the tickets claimed are announced when the player closes it (once, with
// the server's counts), on both stores.
#include "frontend/lobby_account.h"
#include "frontend/screen_check.h"

#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

#include <gtest/gtest.h>

namespace {

using betest::Store;
using betest::storeName;

class LobbyNews : public betest::StoreTest {
  protected:
    void start(long long localRating, std::int64_t serverRating) {
        faults = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(world, *faults);
        lobbytest::Rows rows;
        rows.userInfo = {{"thumbUp", serverRating}};
        // Two gold tickets won in a battle this phone has not announced yet.
        rows.userTicket = {{"gold", std::int64_t{2}}, {"checkGold", std::int64_t{2}}};
        Vaultmere::GameSd g = lobbytest::signUp(*service, c, "id_news", "Mina", std::move(rows));
        g.TTAN = static_cast<int>(localRating);
        readsBefore = faults->calls(backend::op::kTransactionRead);
        claimsBefore = faults->calls(backend::op::kClaimColumn);
        screen = lobbytest::openLobby(world, g, 10);
    }
    void TearDown() override {
        session.close();
        BackendTest::TearDown();
    }
    bool shown(const std::string& path) { return eng::testkit::activeAt(world, "LobbyCanvas/" + path); }
    int reads() const { return faults->calls(backend::op::kTransactionRead) - readsBefore; }
    int claims() const { return faults->calls(backend::op::kClaimColumn) - claimsBefore; }
    std::int64_t serverCheck() { return own(backend::client(world), "userTicket", "checkGold"); }

    lobbytest::LobbySession session;
    eng::World& world = session.world;
    std::unique_ptr<backend::FaultService>& faults = session.faults;
    std::unique_ptr<front::ScreenSession>& screen = session.screen;
    int readsBefore = 0, claimsBefore = 0;
};

TEST_P(LobbyNews, TheTicketsAreClaimedAndTheRowsReadOnceAfterTheClaims) {
    ASSERT_NO_FATAL_FAILURE(start(100, 100));
    EXPECT_EQ(claims(), 3) << "gold, silver, bronze";
    EXPECT_EQ(reads(), 1) << "one read after the claims serves the counts and the rating";
    EXPECT_TRUE(shown("Scaler/Main/Sub3/goldEn"));
    EXPECT_EQ(eng::testkit::textAt(world, "LobbyCanvas/Scaler/Main/Sub3/goldEn/Count"), "+2");
    EXPECT_EQ(serverCheck(), 0);
    EXPECT_EQ(Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData").GTN, 2);
    EXPECT_FALSE(world.find("LobbyCanvas/GradeChange"));
}

TEST_P(LobbyNews, ANewGradeShowsTheLadderFirstAndTheTicketsWhenItCloses) {
    ASSERT_NO_FATAL_FAILURE(start(100, 2600));
    ASSERT_TRUE(world.find("LobbyCanvas/GradeChange")) << "the new grade is shown first";
    EXPECT_FALSE(shown("Scaler/Main/Sub3/goldEn")) << "the tickets wait for the ladder";
    EXPECT_EQ(serverCheck(), 0) << "claimed already: a second phone cannot announce them too";
    ASSERT_TRUE(
        world.runUntil([&] { return shown("GradeChange/Board/Scroll/Content/grade26/NewMark"); }, 10));
    screen->click(*eng::testkit::objectAt(world, "LobbyCanvas/GradeChange/Board/CloseButton"));
    screen->frames(10);
    EXPECT_FALSE(world.find("LobbyCanvas/GradeChange"));
    EXPECT_TRUE(shown("Scaler/Main/Sub3/goldEn"));
    EXPECT_EQ(eng::testkit::textAt(world, "LobbyCanvas/Scaler/Main/Sub3/goldEn/Count"), "+2");
    EXPECT_EQ(Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData").GTN, 2);
}

TT_ON_BOTH_STORES(LobbyNews);

} // namespace
