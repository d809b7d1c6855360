// The connection watchdog over the whole game: an outage shows the offline warning, the connection's
// return goes back through "Loading" (a same-run return: no sign-in, no chart steps, straight to the
// lobby); a resume outside the lobby and "Loading" leaves a match.
#include "road_fixture.h"

#include "records/captions.h"

using namespace roadtest;
namespace op = backend::op;

namespace {

void watchdogToTheLobby(Road& t) {
    t.start();
    ASSERT_NO_FATAL_FAILURE(t.signUpNewPlayer());
    ASSERT_EQ(t.runToNextScene(), 100.f);
    ASSERT_EQ(t.world->activeScene(), "Lobby");
}

TEST_F(Road, AnOutageShowsOneWarningAndItsEndReturnsThroughLoadingWithoutASignIn) {
    ASSERT_NO_FATAL_FAILURE(watchdogToTheLobby(*this));
    const int logins = faults->calls(op::kTokenLogin), reads = faults->calls(op::kTransactionRead),
              charts = faults->calls(op::kChart);
    world->device().reachability = eng::Reachability::NotReachable;
    world->runFor(11, dt); // two failed checks
    EXPECT_TRUE(shown("LobbyCanvas/InternetCheck(Clone)"));
    int warnings = 0;
    for (int i = 0; i < world->find("LobbyCanvas")->childCount(); ++i)
        warnings += world->find("LobbyCanvas")->child(i)->name() == "InternetCheck(Clone)";
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/InternetCheck(Clone)/panel/Text"),
              Vaultmere::caption("warning.InternetCheck", Vaultmere::Language::English));
    EXPECT_EQ(world->activeScene(), "Lobby"); // nothing else happens while offline

    world->device().reachability = eng::Reachability::ViaLocalArea;
    ASSERT_TRUE(world->runUntil([&] { return world->activeScene() == "Loading"; }, 6, dt));
    EXPECT_EQ(runToNextScene(5), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    // "Loading" signed nobody in again; the lobby's own start checks the sign-in, claims the news and
    // reads the ticket and rating rows once after the claims.
    EXPECT_EQ(faults->calls(op::kTokenLogin), logins + 1);
    EXPECT_EQ(faults->calls(op::kTransactionRead), reads + 1);
    EXPECT_EQ(faults->calls(op::kChart), charts);
}

TEST_F(Road, AResumeLeavesABattleButNotTheLobbyOrLoading) {
    ASSERT_NO_FATAL_FAILURE(watchdogToTheLobby(*this));
    ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    world->notifyPause(true);
    world->notifyPause(false);
    world->runFor(1, dt);
    EXPECT_EQ(world->activeScene(), "Lobby");

    tap("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight");
    ASSERT_TRUE(until([&] { return world->activeScene() == "battle"; }, 240));
    world->notifyPause(true);
    world->notifyPause(false);
    world->step(dt);
    EXPECT_EQ(world->activeScene(), "Loading");
    EXPECT_FALSE(world->find("ToyMagazine(Clone)")) << "the match record is left behind";
    EXPECT_EQ(runToNextScene(5), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");

    // In "Loading" a resume cuts nothing off: a new player's sign-up stays where it is.
    TearDown();
    SetUp();
    start();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesSignUp"));
    const int loads = faults->calls(op::kConfig);
    world->notifyPause(true);
    world->notifyPause(false);
    world->runFor(1, dt);
    EXPECT_TRUE(shown("Canvas/blackOut/LogIn/servicesSignUp"));
    EXPECT_EQ(faults->calls(op::kConfig), loads);
}

} // namespace
