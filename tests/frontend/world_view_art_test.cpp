// Drawing with the art book: screen images show their sprite's picture at the pixel size they are drawn
// (crisp in any window), a fill shows its share of it, buttons get a face and no name; a unit's token
// is its side's frame with its toy inside, the sides told apart by shape as well as colour; any name
// without art is kept in the book's missing list instead of being drawn as something else.
#include "frontend/art_book.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shot {
    front::SurfacePtr s;
    std::uint32_t at(int x, int y) const {
        return *reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch +
                                                       x * 4) &
               0xffffff;
    }
    // Pixels of a box differing from the background colour.
    int changed(int x0, int y0, int w, int h, std::uint32_t bg) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += at(x, y) != bg;
        return n;
    }
};

class ArtView : public ::testing::Test {
  protected:
    static eng::WorldOptions options() {
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        return o;
    }
    ArtView() : world(options()) {}
    void open(int w, int h) {
        std::string e;
        view.reset();
        book.reset();
        painter.reset();
        display = front::Display::openOffscreen(w, h, e);
        ASSERT_TRUE(display) << e;
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
        painter->setFit(front::fitCanvas(1080, 1920, w, h));
        book = std::make_unique<front::ArtBook>(display->renderer());
        view = std::make_unique<front::WorldView>(*painter, book.get());
        view->background = {0, 0, 0, 255};
    }
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        std::string e;
        fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
        open(360, 640);
        canvas = &world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
    }
    // A screen image at (x, y) from the top left, in the World's 1080 × 1920 units.
    eng::Object& image(const std::string& sprite, float x, float y, float w, float h) {
        eng::Object& o = world.createObject("Image" + std::to_string(++count), canvas);
        auto& rt = o.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.pivot = {0, 1};
        rt.anchoredPosition = {x, -y};
        rt.sizeDelta = {w, h};
        o.addComponent<eng::Image>(sprite);
        return o;
    }
    Shot draw() {
        view->draw(world);
        return {display->capture()};
    }

    front::SdlSession sdl{false};
    eng::World world;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::ArtBook> book;
    std::unique_ptr<front::WorldView> view;
    eng::Object* canvas = nullptr;
    int count = 0;
};

TEST_F(ArtView, AnImageShowsItsPictureRasterisedAtTheSizeItIsDrawnInAnyWindow) {
    image("Castle/ELF", 90, 90, 600, 300);
    for (auto [w, h, scale] : {std::tuple{360, 640, 1.f / 3}, {1080, 1920, 1.f}, {540, 960, 0.5f}}) {
        open(w, h);
        Shot s = draw();
        const int pw = int(600 * scale), ph = int(300 * scale), px = int(90 * scale);
        EXPECT_GT(s.changed(px, px, pw, ph, 0), pw * ph / 4) << w << " wide";
        EXPECT_EQ(s.changed(px + pw + 4, px, int(60 * scale), ph, 0), 0) << "nothing beside it, " << w;
        // Kept at the window's pixel size, not scaled from another: asking for that size again makes none.
        const std::size_t kept = book->cachedImages();
        EXPECT_TRUE(book->picture("Castle/ELF", pw, ph));
        EXPECT_EQ(book->cachedImages(), kept) << w << " wide";
        EXPECT_TRUE(book->missing().empty());
    }
}

TEST_F(ArtView, AFilledImageShowsItsShareAndAButtonAFaceButNeverItsName) {
    auto* img = image("Zero/Capsule", 0, 0, 900, 300).getComponent<eng::Image>();
    img->filled = true;
    img->setFill(0.5f);
    // Two buttons of other names: their faces fill their boxes and look the same, so no name is on them.
    for (float x : {0.f, 540.f}) {
        eng::Object& button = image("", x, 900, 480, 150);
        button.addComponent<eng::Button>();
    }
    Shot s = draw();
    EXPECT_GT(s.changed(0, 0, 150, 100, 0), 0);
    EXPECT_EQ(s.changed(152, 0, 148, 100, 0), 0) << "past the fill";
    EXPECT_GT(s.changed(0, 300, 160, 50, 0), 160 * 50 * 3 / 4);
    int differ = 0;
    for (int y = 300; y < 350; ++y)
        for (int x = 0; x < 160; ++x)
            differ += s.at(x, y) != s.at(x + 180, y);
    EXPECT_EQ(differ, 0) << "a button shows something of its own: its name?";
}

