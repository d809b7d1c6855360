// What "Loading" shows when the back end says no: maintenance, a forced or optional update, the four
// token-login errors, a chart that cannot be had. Each case starts the game from an empty folder with
// one fault injected and names the screen that must show.
#include "road_fixture.h"

#include "records/captions.h"

using namespace roadtest;
using backend::Reply;
namespace op = backend::op;

namespace {

struct Shown {
    bool maintenance = false, update = false, notNow = false, account = false;
    std::string warning = {}; // board of the warning frame, "" for none
};

struct FaultCase {
    const char* what;
    std::function<void(backend::FaultService&)> inject;
    Shown expected;
    bool loginTried; // whether the token login was reached
};

TEST_F(Road, EachFaultShowsItsScreen) {
    auto version = [](const char* v, const char* type) {
        return [=](backend::FaultService& f) {
            f.respond(op::kLatestVersion, Reply::okWith({{"version", v}, {"type", type}}),
                      backend::FaultService::kAlways);
        };
    };
    auto login = [](const char* status, const char* error) {
        return [=](backend::FaultService& f) {
            f.fail(op::kTokenLogin, status, error, "", backend::FaultService::kAlways);
        };
    };
    const FaultCase cases[] = {
        {"maintenance",
         [](backend::FaultService& f) {
             f.respond(op::kServerStatus, Reply::okWith({{"serverStatus", "2"}}),
                       backend::FaultService::kAlways);
         },
         {.maintenance = true},
         false},
        {"forced update", version("0.7", "2"), {.update = true}, false},
        {"optional update", version("0.61", "1"), {.update = true, .notNow = true}, false},
        {"exactly 0.6 is up to date", version("0.6", "2"), {.account = true}, true},
        {"a failed version call goes on",
         [](backend::FaultService& f) {
             f.fail(op::kLatestVersion, "503", "", "down", backend::FaultService::kAlways);
         },
         {.account = true},
         true},
        {"member check answers oddly: the token login still runs",
         [](backend::FaultService& f) {
             f.fail(op::kFederationMember, "500", "", "odd", backend::FaultService::kAlways);
         },
         {.account = true},
         true},
        {"account gone", login("410", "GoneResourceException"), {.account = true}, true},
        {"unknown token", login("401", "UndefinedUnauthorizedException"), {.account = true}, true},
        {"signed in elsewhere",
         login("401", "BadUnauthorizedException"),
         {.account = true, .warning = "anotherDivice"},
         true},
        {"blocked player", login("403", "BadPlayer"), {.warning = "blockedUser"}, true},
        {"no answer at login",
         login("503", "ServiceUnavailableException"),
         {.warning = "signInFailed"},
         true},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.inject(*faults);
        start();
        world->runFor(3, dt);
        EXPECT_EQ(world->activeScene(), "Loading");
        const Shown& e = c.expected;
        EXPECT_EQ(shown("Canvas/serverMaintainance"), e.maintenance);
        EXPECT_EQ(shown("Canvas/updateVersion"), e.update);
        EXPECT_EQ(shown("Canvas/updateVersion/updateNope"), e.notNow);
        EXPECT_EQ(shown("Canvas/blackOut"), e.account);
        EXPECT_EQ(warningShown(), e.warning.empty() ? "" : e.warning + "(Clone)");
        EXPECT_EQ(faults->calls(op::kTokenLogin) > 0, c.loginTried);
        if (!e.account) {
            EXPECT_EQ(bar()->bar.budget(), 20) << "the bar waits at the first share";
        }
        check(c.what);
    }
}

// The watchdog reloads "Loading" while the sign-in dialog is open; the answer that then comes for the
// scene that is gone changes nothing, and the new scene signs in once.
TEST_F(Road, AnAnswerForALeftSceneIsDropped) {
    start();
    services->holdSignIn = true;
    world->runFor(1, dt);
    ASSERT_EQ(services->signInRequests, 1);
    world->loadScene("Loading");
    world->runFor(1, dt);
    ASSERT_EQ(services->signInRequests, 2);
    services->release();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn"));
    world->runFor(2, dt);
    EXPECT_EQ(faults->calls(op::kFederationMember), 1);
    EXPECT_EQ(faults->calls(op::kTokenLogin), 1);
    EXPECT_EQ(eng::testkit::errorCount(*world), 0);
    EXPECT_EQ(bar()->bar.budget(), 20);
}

TEST_F(Road, APhoneInKoreanGetsKoreanCaptionsAndKeepsTheChoice) {
    start();
    world->device().systemLanguage = "Korean";
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesSignUp"));
    EXPECT_EQ(eng::testkit::textAt(*world, "Canvas/Status"),
              Vaultmere::caption("loading.status.receivingUser", Vaultmere::Language::Korean));
    EXPECT_EQ(eng::testkit::textAt(*world, "Canvas/blackOut/LogIn/servicesSignUp/Label"),
              Vaultmere::caption("account.servicesSignUp", Vaultmere::Language::Korean));
    check("Korean account screen");
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").language, "Korean");
    // A stored choice stands whatever the phone says.
    restart();
    world->device().systemLanguage = "English";
    world->runFor(1, dt);
    EXPECT_EQ(eng::testkit::textAt(*world, "Canvas/Title"),
              Vaultmere::caption("loading.title", Vaultmere::Language::Korean));
}

// Every caption the start-up's pages and warning boards name is in the caption table, and each of them
// fits its box in both languages (the screen check of each board).
TEST_F(Road, EveryStartupCaptionIsInTheTable) {
    for (const char* language : {"English", "Korean"}) {
        SCOPED_TRACE(language);
        stop();
        fs::remove(data / "gameData.json"); // the saved language would stand
        start();
        world->device().systemLanguage = language;
        ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn"));
        for (const char* board :
             {"anotherDivice", "blockedUser", "alreadyExists", "nicknameTooLong", "nicknameSpaceWorning",
              "InvalidEmail", "unsignedId", "invalidIdOrPassward", "Limited5Times", "requestFailed",
              "signInFailed", "readFailed", "copyFailed", "chartFailed"}) {
            SCOPED_TRACE(board);
            ASSERT_TRUE(ui::showWarning(*world, std::string(startup::kLoadingBoards) + board));
            world->step(dt);
            check(board);
            for (const auto* label : world->findComponents<Vaultmere::CaptionLabel>(true))
                EXPECT_TRUE(Vaultmere::hasCaption(label->key))
                    << label->object().path() << ": " << label->key;
            tap("Canvas/warning(Clone)/panel/" + std::string(board) + "(Clone)/Close");
            world->step(dt);
        }
        EXPECT_EQ(eng::testkit::errorCount(*world), 0);
    }
}

TEST_F(Road, NotNowOnTheOptionalUpdateSignsInAndAResumeNoLongerQuits) {
    faults->respond(op::kLatestVersion, Reply::okWith({{"version", "0.7"}, {"type", "1"}}),
                    backend::FaultService::kAlways);
    start();
    ASSERT_TRUE(waitFor("Canvas/updateVersion/updateNope"));
    tap("Canvas/updateVersion/updateNope");
    EXPECT_FALSE(shown("Canvas/updateVersion"));
    // The sign-in dialog pauses and resumes the app.
    world->notifyPause(true);
    world->notifyPause(false);
    EXPECT_FALSE(world->device().quitRequested);
    EXPECT_TRUE(waitFor("Canvas/blackOut/LogIn"));
}

TEST_F(Road, AResumeWithTheUpdatePanelUpQuitsAndTheUpdateButtonOpensTheStore) {
    faults->respond(op::kLatestVersion, Reply::okWith({{"version", "0.7"}, {"type", "2"}}),
                    backend::FaultService::kAlways);
    start();
    ASSERT_TRUE(waitFor("Canvas/updateVersion/updateGo"));
    world->notifyPause(true);
    world->notifyPause(false);
    EXPECT_TRUE(world->device().quitRequested);
    world->device().quitRequested = false;
    tap("Canvas/updateVersion/updateGo");
    ASSERT_EQ(world->device().openedUrls.size(), 1u);
    EXPECT_TRUE(world->device().quitRequested);
}

TEST_F(Road, AFailedChartOnAFirstStartStopsWithARetryAndALaterStartKeepsTheOldRecords) {
    start();
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
    // The new account reads the toy chart's grades first; the store goes down after that.
    ASSERT_TRUE(world->runUntil([&] { return faults->calls(op::kChart) == 1; }, 5, dt));
    faults->fail(op::kChart, "503", "", "chart store down", 2);
    ASSERT_TRUE(world->runUntil([&] { return !warningShown().empty(); }, 20, dt));
    EXPECT_EQ(warningShown(), "chartFailed(Clone)");
    check("chart warning");
    world->runFor(3, dt);
    EXPECT_EQ(world->activeScene(), "Loading") << "no stat records: the game cannot go on";
    EXPECT_TRUE(Vaultmere::Saver::of(*world).Load<Vaultmere::ChartSd>("ChartData").ShopInfo.empty());
    tap("Canvas/warning(Clone)/panel/chartFailed(Clone)/Retry");
    // The second try fails as well; the third gets the chart.
    ASSERT_TRUE(world->runUntil([&] { return !warningShown().empty(); }, 20, dt));
    tap("Canvas/warning(Clone)/panel/chartFailed(Clone)/Retry");
    EXPECT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");

    // A new chart id on the server, a download that fails: the old records stand and the game goes on.
    const std::string castle = fileText("CastleData");
    auto chart = Vaultmere::Saver::of(*world).Load<Vaultmere::ChartSd>("ChartData");
    chart.ToyCastle = "castle-v0";
    ASSERT_TRUE(Vaultmere::Saver::of(*world).Save(chart, "ChartData"));
    faults->fail(op::kChart, "503", "", "chart store down", 1);
    restart();
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    EXPECT_EQ(fileText("CastleData"), castle);
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::ChartSd>("ChartData").ToyCastle, "castle-v0")
        << "the id of a chart not imported is not recorded";
}

} // namespace
