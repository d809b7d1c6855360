// The "Loading" screen, a warning frame on it and each page of the account screen, drawn off screen as
// the executable draws them and looked over by the screen check, in English and in Korean. The pages are
// reached and filled in as a player does it: taps at what is drawn and text typed on the keyboard (the
// passwords masked). With TT_SCREENSHOT_DIR set the frames are also written there as PNGs (the README's
// screenshots of the start-up come from here).
#include "app/game_setup.h"
#include "frontend/screen_check.h"

#include "engine/testing.h"
#include "engine/world.h"
#include "services/backend/fault_service.h"
#include "services/backend/sqlite_service.h"
#include "startup/game_services.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>

namespace {

class StartupOnScreen : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tt_front_startup_" + std::to_string(::getpid()) + "_" + GetParam());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        backend::SqliteOptions o;
        o.folder = backend::SqliteService::defaultFolder(dir);
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        o.log = [](const std::string&) {};
        store = std::make_unique<backend::SqliteService>(o);
        faults = std::make_unique<backend::FaultService>(*store);
        front::Options opts;
        opts.seed = 7;
        world = std::make_unique<eng::World>(app::worldOptions(opts, dir.string()));
        // The phone's language: "Loading" speaks it on a first start.
        world->device().systemLanguage = GetParam();
        services = std::make_unique<startup::ScriptedGameServices>(*world);
        startup::useGameServices(*world, services.get());
        screen = std::make_unique<front::ScreenSession>(*world);
        ASSERT_TRUE(screen->ok()) << screen->error();
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        services.reset();
        faults.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The screen check of the frame, written as `name` (with "-ko" for Korean) when screenshots are asked
    // for.
    void check(const std::string& name) {
        SCOPED_TRACE(name);
        const std::string file = std::string(GetParam()) == "Korean" ? name + "-ko.png" : name + ".png";
        EXPECT_EQ(front::describe(screen->check({}, file)), "");
    }
    bool shown(const std::string& path) {
        return world->runUntil([&] { return eng::testkit::activeAt(*world, path); }, 5);
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(shown(path)) << path << " is not shown";
        screen->click(*eng::testkit::objectAt(*world, path));
    }
    // The text typed on the keyboard; the page is then submitted with its button.
    void type(const std::string& path, const std::string& text) {
        tap(path);
        screen->typeText(text);
    }

    std::filesystem::path dir;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<startup::ScriptedGameServices> services;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_P(StartupOnScreen, LoadingAndItsWarningFrame) {
    // The sign-in dialog is open: the bar runs to its first share and waits.
    services->holdSignIn = true;
    faults->fail(backend::op::kTokenLogin, "401", "BadUnauthorizedException", "",
                 backend::FaultService::kAlways);
    app::startGame(*world, *faults);
    world->runFor(1.2f);
    ASSERT_EQ(world->activeScene(), "Loading");
    check("loading");

    // Signed in; the token login says the account was signed in on another device.
    services->release();
    ASSERT_TRUE(shown("Canvas/warning(Clone)/panel/anotherDivice(Clone)"));
    check("loading-warning");
}

TEST_P(StartupOnScreen, TheAccountPages) {
    faults->fail(backend::op::kTokenLogin, "401", "GoneResourceException", "",
                 backend::FaultService::kAlways);
    app::startGame(*world, *faults);
    ASSERT_TRUE(shown("Canvas/blackOut/LogIn"));
    check("account");

    // The recovery pages first: the ID by e-mail, then the password reset and its code page.
    const std::string signIn = "Canvas/blackOut/SignIn/";
    tap("Canvas/blackOut/LogIn/findId");
    type(signIn + "findId/input_emailFindId", "mina@example.com");
    tap(signIn + "findId/FindIdButton");
    ASSERT_TRUE(shown(signIn + "findId/placeHolderId"));
    check("account-find-id");
    tap(signIn + "findId/Back");
    tap("Canvas/blackOut/LogIn/findPassword");
    type(signIn + "findPassword/input_idFindPassword", "mina01");
    type(signIn + "findPassword/input_emailFindPassword", "mina@example.com");
    check("account-find-password");
    tap(signIn + "findPassword/FindPasswordButton");
    ASSERT_TRUE(shown(signIn + "resetCode/input_resetCode"));
    type(signIn + "resetCode/input_resetCode", "5f3a9c2e71d0");
    type(signIn + "resetCode/input_newPassword", "lighthouse-22");
    check("account-reset-code");
    tap(signIn + "resetCode/Back");

    // A new player: ID and password, nickname, e-mail.
    tap("Canvas/blackOut/LogIn/customSignUp");
    type(signIn + "firstButton/idInput", "mina01");
    type(signIn + "firstButton/passwordInput", "correct-horse");
    check("account-id");
    tap(signIn + "firstButton/customOk");
    ASSERT_TRUE(shown(signIn + "nickName/NicknameInput"));
    check("account-nickname");
    type(signIn + "nickName/NicknameInput", "Mina");
    tap(signIn + "nickName/NickNameButton");
    ASSERT_TRUE(shown(signIn + "DtSignEmail/input_email"));
    type(signIn + "DtSignEmail/input_email", "mina@example.com");
    check("account-email");
}

INSTANTIATE_TEST_SUITE_P(Languages, StartupOnScreen, ::testing::Values("English", "Korean"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