TEST_F(ArtView, NamesWithoutArtAreKeptAsMissingWhereverTheyAreNamed) {
    image("Texture/not_drawn_yet", 0, 0, 300, 300);
    eng::Object& cam = world.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    cam.transform().localPosition = {0, 8, -8};
    cam.transform().lookAt({0, 0, 0});
    eng::Object& house = world.createObject("House");
    house.addComponent<eng::Renderer>().mesh = "Board/NoSuchHouse";
    eng::Object& unit = world.createObject("Unit");
    unit.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(214, 72, 66), "Adam\npawn");
    eng::Object& skin = world.createObject("Skin", &unit);
    auto& r = skin.addComponent<eng::Renderer>();
    r.mesh = "Character/Adam";
    r.material().mainTexture = "Character/BattleCloth/NobodyRed"; // the cloth lacks art: the mesh shows
    draw();
    EXPECT_EQ(book->missing(),
              (std::set<std::string, std::less<>>{"Board/NoSuchHouse", "Character/BattleCloth/NobodyRed",
                                                  "Texture/not_drawn_yet"}));
}

TEST_F(ArtView, TheSidesFramesDifferInShapeNotOnlyInColour) {
    // As masks: where each has ink. A reader who cannot tell red from blue still tells disc from shield.
    const front::ArtImage* red = book->picture("Token/Red", 64, 64);
    const front::ArtImage* blue = book->picture("Token/Blue", 64, 64);
    ASSERT_TRUE(red && blue);
    int differ = 0;
    for (std::size_t i = 0; i < red->premultiplied.size(); ++i)
        differ += ((red->premultiplied[i] >> 24) > 128) != ((blue->premultiplied[i] >> 24) > 128);
    EXPECT_GT(differ, 64 * 64 / 12);
}

TEST_F(ArtView, AUnitIsItsToyInItsSidesFrameWithItsKindInACorner) {
    eng::Object& cam = world.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>().fieldOfView = 40;
    cam.transform().localPosition = {0, 3, -6};
    cam.transform().lookAt({0, 0.5f, 0});
    eng::Object& unit = world.createObject("Unit");
    auto& shape =
        unit.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(66, 118, 222), "Adam\nrook");
    shape.size = {0.62f, 1, 0.62f};
    world.createObject("Skin", &unit).addComponent<eng::Renderer>().mesh = "Character/Adam";
    Shot withGlyph = draw();
    EXPECT_TRUE(book->missing().empty());
    shape.label = "Adam";
    Shot without = draw();
    // The figure, the frame and the glyph each asked for: the corner glyph is the only difference.
    int differ = 0;
    for (int y = 0; y < 640; y += 2)
        for (int x = 0; x < 360; x += 2)
            differ += withGlyph.at(x, y) != without.at(x, y);
    EXPECT_GT(differ, 20) << "no kind glyph";
    EXPECT_GT(withGlyph.changed(0, 0, 360, 640, 0), 2000) << "no token";
    EXPECT_GE(book->cachedImages(), 3u);
}

} // namespace

