// The executable's modes on a small World: a screenshot is written at the asked size after the asked
// game time, a headless run steps the World at the fixed frame time and stops when the World quits,
// the font comes from the option, then the setting, then the environment; the window draws only the
// frames that changed.
#include "frontend/display.h"
#include "frontend/frame_clock.h"
#include "frontend/options.h"
#include "frontend/runner.h"

#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

eng::WorldOptions small() {
    eng::WorldOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    return o;
}

// Turns the screen green once a second of game time has passed, and asks to quit after three.
class Clock : public eng::Component {
  public:
    void update() override {
        if (world().time() >= 1 && image) image->color = eng::Color::green();
        if (world().time() >= 3) world().device().quit();
    }
    eng::Image* image = nullptr;
};

void build(eng::World& w) {
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& back = w.createObject("Back", &canvas);
    back.addComponent<eng::RectTransform>().stretch();
    auto& img = back.addComponent<eng::Image>();
    img.color = eng::Color::red();
    w.createObject("Clock").addComponent<Clock>().image = &img;
}

TEST(Runner, ScreenshotIsTakenAfterTheGameTimeAtTheAskedSize) {
    auto file = (std::filesystem::temp_directory_path() / "tt_front_runner_shot.png").string();
    std::filesystem::remove(file);
    for (auto [after, green] : {std::pair{0.5f, false}, {1.5f, true}}) {
        eng::World w(small());
        build(w);
        front::Options o;
        o.screenshot = file;
        o.after = after;
        o.width = 270;
        o.height = 480;
        std::ostringstream out, err;
        ASSERT_EQ(front::run(w, o, out, err), 0) << err.str();
        EXPECT_NEAR(w.time(), after, 1.f / 60 + 1e-4);
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_TRUE(s) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        EXPECT_EQ(rgba->w, 270);
        EXPECT_EQ(rgba->h, 480);
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + 240 * rgba->pitch + 135 * 4;
        EXPECT_EQ(p[0], green ? 0 : 255) << "after " << after;
        EXPECT_EQ(p[1], green ? 255 : 0) << "after " << after;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
    }
    std::filesystem::remove(file);
}

TEST(Runner, AScreenshotThatCannotBeWrittenFails) {
    eng::World w(small());
    build(w);
    front::Options o;
    o.screenshot = "/nonexistent-dir/shot.png";
    o.after = 0;
    std::ostringstream out, err;
    EXPECT_EQ(front::run(w, o, out, err), 1);
    EXPECT_NE(err.str().find("/nonexistent-dir/shot.png"), std::string::npos);
}

TEST(Runner, HeadlessRunsTheGameTimeOrUntilTheWorldQuits) {
    {
        eng::World w(small());
        build(w);
        front::Options o;
        o.headless = true;
        o.after = 2;
        std::ostringstream out, err;
        EXPECT_EQ(front::run(w, o, out, err), 0);
        EXPECT_NEAR(w.time(), 2, 1e-3);
        EXPECT_EQ(w.frameCount(), 120);
    }
    {
        eng::World w(small());
        build(w);
        front::Options o;
        o.headless = true;
        o.after = 10; // the World quits at 3 s
        std::ostringstream out, err;
        EXPECT_EQ(front::run(w, o, out, err), 0);
        EXPECT_NEAR(w.time(), 3, 0.02);
    }
}

TEST(Runner, TheWindowLoopRunsOnADisplaylessDriverUntilTheGameTime) {
    // SDL's dummy video driver: a window with no display, as on a build machine.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::World w(small());
    build(w);
    front::Options o;
    o.after = 0.25f;
    std::ostringstream out, err;
    ASSERT_EQ(front::run(w, o, out, err), 0) << err.str();
    EXPECT_GE(w.time(), 0.25f);
    EXPECT_GT(w.frameCount(), 2);
}

TEST(Runner, TheWindowCountsEachFramesWorkAndTheFramesItDrew) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::World w(small());
    build(w);
    front::Options o;
    o.after = 1.5f; // the screen turns green at one second: a picture that changed once
    std::ostringstream err;
    front::FrameStats stats;
    ASSERT_EQ(front::runWindow(w, o, err, &stats), 0) << err.str();
    ASSERT_GT(stats.workMs.size(), 20u);
    for (double ms : stats.workMs)
        EXPECT_GE(ms, 0);
    // The first frame and the changed one at least, but not the frames that looked the same.
    EXPECT_GE(stats.drawnMs.size(), 2u);
    EXPECT_LT(stats.drawnMs.size(), stats.workMs.size() / 4);
}

// Drags the game's window to another size once, half a second in (as a player resizing it).
class Resizer : public eng::Component {
  public:
    void update() override {
        if (done || world().time() < 0.5f) return;
        // The one window open: the game's.
        for (Uint32 id = 1; id < 1000 && !done; ++id)
            if (SDL_Window* win = SDL_GetWindowFromID(id)) {
                SDL_SetWindowSize(win, 300, 420);
                done = true;
            }
    }
    bool done = false;
};

