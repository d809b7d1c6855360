// The skill preview's stage drawn off screen inside a popup's window: the board shows within the
// window's rectangle and nowhere else, the main camera does not draw it, and the stage's view goes
// when the preview closes. With TT_SCREENSHOT_DIR set the popup is written there as a PNG.
#include "frontend/art_book.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/murphy_cam.h"
#include "previews/preview_stage.h"
#include "previews/skill_preview.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kOutW = 720, kOutH = 1280;

struct PreviewOnScreen : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        std::string e;
        display = front::Display::openOffscreen(kOutW, kOutH, e);
        ASSERT_TRUE(display) << e;
        fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
        painter->fillDirectly(display->frameSurface());
        painter->setFit(front::fitCanvas(1080, 1920, kOutW, kOutH));
        art = std::make_unique<front::ArtBook>(display->renderer());
        view = std::make_unique<front::WorldView>(*painter, art.get());

        eng::Object& mainCam = w.createObject("Main Camera");
        mainCam.setTag("MainCamera");
        mainCam.transform().localPosition = {4, 8, 12};
        mainCam.transform().lookAt({4, 0, 3});
        mainCam.addComponent<eng::Camera>();
        eng::Object& canvas = w.createObject("LobbyCanvas");
        canvas.addComponent<eng::Canvas>();
        eng::Object& popup = w.createObject("Gili", &canvas);
        popup.addComponent<eng::RectTransform>().sizeDelta = {900, 1100};
        popup.addComponent<eng::Image>().color = eng::Color::rgb8(40, 44, 60);
        window = &w.createObject("window", &popup);
        auto& r = window->addComponent<eng::RectTransform>();
        r.sizeDelta = {800, 600};
        r.anchoredPosition = {0, 150};
        window->addComponent<eng::Image>().color = eng::Color::rgb8(20, 22, 30);
        preview = tt::openSkillPreview(w, *window, "Gili");
        ASSERT_TRUE(preview.isOpen());
    }
    void TearDown() override {
        view.reset();
        art.reset();
        painter.reset();
    }
    front::SurfacePtr frame(const char* name = nullptr) {
        view->draw(w);
        auto s = display->capture();
        if (const char* out = std::getenv("TT_SCREENSHOT_DIR"); name && out && *out) {
            std::string err;
            EXPECT_TRUE(front::writePng(s.get(), std::string(out) + "/" + name, err)) << err;
        }
        return s;
    }
    // Pixels of the board's tile colours in a box of the output (top-left origin).
    static int tilePixels(SDL_Surface* s, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
                const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                for (auto [r, g, b] : {std::tuple{196, 170, 128}, std::tuple{150, 126, 92}})
                    if (std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12) {
                        ++n;
                        break;
                    }
            }
        return n;
    }
    // The window's box in the output.
    SDL_Rect windowBox() const {
        eng::Rect r = eng::screenRectOf(*window);
        const float k = float(kOutW) / 1080.f;
        return {int(r.x * k), int((1920 - r.y - r.h) * k), int(r.w * k), int(r.h * k)};
    }

    front::SdlSession sdl{false};
    eng::World w;
    eng::Object* window = nullptr;
    tt::SkillPreview preview;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::ArtBook> art;
    std::unique_ptr<front::WorldView> view;
};

TEST_F(PreviewOnScreen, TheStageShowsInsideThePopupWindowOnly) {
    // Into the story: the actors are out and the first banner is up.
    w.runFor(2.2f);
    auto s = frame("preview-stage.png");
    const SDL_Rect b = windowBox();
    const int inside = tilePixels(s.get(), b.x, b.y, b.x + b.w, b.y + b.h);
    EXPECT_GT(inside, b.w * b.h / 5) << "the board fills much of the window";
    // Clipped: nothing of the board above, below or beside the window.
    EXPECT_EQ(tilePixels(s.get(), 0, 0, kOutW, b.y - 1), 0);
    EXPECT_EQ(tilePixels(s.get(), 0, b.y + b.h + 1, kOutW, kOutH), 0);
    EXPECT_EQ(tilePixels(s.get(), 0, b.y, b.x - 1, b.y + b.h), 0);
    EXPECT_EQ(tilePixels(s.get(), b.x + b.w + 1, b.y, kOutW, b.y + b.h), 0);
    EXPECT_TRUE(art->missing().empty()) << "every picture from the catalogue";
}

// The turn banner stands along the window's top edge: the rows it is drawn on hold no board, so it
// covers none of the units standing there.
TEST_F(PreviewOnScreen, TheTurnBannerLeavesTheBoardInView) {
    preview.close();
    w.step();
    preview = tt::openSkillPreview(w, *window, "Murphy");
    eng::Object* banner = nullptr;
    ASSERT_TRUE(w.runUntil(
        [&] {
            banner = window->findChild("RedTurn(Clone)");
            return banner && banner->activeSelf();
        },
        5));
    auto with = frame();
    banner->setActive(false);
    auto without = frame();
    banner->setActive(true);
    const SDL_Rect b = windowBox();
    int bannerRows = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
        bool differs = false;
        for (int x = b.x; x < b.x + b.w && !differs; ++x)
            differs = *(static_cast<const Uint32*>(with->pixels) + y * with->pitch / 4 + x) !=
                      *(static_cast<const Uint32*>(without->pixels) + y * without->pitch / 4 + x);
        if (!differs) continue;
        ++bannerRows;
        EXPECT_EQ(tilePixels(without.get(), b.x, y, b.x + b.w, y + 1), 0)
            << "the banner over the board, row " << y;
    }
    EXPECT_GT(bannerRows, 10) << "no banner drawn";
}

