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

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Shapes and texts drawn straight into an off-screen surface must come out byte for byte as the
// renderer's own: every alpha from none to full over a many-coloured background, shapes and texts
// partly off the surface or clipped, a shadowed text, a see-through one and a kept layer between them
// (their order must hold).
TEST_F(Offscreen, DrawnDirectlyMatchesTheRenderersOwnToTheByte) {
    auto paint = [&](front::Painter& p) {
        p.setFit(front::fitCanvas(200, 300, 200, 300));
        p.cached(1, [&] {
            p.clear({0, 0, 0, 255});
            for (int i = 0; i < 12; ++i)
                p.fillRect(float(i * 17 % 200), 0, 9, 300,
                           {std::uint8_t(i * 40), 90, std::uint8_t(250 - i * 20), 255});
        });
        for (int y = 0; y < 300; y += 7) // stripes across the layer, each its own colour
            p.fillRect(0, float(y), 200, 3,
                       {std::uint8_t(y), std::uint8_t(255 - y / 2), std::uint8_t(y * 3), 255});
        front::TextStyle st;
        st.size = 30;
        p.text("Zaza 전투", 0, 0, 200, 60, st);
        const std::uint8_t alphas[] = {0, 1, 64, 127, 128, 200, 254, 255};
        int i = 0;
        for (std::uint8_t a : alphas) {
            const Rgba c{std::uint8_t(255 - i * 30), std::uint8_t(i * 35), std::uint8_t(120 + i * 15), a};
            const float x = float(i * 25 - 20), y = float(i * 37);
            p.fillRect(x, y, 60, 40, c); // the first ones start left of the surface
            p.fillCircle({x + 40, y + 50}, 22, c);
            p.strokeCircle({x + 40, y + 50}, 28, c, 3);
            p.line({x, y + 90}, {x + 120, y + 60}, c, 5);
            front::Pt poly[] = {{x + 150, y}, {x + 230, y + 20}, {x + 170, y + 70}}; // past the right edge
            p.fillPolygon(poly, c);
            ++i;
        }
        front::TextStyle edge;
        edge.size = 26;
        edge.h = front::HAlign::Left;
        edge.shadow = true;
        p.text("Baba rook", -40, 250, 200, 40, edge); // starts left of the surface
        edge.color = {255, 230, 90, 120};             // see-through: faded by another formula
        p.text("Eve", 150, 270, 200, 40, edge);       // runs past the right edge and the bottom
        p.pushClip(30, 100, 120, 150);
        p.pushClip(60, 0, 200, 200); // the boxes meet in (60..150, 100..200)
        p.fillRect(0, 0, 200, 300, {20, 240, 30, 100});
        p.text("clipped 12", 0, 120, 200, 100, st);
        p.popClip();
        p.fillEllipse({100, 260}, 90, 30, {250, 250, 250, 90});
        p.popClip();
        p.pushClip(10, 10, 0, 0); // an empty box hides everything
        p.fillRect(0, 0, 200, 300, {255, 0, 0, 255});
        p.popClip();
        p.fillRect(-50, 280, 400, 100, {0, 0, 0, 160}); // past both sides and the bottom
        p.flush();
    };
    std::string err;
    auto other = front::Display::openOffscreen(200, 300, err);
    ASSERT_TRUE(other) << err;
    ASSERT_TRUE(other->frameSurface());
    front::Painter direct(other->renderer(), fonts.get());
    direct.fillDirectly(other->frameSurface());
    // A renderer that scales its drawing must not be drawn past: the painter leaves it to draw.
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        SDL_RenderSetScale(display->renderer(), scale, scale);
        SDL_RenderSetScale(other->renderer(), scale, scale);
        paint(*painter);
        paint(direct);
        auto want = display->capture(), got = other->capture();
        ASSERT_TRUE(want && got);
        int differing = 0;
        for (int y = 0; y < 300; ++y)
            differing += std::memcmp(static_cast<const Uint8*>(want->pixels) + y * want->pitch,
                                     static_cast<const Uint8*>(got->pixels) + y * got->pitch, 200 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
        EXPECT_GT(countNot(got.get(), {0, 0, 0}, 0, 0, 200, 300), 20000); // it did draw
    }
}