TEST(Runner, TheWindowDrawsOnAfterItsSizeChanges) {
    // The frame is made anew at the new size, with the painter and the art that drew on the old one
    // let go first: the sanitizers see any texture of the old frame used after it went.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::World w(small());
    build(w);
    auto& resizer = w.createObject("Resizer").addComponent<Resizer>();
    front::Options o;
    o.after = 1.5f; // the screen turns green at one second, after the resize
    std::ostringstream err;
    front::FrameStats stats;
    ASSERT_EQ(front::runWindow(w, o, err, &stats), 0) << err.str();
    EXPECT_TRUE(resizer.done);
    EXPECT_GE(w.time(), 1.5f);
    // The first frame, the resized one and the green one.
    EXPECT_GE(stats.drawnMs.size(), 3u);
    EXPECT_EQ(err.str(), "");
}

TEST(Runner, WithoutADisplayTheWindowIsRefusedWithAReasonAndNoWindowOpens) {
    // Saved and restored: the other tests of this file want their own settings.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<std::string, bool>{v ? v : "", v != nullptr};
    };
    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, bool>> saved;
    for (const char* n : names) {
        saved.push_back(keep(n));
        unsetenv(n);
    }
    EXPECT_NE(front::missingDisplay().find("--headless"), std::string::npos) << "no way out offered";
    eng::World w(small());
    build(w);
    front::Options o;
    o.after = 0.25f;
    std::ostringstream out, err;
    EXPECT_EQ(front::run(w, o, out, err), front::kNoDisplayExit);
    EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
    EXPECT_EQ(w.frameCount(), 0) << "the game ran without a window";
    setenv("DISPLAY", ":99", 1);
    EXPECT_EQ(front::missingDisplay(), "");
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i].second)
            setenv(names[i], saved[i].first.c_str(), 1);
        else
            unsetenv(names[i]);
}

TEST(Runner, HelpPrintsTheOptionsAndRunsNothing) {
    eng::World w(small());
    front::Options o;
    o.help = true;
    std::ostringstream out, err;
    EXPECT_EQ(front::run(w, o, out, err), 0);
    EXPECT_NE(out.str().find("--headless"), std::string::npos);
    EXPECT_EQ(w.frameCount(), 0);
}

TEST(Runner, FontComesFromTheOptionThenTheSettingThenTheEnvironment) {
    auto dir = std::filesystem::temp_directory_path() / "tt_front_runner_fonts";
    std::filesystem::create_directories(dir);
    auto a = (dir / "a.ttf").string(), b = (dir / "b.ttf").string(), c = (dir / "c.ttf").string();
    for (auto& f : {a, b, c})
        std::ofstream(f) << "x";
    const char* old = std::getenv("TT_FONT");
    std::string saved = old ? old : "";
    setenv("TT_FONT", c.c_str(), 1);
    eng::World w(small());
    front::Options o;
    std::string e;
    EXPECT_EQ(front::chooseFont(o, w, e), c);
    w.device().settings().setString("font", b);
    EXPECT_EQ(front::chooseFont(o, w, e), b);
    o.font = a;
    EXPECT_EQ(front::chooseFont(o, w, e), a);
    // A font named but missing is an error, not a silent fallback to another one.
    o.font = (dir / "missing.ttf").string();
    EXPECT_EQ(front::chooseFont(o, w, e), "");
    EXPECT_NE(e.find("missing.ttf"), std::string::npos);
    if (old)
        setenv("TT_FONT", saved.c_str(), 1);
    else
        unsetenv("TT_FONT");
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// Which frames of the window are drawn: a changed picture at once while the player is about, an
// unchanged one only when the window asks for it or the refresh is due, and an idle screen's animation
// at the idle rate.
TEST(DrawPacer, DrawsChangedFramesAndAnIdleScreensAnimationAtTheIdleRate) {
    using P = front::DrawPacer;
    struct Frame {
        double at;
        std::uint64_t print;
        bool input, forced, drawn;
    };
    const double f = 1.0 / 60;
    const Frame frames[] = {
        {0, 1, false, false, true},                         // the first frame
        {f, 1, false, false, false},                        // the same picture
        {2 * f, 2, true, false, true},                      // a tap changed it
        {3 * f, 3, false, false, true},                     // an animation just after it
        {0.5, 3, false, false, false},                      // still the same
        {0.6, 3, false, true, true},                        // the window was uncovered
        {0.6 + P::kRefresh, 3, false, false, true},         // the refresh is due
        {P::kIdleAfter + 1, 4, false, false, true},         // idle, but the last drawing was long ago
        {P::kIdleAfter + 1 + f, 5, false, false, false},    // idle: too soon after that one
        {P::kIdleAfter + 1 + 3 * f, 6, false, false, true}, // a twentieth of a second later
        {P::kIdleAfter + 1 + 4 * f, 7, true, false, true},  // touched again: every change
        {P::kIdleAfter + 1 + 5 * f, 8, false, false, true},
    };
    P pacer;
    for (const Frame& fr : frames)
        EXPECT_EQ(pacer.shouldDraw(fr.at, fr.print, fr.input, fr.forced), fr.drawn) << "at " << fr.at;

    // A second of an idle screen that changes every frame is drawn at the idle rate.
    int drawn = 0;
    for (int i = 0; i < 60; ++i)
        drawn += pacer.shouldDraw(100 + i * f, 1000 + i, false, false);
    EXPECT_NEAR(drawn, P::kIdleRate, 1);
}

} // namespace