TEST_F(PreviewOnScreen, AnotherToysPreviewOpensInTheSameWindow) {
    preview.close();
    w.step();
    // Poco's fifth turn: the last Poco has come out and struck, Poco2 glows with three falls behind it.
    preview = tt::openSkillPreview(w, *window, "Poco");
    ASSERT_TRUE(preview.isOpen());
    w.runFor(13.7f);
    auto s = frame("preview-poco.png");
    const SDL_Rect b = windowBox();
    EXPECT_GT(tilePixels(s.get(), b.x, b.y, b.x + b.w, b.y + b.h), b.w * b.h / 5);
    EXPECT_EQ(tilePixels(s.get(), 0, 0, kOutW, b.y - 1), 0);
    EXPECT_EQ(tilePixels(s.get(), 0, b.y + b.h + 1, kOutW, kOutH), 0);
    EXPECT_TRUE(art->missing().empty()) << "every picture from the catalogue";
}

TEST_F(PreviewOnScreen, OnlyTheViewElementDrawsTheStage) {
    w.runFor(1);
    const SDL_Rect b = windowBox();
    preview.view()->getComponent<eng::CameraView>()->setEnabled(false);
    auto s = frame();
    // The main camera looks at the same spot of the world, yet the stage is not in its picture.
    EXPECT_EQ(tilePixels(s.get(), 0, 0, kOutW, kOutH), 0);
    preview.view()->getComponent<eng::CameraView>()->setEnabled(true);
    s = frame();
    EXPECT_GT(tilePixels(s.get(), b.x, b.y, b.x + b.w, b.y + b.h), 0);
    preview.close();
    w.step();
    s = frame();
    EXPECT_EQ(tilePixels(s.get(), 0, 0, kOutW, kOutH), 0);
}

} // namespace

namespace {

TEST_F(PreviewOnScreen, ARagingToyShowsItsSignAndItsFireInTheWindow) {
    preview.close();
    preview = tt::openSkillPreview(w, *window, "Farrell");
    ASSERT_TRUE(preview.isOpen());
    auto raged = [&] {
        for (auto& e : preview.board()->journal())
            if (e.what == "rage Farrell") return true;
        return false;
    };
    ASSERT_TRUE(w.runUntil(raged, 15));
    w.runFor(0.3f);
    eng::Object* sign = window->findChild("AttackPlus(Clone)/CenterText");
    ASSERT_NE(sign, nullptr) << "the sign stands in the popup's window";
    EXPECT_EQ(sign->getComponent<eng::Text>()->text, "hp 50% attack x2");
    auto s = frame("preview-farrell-rage.png");
    const SDL_Rect b = windowBox();
    EXPECT_GT(tilePixels(s.get(), b.x, b.y, b.x + b.w, b.y + b.h), b.w * b.h / 5);
    EXPECT_TRUE(art->missing().empty()) << "every picture from the catalogue";
}

} // namespace

namespace {

// Murphy's ring blow as the player watches it, at the moments of the story: he steps in with his arrow
// over him, strikes, and his ring spreads round him. Every picture comes from the catalogue (no stand-in
// disc or block for him or his ring), and where he stands the frame shows his figure: more than a flat
// patch of one colour.
TEST_F(PreviewOnScreen, MurphysRingBlowShowsHisFigureAtEachMoment) {
    preview.close();
    w.step();
    preview = tt::openSkillPreview(w, *window, "Murphy");
    w.step();
    const auto cams = w.findComponents<tt::MurphyCam>();
    ASSERT_EQ(cams.size(), 1u);
    eng::Object* root = &cams.front()->object();
    eng::Object* murphy = cams.front()->Murphy.get();
    ASSERT_NE(murphy, nullptr);
    const struct {
        const char* moment;
        const char* shown;
        const char* shot;
    } moments[] = {{"steps in", "Murphy/Arrow", "preview-murphy-in.png"},
                   {"strikes", "TargetSign", "preview-murphy-strike.png"},
                   {"rings", "Murphy/murphyRing", "preview-murphy-ring.png"}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        ASSERT_TRUE(w.runUntil([&] { return root->findChild(m.shown)->activeInHierarchy(); }, 8));
        w.runFor(0.2f);
        auto s = frame(m.shot);
        EXPECT_TRUE(art->missing().empty()) << "a picture with no art";
        // What Murphy adds to the frame: the pixels that change when he is not drawn, in
        // colours rounded to 16 steps a channel. A figure has many; a flat disc a handful.
        auto drawn = [&](bool on) {
            std::vector<eng::Object*> pending{murphy};
            while (!pending.empty()) {
                eng::Object* o = pending.back();
                pending.pop_back();
                for (int i = 0; i < o->childCount(); ++i)
                    pending.push_back(o->child(i));
                if (auto* r = o->getComponent<eng::Renderer>()) r->setEnabled(on);
                if (auto* sh = o->getComponent<eng::Shape>()) sh->setEnabled(on);
            }
        };
        drawn(false);
        auto without = frame();
        drawn(true);
        std::map<std::uint32_t, int> colours;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const auto at = [&](SDL_Surface* f) {
                    return *reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(f->pixels) +
                                                                   y * f->pitch + x * 4);
                };
                if (at(s.get()) == at(without.get())) continue;
                const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                ++colours[(std::uint32_t(p[0] >> 4) << 8) | (std::uint32_t(p[1] >> 4) << 4) | (p[2] >> 4)];
            }
        int distinct = 0;
        for (const auto& [colour, n] : colours)
            distinct += n >= 5;
        EXPECT_GE(distinct, 30) << "Murphy drawn as a flat patch";
    }
}

} // namespace