namespace {

// The painter draws a picture the same whether it writes the surface itself or leaves it to the
// renderer: straight into the pixels (premultiplied) and through a texture (straight alpha), whole and
// faded, and only inside a clip; at a raster's own size to the colour, scaled into a box between two
// raster sizes alike to a pixel's offset here and there.
TEST(PicturePainter, DrawnDirectlyOrByTheRendererAPictureLooksTheSame) {
    front::SdlSession sdl{false};
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    struct Case {
        int box;
        int worst;       // largest channel difference anywhere
        double meanDiff; // mean channel difference
    } cases[] = {{front::ArtBook::rasterSide(100), 4, 0.5}, {100, 255, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const float b = float(c.box);
        std::string e;
        std::vector<front::SurfacePtr> shots;
        for (bool direct : {true, false}) {
            auto display = front::Display::openOffscreen(2 * c.box, 2 * c.box, e);
            ASSERT_TRUE(display) << e;
            front::Painter painter(display->renderer(), nullptr);
            if (direct) painter.fillDirectly(display->frameSurface());
            front::ArtBook book(display->renderer());
            painter.setFit(front::fitCanvas(2 * b, 2 * b, 2 * c.box, 2 * c.box));
            painter.fillRect(0, 0, 2 * b, 2 * b, {90, 140, 60, 255});
            EXPECT_TRUE(painter.picture(book, "Zero/Capsule", 0, 0, b, b));
            EXPECT_TRUE(painter.picture(book, "Token/Blue", b, 0, b, b, {255, 255, 255, 128}));
            painter.pushClip(0, b, b / 2, b);
            EXPECT_TRUE(painter.picture(book, "Board/Rock", 0, b, b, b));
            painter.popClip();
            EXPECT_FALSE(painter.picture(book, "Texture/none", b, b, b, b));
            painter.flush();
            shots.push_back(display->capture());
        }
        auto px = [](SDL_Surface* s, int x, int y) {
            return *reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) +
                                                           y * s->pitch + x * 4);
        };
        int worst = 0, inked = 0, outsideClip = 0, onMissing = 0;
        double sum = 0;
        const int side = 2 * c.box;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::uint32_t p = px(shots[0].get(), x, y), q = px(shots[1].get(), x, y);
                for (int s : {0, 8, 16}) {
                    const int d = std::abs(int((p >> s) & 0xff) - int((q >> s) & 0xff));
                    worst = std::max(worst, d);
                    sum += d;
                }
                const std::uint32_t bg = px(shots[0].get(), side - 1, side - 1);
                inked += p != bg;
                if (y >= c.box && x >= c.box / 2 + 1 && x < c.box) outsideClip += p != bg || q != bg;
                if (y >= c.box && x >= c.box) onMissing += p != bg || q != bg;
            }
        EXPECT_LE(worst, c.worst);
        EXPECT_LE(sum / (3.0 * side * side), c.meanDiff);
        EXPECT_GT(inked, c.box * c.box / 2);
        EXPECT_EQ(outsideClip, 0);
        EXPECT_EQ(onMissing, 0) << "a name without art drew something";
    }
}

} // namespace

namespace {

// A frame traced instead of drawn leaves the screen and the caches as they were and gives the same
// fingerprint for the same picture; whatever the player would see change changes it: a text, a colour,
// an element moved, a button turned off.
TEST_F(ArtView, ATracedFrameDrawsNothingAndItsFingerprintFollowsWhatWouldBeSeen) {
    eng::Object& button = image("Castle/ELF", 90, 90, 600, 300);
    button.addComponent<eng::Button>();
    eng::Object& label = world.createObject("Label", canvas);
    label.addComponent<eng::RectTransform>().sizeDelta = {600, 100};
    auto& text = label.addComponent<eng::Text>("Ready");
    world.step();
    Shot before = draw();
    const std::size_t images = book->cachedImages(), texts = painter->cachedTexts();
    auto traced = [&] {
        painter->beginTrace();
        view->draw(world);
        return painter->endTrace();
    };
    const std::uint64_t same = traced();
    EXPECT_EQ(traced(), same);
    Shot after{display->capture()};
    EXPECT_EQ(after.changed(0, 0, 360, 640, 0), before.changed(0, 0, 360, 640, 0));
    EXPECT_EQ(book->cachedImages(), images);
    EXPECT_EQ(painter->cachedTexts(), texts);

    struct Change {
        const char* what;
        std::function<void()> make, undo;
    } changes[] = {
        {"a text", [&] { text.text = "Go"; }, [&] { text.text = "Ready"; }},
        {"a colour", [&] { text.color = eng::Color::red(); }, [&] { text.color = eng::Color::white(); }},
        {"a moved image", [&] { button.getComponent<eng::RectTransform>()->anchoredPosition.x += 30; },
         [&] { button.getComponent<eng::RectTransform>()->anchoredPosition.x -= 30; }},
        {"a button turned off", [&] { button.getComponent<eng::Button>()->interactable = false; },
         [&] { button.getComponent<eng::Button>()->interactable = true; }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(traced(), same) << c.what;
        c.undo();
        EXPECT_EQ(traced(), same) << c.what << " undone";
    }
}

// A new scene lets go of what the old one drew: its pictures are rasterised again when they come back.
TEST_F(ArtView, ANewSceneLetsTheOldScenesRastersGo) {
    world.scenes().add("First", [](eng::World&) {});
    world.scenes().add("Second", [](eng::World&) {});
    world.loadScene("First");
    world.step();
    canvas = &world.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    image("Castle/ELF", 90, 90, 600, 300);
    draw();
    ASSERT_GT(book->cachedImages(), 0u);
    world.loadScene("Second");
    world.step();
    ASSERT_EQ(world.activeScene(), "Second");
    const long made = book->rasterised();
    draw();
    EXPECT_EQ(book->cachedImages(), 0u) << "the first scene's picture is kept";
    EXPECT_EQ(book->rasterised(), made);
}

} // namespace
