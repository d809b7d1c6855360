// Drawing off screen: primitives land where they are asked to, scaled by the canvas fit; texts in
// Korean and English come out in the font; PNGs round-trip.
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using front::Rgba;

struct Pixel {
    int r, g, b;
};

Pixel at(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]}; // RGBA32 byte order
}

bool near(Pixel p, Rgba c, int tol = 8) {
    return std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol;
}

class Offscreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << session.error();
        std::string err;
        display = front::Display::openOffscreen(200, 300, err);
        ASSERT_TRUE(display) << err;
        fontPath = front::findFont("", front::defaultFontCandidates(), err);
        ASSERT_FALSE(fontPath.empty()) << err;
        fonts = std::make_unique<front::FontSet>(fontPath);
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
    }
    int countNot(SDL_Surface* s, Rgba bg, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !near(at(s, x, y), bg, 30);
        return n;
    }
    front::SdlSession session{false};
    std::unique_ptr<front::Display> display;
    std::string fontPath;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
};

TEST(CanvasFit, LetterboxesThePortraitScreenIntoAnyWindow) {
    struct Case {
        int ww, wh;
        float scale, ox, oy;
    };
    const Case cases[] = {
        {720, 1280, 1.f, 0, 0},    // exact
        {360, 640, .5f, 0, 0},     // half size
        {1280, 1280, 1.f, 280, 0}, // wide window: bars left and right
        {720, 2000, 1.f, 0, 360},  // tall window: bars top and bottom
        {1920, 1080, 0.84375f, 656.25f, 0},
    };
    for (const auto& c : cases) {
        auto f = front::fitCanvas(720, 1280, c.ww, c.wh);
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(f.offsetX, c.ox) << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(f.offsetY, c.oy) << c.ww << "x" << c.wh;
        // Window → screen → window is the identity, and the screen's corners land inside the window.
        EXPECT_NEAR(f.toWindowX(f.toScreenX(123)), 123, 1e-3);
        EXPECT_NEAR(f.toWindowY(f.toScreenY(77)), 77, 1e-3);
        EXPECT_GE(f.toWindowX(0), -1e-3);
        EXPECT_LE(f.toWindowX(720), c.ww + 1e-3);
        EXPECT_LE(f.toWindowY(1280), c.wh + 1e-3);
    }
    auto f = front::fitCanvas(720, 1280, 1280, 1280);
    EXPECT_FALSE(f.insideScreen(100, 100)); // in the left bar
    EXPECT_TRUE(f.insideScreen(300, 100));
    // A degenerate (minimised) window does not divide by zero.
    auto z = front::fitCanvas(720, 1280, 0, 0);
    EXPECT_GT(z.scale, 0);
}

TEST_F(Offscreen, ShapesLandWhereAskedThroughTheFit) {
    // Screen of 100 × 150 units into 200 × 300 pixels: scale 2.
    painter->setFit(front::fitCanvas(100, 150, 200, 300));
    painter->clear({0, 0, 0, 255});
    painter->fillRect(10, 10, 20, 20, {255, 0, 0, 255});      // pixels 20..60
    painter->fillCircle({70, 30}, 10, {0, 255, 0, 255});      // centre pixel (140, 60), radius 20
    painter->line({0, 100}, {100, 100}, {0, 0, 255, 255}, 4); // pixel row 200, 8 px thick
    front::Pt tri[] = {{10, 120}, {40, 120}, {10, 145}};
    painter->fillPolygon(tri, {255, 255, 0, 255});
    // Shapes of one colour are sent together, but never out of order: the last one drawn is on top.
    painter->fillRect(12, 122, 6, 6, {255, 0, 0, 255});
    painter->fillRect(14, 124, 2, 2, {255, 255, 0, 255});
    painter->flush();
    auto s = display->capture();
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(at(s.get(), 40, 40), {255, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 65, 40), {0, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 140, 60), {0, 255, 0}));
    EXPECT_TRUE(near(at(s.get(), 140, 90), {0, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 100, 200), {0, 0, 255}));
    EXPECT_TRUE(near(at(s.get(), 100, 190), {0, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 30, 250), {255, 255, 0}));
    EXPECT_TRUE(near(at(s.get(), 25, 245), {255, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 30, 250), {255, 255, 0}));
    EXPECT_TRUE(near(at(s.get(), 75, 285), {0, 0, 0})); // outside the hypotenuse
}

TEST_F(Offscreen, ClipBoxesNestAndHideWhatIsOutside) {
    painter->setFit(front::fitCanvas(200, 300, 200, 300));
    painter->clear({0, 0, 0, 255});
    painter->pushClip(50, 50, 100, 100);
    painter->pushClip(100, 0, 200, 200); // intersects to (100..150, 50..150)
    painter->fillRect(0, 0, 200, 300, {255, 255, 255, 255});
    painter->popClip();
    painter->popClip();
    painter->fillRect(0, 290, 10, 10, {255, 0, 0, 255}); // unclipped again
    painter->flush();
    auto s = display->capture();
    EXPECT_TRUE(near(at(s.get(), 120, 100), {255, 255, 255}));
    EXPECT_TRUE(near(at(s.get(), 60, 100), {0, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 120, 160), {0, 0, 0}));
    EXPECT_TRUE(near(at(s.get(), 5, 295), {255, 0, 0}));
}

