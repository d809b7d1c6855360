// The "Loading" screen and a warning frame on it, drawn off screen as the executable draws them: both
// images show more than a flat backdrop. With TT_SCREENSHOT_DIR set they are also written there as
// PNGs (the README's screenshots come from here).
#include "app/game_setup.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/testing.h"
#include "engine/world.h"
#include "services/backend/fault_service.h"
#include "services/backend/sqlite_service.h"
#include "startup/game_services.h"
#include "startup/screen_check.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

class StartupOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        dir = std::filesystem::temp_directory_path() / ("tt_front_startup_" + std::to_string(::getpid()));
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
        services = std::make_unique<startup::ScriptedGameServices>(*world);
        startup::useGameServices(*world, services.get());
        std::string e;
        display = front::Display::openOffscreen(720, 1280, e);
        ASSERT_TRUE(display) << e;
        fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
        painter->fillDirectly(display->offscreenSurface());
        painter->setFit(front::fitCanvas(app::kScreenWidth, app::kScreenHeight, 720, 1280));
        view = std::make_unique<front::WorldView>(*painter);
    }
    void TearDown() override {
        view.reset();
        painter.reset();
        world.reset();
        services.reset();
        faults.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    front::SurfacePtr frame(const char* name) {
        view->draw(*world);
        auto s = display->capture();
        if (const char* out = std::getenv("TT_SCREENSHOT_DIR"); out && *out) {
            std::string err;
            EXPECT_TRUE(front::writePng(s.get(), std::string(out) + "/" + name, err)) << err;
        }
        return s;
    }
    static int colours(SDL_Surface* s) {
        std::set<std::uint32_t> seen;
        for (int y = 0; y < s->h; y += 6)
            for (int x = 0; x < s->w; x += 6)
                seen.insert(*reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) +
                                                                    y * s->pitch + x * 4));
        return static_cast<int>(seen.size());
    }

    front::SdlSession sdl{false};
    std::filesystem::path dir;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<backend::FaultService> faults;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<startup::ScriptedGameServices> services;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::WorldView> view;
};

TEST_F(StartupOnScreen, LoadingAndItsWarningFrameAreDrawn) {
    // The sign-in dialog is open: the bar runs to its first share and waits.
    services->holdSignIn = true;
    faults->fail(backend::op::kTokenLogin, "401", "BadUnauthorizedException", "",
                 backend::FaultService::kAlways);
    app::startGame(*world, *faults);
    world->runFor(1.2f);
    ASSERT_EQ(world->activeScene(), "Loading");
    auto loading = frame("loading.png");
    EXPECT_GT(colours(loading.get()), 6);

    // Signed in; the token login says the account was signed in on another device.
    services->release();
    world->runFor(1);
    ASSERT_TRUE(eng::testkit::activeAt(*world, "Canvas/warning(Clone)/panel/anotherDivice(Clone)"));
    auto warning = frame("loading-warning.png");
    EXPECT_GT(colours(warning.get()), 6);
}

// Each page of the account screen, drawn as a player fills it in with taps and the keyboard (the
// password masked).
TEST_F(StartupOnScreen, TheAccountPagesAreDrawn) {
    faults->fail(backend::op::kTokenLogin, "401", "GoneResourceException", "",
                 backend::FaultService::kAlways);
    app::startGame(*world, *faults);
    ASSERT_TRUE(world->runUntil([&] { return eng::testkit::activeAt(*world, "Canvas/blackOut/LogIn"); }, 5));
    const float dt = 1.f / 60;
    auto tap = [&](const std::string& path) { eng::testkit::tapUi(*world, path, dt); };
    auto shown = [&](const std::string& path) {
        return world->runUntil([&] { return eng::testkit::activeAt(*world, path); }, 5);
    };
    EXPECT_GT(colours(frame("account.png").get()), 6);
    tap("Canvas/blackOut/LogIn/customSignUp");
    ASSERT_TRUE(shown("Canvas/blackOut/SignIn/firstButton/idInput"));
    EXPECT_GT(colours(frame("account-id.png").get()), 6);
    tap("Canvas/blackOut/SignIn/firstButton/idInput");
    sutest::typeOnKeyboard(*world, "mina01");
    tap("Canvas/blackOut/SignIn/firstButton/passwordInput");
    sutest::typeOnKeyboard(*world, "correct-horse");
    tap("Canvas/blackOut/SignIn/firstButton/customOk");
    ASSERT_TRUE(shown("Canvas/blackOut/SignIn/nickName/NicknameInput"));
    EXPECT_GT(colours(frame("account-nickname.png").get()), 6);
    tap("Canvas/blackOut/SignIn/nickName/NicknameInput");
    sutest::typeOnKeyboard(*world, "Mina");
    tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
    ASSERT_TRUE(shown("Canvas/blackOut/SignIn/DtSignEmail/input_email"));
    EXPECT_GT(colours(frame("account-email.png").get()), 6);
}

} // namespace
