// The rule book as a player sees and drives it off screen: opened from the settings popup with a tap,
// every chapter page in English and Korean, and each chapter demo at a telling moment, all passing the
// screen check. With TT_SCREENSHOT_DIR set the frames are written there (docs/screenshots/).
#include "frontend/screen_check.h"

#include "engine/world.h"
#include "lobby/settings_popup.h"
#include "records/captions.h"
#include "records/sound.h"
#include "tutorial/rule_book.h"
#include "tutorial/rule_demos_attack.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <vector>

namespace {

using Vaultmere::Language;

// Drives the rule book through taps on a rendered world, once per language. SetUp builds a canvas,
// opens the settings popup and taps its rule book entry, so each test begins with the book open in
// a world of its own. From there toPage turns pages with the arrow buttons, start launches a
// chapter's demo, and next waits for a demo page's button before tapping it. World time then runs
// to a chosen moment, and expectClean renders the frame and reports what the screen check finds.
// Two tests go further, reading drawn pixels or projecting a point through a demo's camera.
class RuleBookScreen : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        Vaultmere::setLanguage(world, GetParam());
        Vaultmere::buildSoundSv(world, "Sound/Bgm/Lobby");
        canvas = &world.createObject("LobbyCanvas");
        canvas->addComponent<eng::Canvas>();
        canvas->addComponent<eng::RectTransform>().stretch();
        ui::panel(*canvas, "Background", {0, 0}, {0, 0}, eng::Color::rgb8(34, 46, 64))
            .getComponent<eng::RectTransform>()
            ->stretch();
        tt::registerRuleBook(world);
        screen = std::make_unique<front::ScreenSession>(world);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // screen and book() without checking them again.
        ASSERT_TRUE(screen->ok()) << screen->error();
        world.step();
        tt::openSettingsPopup(world, *canvas);
        world.runFor(0.1f);
        tap("Setting/Board/SettingWindow/RuleBook");
        ASSERT_NE(book(), nullptr);
    }
    // Looked up afresh on each call; null until the popup's button has created the book, which is
    // why shown() and pixelsOf() test it first.
    eng::Object* book() { return canvas->findChild("Tutorial(Clone)"); }
    bool shown(const std::string& part) {
        eng::Object* o = book() ? book()->findChild(part) : nullptr;
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) {
        eng::Object* o = canvas->findChild(path);
        // A failed ASSERT leaves just this helper. The calling test carries on, so one missing
        // button may be followed by further failures that stem from it.
        ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
        screen->click(*o);
        world.runFor(0.05f);
    }
    void tapBook(const std::string& part) { tap("Tutorial(Clone)/" + part); }
    void next(const std::string& panelPath, const std::string& page) {
        const std::string part = panelPath + "/" + page + "/Next";
        // Next may appear some time after its page does, so the world runs for up to 5 seconds
        // until the button is active. Tapping at once would fail in tap().
        ASSERT_TRUE(world.runUntil([&] { return shown(part); }, 5)) << part;
        tapBook(part);
    }
    std::string suffix() const { return GetParam() == Language::Korean ? "-ko.png" : ".png"; }
    void expectClean(const std::string& name) {
        SCOPED_TRACE(name);
        // The check's findings are turned into text and compared with an empty string, so a
        // failure prints the findings themselves.
        EXPECT_EQ(front::describe(screen->check({}, name + suffix())), "");
    }
    // The window pixels of an element of the book as drawn now, with their lightness.
    std::vector<std::array<int, 4>> pixelsOf(const std::string& part) {
        std::vector<std::array<int, 4>> out;
        eng::Object* o = book() ? book()->findChild(part) : nullptr;
        // EXPECT records the failure without leaving, so the null test below is still needed; a
        // missing element then yields an empty list.
        EXPECT_TRUE(o && o->activeInHierarchy()) << part;
        if (!o) return out;
        front::SurfacePtr s = screen->render();
        const eng::Rect r = eng::screenRectOf(*o);
        // Engine rectangles grow upwards and window rows grow downwards, so the top left corner is
        // taken from y + h and the bottom right from y. After conversion a is the loop's start and
        // b its end, both clamped to the surface.
        const SDL_Point a = screen->toWindow({r.x, r.y + r.h}), b = screen->toWindow({r.x + r.w, r.y});
        for (int y = std::max(0, a.y); y < std::min(s->h, b.y); ++y)
            for (int x = std::max(0, a.x); x < std::min(s->w, b.x); ++x) {
                // Inside the loop body r and b are colour bytes that hide the rectangle and the
                // corner; the loop conditions still read the corner.
                Uint8 r, g, b;
                SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                            y * s->pitch + x * 4),
                           s->format, &r, &g, &b);
                // The weights add up to 1000, so lightness stays within 0 to 255: white gives 255,
                // pure red 76245 / 1000 = 76.
                out.push_back({r, g, b, (299 * r + 587 * g + 114 * b) / 1000});
            }
        return out;
    }
    void toPage(int page) {
        // chapterCount counts from zero and pages from one. Going from page 1 to page 3, the right
        // arrow is tapped at counts 0 and 1, and the loop stops at 2 because 2 + 1 is no longer
        // below 3.
        while (book()->getComponent<tt::TutorialMain>()->chapterCount + 1 < page)
            tapBook("Board/RightButton");
        while (book()->getComponent<tt::TutorialMain>()->chapterCount + 1 > page)
            tapBook("Board/LeftButton");
    }
    void start(int page) {
        toPage(page);
        tapBook("Board/Pages/Chapter" + std::to_string(page) + "/StartButton");
    }

    // The fixed seed keeps random choices the same from run to run, so the timed waits in the
    // tests meet the same moments.
    eng::World world{eng::WorldOptions().withSeed(11).withScreen(1080, 1920)};
    eng::Object* canvas = nullptr;
    // Declared after world, so it is destroyed before the world it was made from.
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_P(RuleBookScreen, EveryChapterPageReads) {
    // Page 8 is checked as a page here; the demo tests start chapters 1 to 7.
    for (int page = 1; page <= 8; ++page) {
        toPage(page);
        EXPECT_TRUE(shown("Board/Pages/Chapter" + std::to_string(page)));
        expectClean("rulebook-page" + std::to_string(page));
    }
}