// Kept texts must look exactly like texts drawn afresh: a key missing the size, the colour, the wrap
// width or the words would show a stale texture; trimming the see-through border must not move the ink.
class TextCacheTest : public Offscreen {
  protected:
    struct Draw {
        std::string words;
        front::TextStyle style;
        float w = 200;
    };
    // What `p` draws for `d` on a cleared target, as RGBA bytes.
    std::vector<Uint8> drawn(front::Painter& p, const Draw& d) {
        p.setFit(front::fitCanvas(200, 300, 200, 300));
        p.clear({0, 0, 0, 255});
        p.fillRect(0, 150, 200, 150, {90, 140, 60, 255}); // a second background under the lower half
        EXPECT_TRUE(p.text(d.words, 0, 120, d.w, 60, d.style));
        p.flush();
        auto s = display->capture();
        const auto* px = static_cast<const Uint8*>(s->pixels);
        return std::vector<Uint8>(px, px + s->pitch * s->h);
    }
    std::vector<Uint8> fresh(const Draw& d) {
        front::Painter p(display->renderer(), fonts.get());
        return drawn(p, d);
    }
};

TEST_F(TextCacheTest, AChangedTextColourSizeWrapOrShadowIsDrawnAnew) {
    front::TextStyle base;
    base.size = 24;
    base.color = {255, 255, 255, 255};
    auto with = [&](auto change) {
        front::TextStyle st = base;
        change(st);
        return st;
    };
    const Draw first{"Eve 12", base};
    const Draw changes[] = {
        {"Eve 13", base},
        {"Eve 12", with([](auto& st) {
             st.color = {255, 40, 40, 255};
         })},
        {"Eve 12", with([](auto& st) {
             st.color = {255, 255, 255, 120};
         })}, // only its alpha
        {"Eve 12", with([](auto& st) { st.size = 30; })},
        {"Eve 12", with([](auto& st) { st.shadow = true; })},
        {"Eve 12 knight pawn rook", with([](auto& st) { st.wrap = true; }), 200},
        {"Eve 12 knight pawn rook", with([](auto& st) { st.wrap = true; }), 90},
        {"전투 12", base},
    };
    const auto firstPixels = fresh(first);
    for (const Draw& d : changes) {
        SCOPED_TRACE(d.words + " size " + std::to_string(d.style.size));
        const auto expected = fresh(d);
        EXPECT_NE(expected, firstPixels) << "the case does not change the picture";
        // The same painter draws the first text, then the changed one, then both again from its cache.
        drawn(*painter, first);
        EXPECT_EQ(drawn(*painter, d), expected);
        EXPECT_EQ(drawn(*painter, first), firstPixels);
        EXPECT_EQ(drawn(*painter, d), expected);
    }
}