TEST_F(Offscreen, DrawsKoreanAndEnglishTextInTheFont) {
    TTF_Font* f = fonts->at(24);
    ASSERT_TRUE(f);
    // The font must really hold Hangul; otherwise Korean comes out as empty boxes.
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, U'한'));
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, U'A'));

    painter->setFit(front::fitCanvas(200, 300, 200, 300));
    painter->clear({0, 0, 0, 255});
    front::TextStyle st;
    st.size = 24;
    st.color = {255, 255, 255, 255};
    painter->text("전투 시작", 0, 0, 200, 100, st);
    st.h = front::HAlign::Left;
    painter->text("<color=#ff0000>Battle</color> start", 0, 100, 200, 100, st);
    painter->flush();
    auto s = display->capture();
    EXPECT_GT(countNot(s.get(), {0, 0, 0}, 0, 0, 200, 100), 50);
    EXPECT_GT(countNot(s.get(), {0, 0, 0}, 0, 100, 100, 200), 50);
    EXPECT_EQ(countNot(s.get(), {0, 0, 0}, 150, 100, 200, 200), 0); // left aligned: the right end is empty
    EXPECT_EQ(countNot(s.get(), {0, 0, 0}, 0, 200, 200, 300), 0);

    // Texts are kept between frames and dropped once unused.
    EXPECT_EQ(painter->cachedTexts(), 2u);
    for (int i = 0; i < 200; ++i)
        painter->endFrame();
    EXPECT_EQ(painter->cachedTexts(), 0u);
}

TEST(RichText, TagsAreRemovedAndOtherAngleBracketsKept) {
    EXPECT_EQ(front::stripRichText("<b>Win</b> <color=#ffcc00>+30</color>"), "Win +30");
    EXPECT_EQ(front::stripRichText("<size=40>큰</size>"), "큰");
    EXPECT_EQ(front::stripRichText("3 < 4 > 2"), "3 < 4 > 2");
    EXPECT_EQ(front::stripRichText("<unknown>x"), "<unknown>x");
    EXPECT_EQ(front::stripRichText("open <b"), "open <b");
}

TEST(Fonts, RequestedFileMustExistAndCandidatesAreTakenInOrder) {
    auto dir = std::filesystem::temp_directory_path() / "tt_front_fonts";
    std::filesystem::create_directories(dir);
    auto b = (dir / "b.ttf").string();
    std::ofstream(b) << "x";
    std::string err;
    EXPECT_EQ(front::findFont("", {(dir / "a.ttf").string(), b}, err), b);
    EXPECT_EQ(front::findFont(b, {}, err), b);
    err.clear();
    EXPECT_EQ(front::findFont((dir / "missing.ttf").string(), {b}, err), ""); // no silent fallback
    EXPECT_NE(err.find("missing.ttf"), std::string::npos);
    err.clear();
    EXPECT_EQ(front::findFont("", {(dir / "a.ttf").string()}, err), "");
    EXPECT_NE(err.find("fonts-nanum"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(Offscreen, AFontThatIsNotAFontDrawsNothingAndDoesNotCrash) {
    auto p = std::filesystem::temp_directory_path() / "tt_front_bad.ttf";
    std::ofstream(p) << "not a font";
    front::FontSet bad(p.string());
    EXPECT_EQ(bad.at(20), nullptr);
    front::Painter pt(display->renderer(), &bad);
    EXPECT_FALSE(pt.text("x", 0, 0, 10, 10, {}));
    std::filesystem::remove(p);
}

TEST_F(Offscreen, PngRoundTrips) {
    painter->setFit(front::fitCanvas(200, 300, 200, 300));
    painter->clear({10, 20, 30, 255});
    painter->fillRect(0, 0, 100, 300, {200, 100, 50, 255});
    painter->flush();
    auto s = display->capture();
    auto file = (std::filesystem::temp_directory_path() / "tt_front_roundtrip.png").string();
    std::string err;
    ASSERT_TRUE(front::writePng(s.get(), file, err)) << err;
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_TRUE(back);
    front::SurfacePtr rgba(SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(back);
    EXPECT_EQ(rgba->w, 200);
    EXPECT_EQ(rgba->h, 300);
    EXPECT_TRUE(near(at(rgba.get(), 50, 150), {200, 100, 50}, 0));
    EXPECT_TRUE(near(at(rgba.get(), 150, 150), {10, 20, 30}, 0));
    std::filesystem::remove(file);

    EXPECT_FALSE(front::writePng(s.get(), "/nonexistent-dir/x.png", err));
    EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
}

} // namespace