TEST_P(RuleBookScreen, TheZeroGameDemosPlay) {
    start(1);
    world.runFor(1.5f); // the right thumb folded
    expectClean("rulebook-ch1-thumbs");
    start(2);
    next("Board/ZeroCanvas/SecondToyGet", "First");
    next("Board/ZeroCanvas/SecondToyGet", "Second");
    world.runFor(1.5f);
    expectClean("rulebook-ch2-sum");
    next("Board/ZeroCanvas/SecondToyGet", "Third");
    world.runFor(2);
    expectClean("rulebook-ch2-count");
    start(3);
    world.runFor(9.5f);
    expectClean("rulebook-ch3-guesses");
    start(4);
    next("Board/ZeroCanvas/ZeroToyGet", "First");
    world.runFor(8.5f);
    expectClean("rulebook-ch4-shuffle");
    // Face down, the cards show the Zero game's (red) card back, not a blank.
    for (int n = 1; n <= 4; ++n) {
        // Counts pixels whose red exceeds green by more than 60: (200, 50, 40) counts, a pale
        // (200, 180, 170) does not.
        int red = 0;
        for (const auto& p : pixelsOf("Board/ZeroCanvas/ZeroToyGet/shuffleCard/Card" + std::to_string(n)))
            red += p[0] > p[1] + 60;
        EXPECT_GT(red, 50) << "card " << n << " shows no card back";
    }
}

TEST_P(RuleBookScreen, TheBattleDemosPlay) {
    start(5);
    const std::string p5 = "Board/BattleCanvas/battleFirst";
    for (const char* page : {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"})
        next(p5, page);
    world.runFor(1.1f);
    expectClean("rulebook-ch5-bishop");
    start(6);
    const std::string p6 = "Board/BattleCanvas/battleSecond";
    next(p6, "First");
    next(p6, "Second");
    world.runFor(1.0f);
    expectClean("rulebook-ch6-attack");
    // The attack banner's word reads against its ground.
    {
        const auto px = pixelsOf(p6 + "/RedAttack");
        ASSERT_FALSE(px.empty());
        // Mid-tones from 70 to 150 count for neither side. Taking the smaller count demands both:
        // 5000 light pixels with 40 dark ones would fail.
        int light = 0, dark = 0;
        for (const auto& p : px) {
            light += p[3] > 150;
            dark += p[3] < 70;
        }
        EXPECT_GT(std::min(light, dark), 100)
            << "the banner's word does not stand out (light " << light << ", dark " << dark << ")";
    }
    world.runFor(4.6f);
    expectClean("rulebook-ch6-area");
    start(7);
    const std::string p7 = "Board/BattleCanvas/battleThird";
    next(p7, "First");
    world.runFor(6);
    expectClean("rulebook-ch7-aim");

    // The castle's archer who does the aiming stands inside what the demo's camera shows.
    auto* seventh = world.findComponent<tt::TutorialSeventh>();
    ASSERT_TRUE(seventh && seventh->shooter.get());
    eng::Object* cam = seventh->object().findChild("PreviewCamera");
    ASSERT_TRUE(cam);
    const eng::CameraView* view = nullptr;
    // Several views may exist, so the one fed by this demo's own camera is picked.
    for (auto* v : world.findComponents<eng::CameraView>())
        if (v->camera.get() == cam) view = v;
    ASSERT_TRUE(view);
    // The view draws the camera into its own rectangle: projected the same way, the archer's body
    // falls inside it.
    const eng::Rect shown = eng::screenRectOf(view->object());
    eng::Camera& camera = *cam->getComponent<eng::Camera>();
    const float sw = float(world.device().screenWidth), sh = float(world.device().screenHeight);
    // The viewport is given as fractions of the screen: a view 540 wide on the 1080 screen gets
    // viewW 0.5. This alters the demo's camera in place, so it comes after the last screenshot.
    camera.viewX = shown.x / sw;
    camera.viewY = shown.y / sh;
    camera.viewW = shown.w / sw;
    camera.viewH = shown.h / sh;
    const eng::Vec3 p =
        camera.worldToScreenPoint(seventh->shooter->transform().position() + eng::Vec3{0, 0.8f, 0});
    // A point behind the camera can also project into the rectangle, so depth is tested as well as
    // position.
    EXPECT_GT(p.z, 0);
    EXPECT_TRUE(shown.contains({p.x, p.y}))
        << "the archer is drawn at " << p.x << "," << p.y << ", the view is " << shown.x << "," << shown.y
        << " " << shown.w << "x" << shown.h;
}

INSTANTIATE_TEST_SUITE_P(Languages, RuleBookScreen, ::testing::Values(Language::English, Language::Korean),
                         [](const auto& info) {
                             return info.param == Language::Korean ? "Korean" : "English";
                         });

} // namespace