TEST_F(TextCacheTest, TheInkLandsWhereTheWholeRenderedTextWouldHaveGone) {
    // Against the font's own rendering copied whole onto the same background by SDL.
    TTF_Font* f = fonts->at(24);
    ASSERT_TRUE(f);
    for (const char* words : {"Baba", "gy|", "전투 시작", " x "}) {
        SCOPED_TRACE(words);
        front::TextStyle st;
        st.size = 24;
        st.color = {250, 220, 80, 255};
        st.h = front::HAlign::Left;
        st.v = front::VAlign::Top;
        auto got = drawn(*painter, {words, st});
        front::SurfacePtr expected(SDL_CreateRGBSurfaceWithFormat(0, 200, 300, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(expected.get(), nullptr, 0xff000000);
        SDL_Rect lower{0, 150, 200, 150};
        SDL_FillRect(expected.get(), &lower, 0xff5a8c3c);
        SDL_Surface* t = TTF_RenderUTF8_Blended(f, words, {250, 220, 80, 255});
        ASSERT_TRUE(t);
        SDL_Rect at{0, 120, t->w, t->h};
        SDL_BlitSurface(t, nullptr, expected.get(), &at);
        SDL_FreeSurface(t);
        front::SurfacePtr rgba(SDL_ConvertSurfaceFormat(expected.get(), SDL_PIXELFORMAT_RGBA32, 0));
        const auto* px = static_cast<const Uint8*>(rgba->pixels);
        EXPECT_EQ(got, std::vector<Uint8>(px, px + rgba->pitch * rgba->h));
    }
}

TEST_F(TextCacheTest, StaysWithinItsBoundsUnderManyDistinctTextsAndRedrawsWhatItDropped) {
    front::TextStyle st;
    st.size = 20;
    st.shadow = true; // two entries a text: the bounds must not drop one while the other is drawn
    const auto early = fresh({"turn 3", st});
    const struct { std::size_t texts, pixels; } bounds[] = {{8, std::size_t(1) << 30}, {1000, 3000}, {1, 1}};
    for (auto b : bounds) {
        SCOPED_TRACE(std::to_string(b.texts) + " texts, " + std::to_string(b.pixels) + " pixels");
        front::Painter p(display->renderer(), fonts.get());
        p.setTextCacheLimits(b.texts, b.pixels);
        for (int i = 0; i < 300; ++i) {
            p.text(std::string("turn ").append(std::to_string(i)), 0, 0, 200, 60, st);
            ASSERT_LE(p.cachedTexts(), b.texts);
            ASSERT_LE(p.cachedTextPixels(), b.pixels);
            if (i % 10 == 0) p.endFrame();
        }
        EXPECT_EQ(drawn(p, {"turn 3", st}), early); // long since dropped: drawn anew, the same
        EXPECT_EQ(drawn(p, {"turn 3", st}), early);
    }
    // Shrinking the bounds drops what no longer fits at once.
    front::Painter p(display->renderer(), fonts.get());
    for (int i = 0; i < 20; ++i)
        p.text(std::to_string(i).append(" left"), 0, 0, 200, 60, st);
    EXPECT_EQ(p.cachedTexts(), 40u);
    p.setTextCacheLimits(5, std::size_t(1) << 30);
    EXPECT_EQ(p.cachedTexts(), 5u);
}

TEST(RichText, TagsAreRemovedAndOtherAngleBracketsKept) {
    EXPECT_EQ(front::stripRichText("<b>Win</b> <color=#ffcc00>+30</color>"), "Win +30");
    EXPECT_EQ(front::stripRichText("<size=40>큰</size>"), "큰");
    EXPECT_EQ(front::stripRichText("3 < 4 > 2"), "3 < 4 > 2");
    EXPECT_EQ(front::stripRichText("<unknown>x"), "<unknown>x");
    EXPECT_EQ(front::stripRichText("open <b"), "open <b");
}

TEST(RichText, ColourTagsSplitTheWordsIntoRuns) {
    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, gold{0xF9, 0xFF, 0x75, 255};
    using Runs = std::vector<front::ColourRun>;
    struct Case {
        const char* text;
        Runs runs;
    } cases[] = {
        {"plain", {{"plain", white}}},
        {"Lv up <color=#ff0000>300</color>", {{"Lv up ", white}, {"300", red}}},
        {"<color=red>a</color>b", {{"a", red}, {"b", white}}},
        {"<b>x <color=#F9FF75>+2</color></b> y", {{"x ", white}, {"+2", gold}, {" y", white}}},
        {"<color=#F9FF75>a<color=red>b</color>c</color>", {{"a", gold}, {"b", red}, {"c", gold}}},
        {"<color=#ff000080>half</color>", {{"half", red}}}, // the text's own alpha is the one drawn
        {"<color=nocolour>x</color> y", {{"x y", white}}},  // an unknown colour keeps the one around it
        {"3 < 4", {{"3 < 4", white}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(front::colourRuns(c.text, white), c.runs) << c.text;
}

TEST_F(Offscreen, AColourTagIsDrawnInItsColourOnOneLineAndWrapped) {
    painter->setFit(front::fitCanvas(200, 300, 200, 300));
    painter->clear({0, 0, 0, 255});
    front::TextStyle st;
    st.size = 24;
    st.h = front::HAlign::Left;
    st.v = front::VAlign::Top;
    painter->text("<color=#ff0000>300</color> left", 0, 0, 200, 40, st);
    st.wrap = true;
    painter->text("cost <color=#ff0000>999 999 999</color>", 0, 100, 100, 200, st);
    painter->flush();
    auto s = display->capture();
    auto count = [&](Rgba want, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += near(at(s.get(), x, y), want, 40);
        return n;
    };
    const Rgba red{255, 0, 0}, white{255, 255, 255};
    EXPECT_GT(count(red, 0, 0, 200, 40), 20) << "the figure is not red";
    EXPECT_GT(count(white, 0, 0, 200, 40), 20) << "the words after it lost their colour";
    // Wrapped in a 100-wide box the red figures take further lines, still red.
    EXPECT_GT(count(red, 0, 140, 100, 300), 20) << "the wrapped lines are not red";
    EXPECT_EQ(count(red, 100, 100, 200, 300) + count(white, 100, 100, 200, 300), 0) << "ran past the box";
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
