// Drawing a World off screen: tokens stand where their units are, in their colours; the projection is
// the engine camera's; the canvas draws over the scene in its order, with fills, clipping and texts;
// animator states move and fade what they animate.
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/projection.h"
#include "frontend/world_view.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using front::Rgba;

struct Px {
    int r, g, b;
};

class Render : public ::testing::Test {
  protected:
    static eng::WorldOptions options() {
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        return o;
    }
    Render() : world(options()) {}
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        std::string e;
        display = front::Display::openOffscreen(360, 640, e); // a third of the World's screen
        ASSERT_TRUE(display) << e;
        fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
        painter->setFit(front::fitCanvas(1080, 1920, 360, 640));
        view = std::make_unique<front::WorldView>(*painter);
    }

    eng::Camera& camera(eng::Vec3 pos, eng::Vec3 lookAt) {
        eng::Object& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        auto& c = o.addComponent<eng::Camera>();
        c.fieldOfView = 70;
        o.transform().localPosition = pos;
        o.transform().lookAt(lookAt);
        return c;
    }
    void board() {
        eng::Object& pot = world.createObject("tilePot");
        for (int x = 0; x < 9; ++x)
            for (int z = 0; z < 15; ++z)
                world.createObject(std::to_string(x) + std::to_string(z), &pot)
                    .addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(90, 150, 90))
                    .transform()
                    .localPosition = {float(x), 0, float(z)};
    }
    eng::Object& unit(const char* name, eng::Vec3 at, eng::Color c) {
        eng::Object& u = world.createObject(name);
        u.transform().localPosition = at;
        u.addComponent<eng::Shape>(eng::ShapeKind::Capsule, c, name).barFraction = 0.5f;
        return u;
    }
    front::SurfacePtr frame() {
        world.step();
        view->draw(world);
        return display->capture();
    }
    static Px at(SDL_Surface* s, float x, float y) {
        int ix = std::clamp(int(x), 0, s->w - 1), iy = std::clamp(int(y), 0, s->h - 1);
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + iy * s->pitch + ix * 4;
        return {p[0], p[1], p[2]};
    }
    // Output pixel of a World screen point given with y up (as the engine's camera gives it).
    static std::pair<float, float> outOf(eng::Vec3 screen) { return {screen.x / 3, (1920 - screen.y) / 3}; }
    // Whether some pixel within r of (x, y) has the colour.
    static bool colourNear(SDL_Surface* s, float x, float y, Rgba c, int r = 3, int tol = 12) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                Px p = at(s, x + dx, y + dy);
                if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol)
                    return true;
            }
        return false;
    }

    front::SdlSession sdl{false};
    eng::World world;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::WorldView> view;
};

TEST_F(Render, ProjectionIsTheEngineCamerasOwn) {
    auto& cam = camera({4, 13, 19}, {4, 0, 6});
    cam.viewX = 0.1f;
    cam.viewW = 0.8f;
    world.step();
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        auto v = front::ViewProjection::of(cam);
        for (eng::Vec3 p : {eng::Vec3{0, 0, 0}, {8, 0, 14}, {4, 2, 7}, {-3, 1, 20}}) {
            eng::Vec3 e = cam.worldToScreenPoint(p);
            auto mine = v.project(p);
            ASSERT_TRUE(mine);
            EXPECT_NEAR(mine->x, e.x, 0.05f);
            EXPECT_NEAR(mine->y, 1920 - e.y, 0.05f); // ours has y down
            EXPECT_NEAR(mine->depth, e.z, 1e-3f);
        }
    }
    cam.orthographic = false;
    EXPECT_FALSE(front::ViewProjection::of(cam).project({4, 13, 25})); // behind the camera
}

TEST_F(Render, TokensStandInTheirColoursWhereTheUnitsAre) {
    auto& cam = camera({4, 13, 19}, {4, 0, 6});
    board();
    const eng::Color red = eng::Color::rgb8(220, 60, 60), blue = eng::Color::rgb8(60, 100, 230);
    eng::Object& r = unit("Adam", {2, 0, 11}, red);
    eng::Object& b = unit("Rex", {6, 0, 3}, blue);
    auto s = frame();

    // Not blank: the board, tokens and labels give many colours.
    std::set<int> colours;
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            Px p = at(s.get(), float(x), float(y));
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 20u);

    // Each token's body is drawn above its foot, so look at the body's centre.
    for (auto [obj, col] : {std::pair{&r, red}, std::pair{&b, blue}}) {
        eng::Vec3 bodyCentre = obj->transform().position() + eng::Vec3{0, 0.5f, 0};
        auto [x, y] = outOf(cam.worldToScreenPoint(bodyCentre));
        Rgba c{uint8_t(col.r * 255), uint8_t(col.g * 255), uint8_t(col.b * 255), 255};
        EXPECT_TRUE(colourNear(s.get(), x, y, c, 4)) << obj->name();
    }
    // And not elsewhere: the red token's colour is not at the blue unit's place.
    auto [bx, by] = outOf(cam.worldToScreenPoint(b.transform().position() + eng::Vec3{0, 0.5f, 0}));
    EXPECT_FALSE(colourNear(s.get(), bx, by, {220, 60, 60, 255}, 2));
    EXPECT_EQ(view->worldItemsDrawn(), 9 * 15 + 2);
}

TEST_F(Render, HiddenThingsAreNotDrawnAndRenderersShowAsBoxes) {
    auto& cam = camera({0, 10, -10}, {0, 0, 0});
    eng::Object& hidden = world.createObject("hidden");
    hidden.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(255, 0, 255));
    hidden.setActive(false);
    eng::Object& off = world.createObject("offRenderer");
    off.addComponent<eng::Renderer>().visible = false;
    eng::Object& box = world.createObject("crate");
    box.transform().localPosition = {0, 0.5f, 0};
    box.addComponent<eng::Renderer>().material().color = eng::Color::rgb8(250, 200, 0);
    auto s = frame();
    EXPECT_EQ(view->worldItemsDrawn(), 1);
    auto [x, y] = outOf(cam.worldToScreenPoint({0, 1, 0})); // the crate's lit top face
    EXPECT_TRUE(colourNear(s.get(), x, y, {250, 200, 0, 255}, 3, 60));
    auto [hx, hy] = outOf(cam.worldToScreenPoint({0, 0, 0}));
    EXPECT_FALSE(colourNear(s.get(), hx, hy, {255, 0, 255, 255}, 6));
}

TEST_F(Render, CanvasDrawsOverTheSceneInOrderWithFillsAndClipping) {
    camera({4, 13, 19}, {4, 0, 6});
    board();
    auto rect = [&](eng::Object& o, eng::Rect r) {
        auto& rt = o.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.w, r.h};
        return &rt;
    };
    eng::Object& low = world.createObject("LowCanvas");
    low.addComponent<eng::Canvas>().sortingOrder = 0;
    eng::Object& high = world.createObject("HighCanvas");
    high.addComponent<eng::Canvas>().sortingOrder = 5;
    // Made first but sorted above: the high canvas's white square covers the low one's red.
    eng::Object& top = world.createObject("Top", &high);
    rect(top, {0, 0, 300, 300});
    top.addComponent<eng::Image>().color = eng::Color::white();
    eng::Object& under = world.createObject("Under", &low);
    rect(under, {0, 0, 600, 600});
    under.addComponent<eng::Image>().color = eng::Color::rgb8(255, 0, 0);
    // A bar a quarter full: fill colour at the left, a darker back at the right.
    eng::Object& bar = world.createObject("Bar", &low);
    rect(bar, {0, 1500, 1080, 60});
    auto& img = bar.addComponent<eng::Image>();
    img.color = eng::Color::rgb8(0, 255, 0);
    img.filled = true;
    img.setFill(0.25f);
    // A scroll view shows only what lies inside it.
    eng::Object& sv = world.createObject("Scroll", &low);
    rect(sv, {600, 900, 300, 300});
    sv.addComponent<eng::ScrollView>();
    eng::Object& item = world.createObject("Item", &sv);
    rect(item, {0, 0, 300, 900}); // relative to the scroll view: runs out over its top
    item.addComponent<eng::Image>().color = eng::Color::rgb8(0, 0, 255);
    auto s = frame();

    auto out = [](float x, float yUp) { return std::pair{x / 3, (1920 - yUp) / 3}; };
    auto [tx, ty] = out(150, 150);
    EXPECT_TRUE(colourNear(s.get(), tx, ty, {255, 255, 255, 255}, 0));
    auto [ux, uy] = out(450, 450);
    EXPECT_TRUE(colourNear(s.get(), ux, uy, {255, 0, 0, 255}, 0));
    auto [fx, fy] = out(100, 1530);
    EXPECT_TRUE(colourNear(s.get(), fx, fy, {0, 255, 0, 255}, 0));
    auto [ex, ey] = out(900, 1530);
    EXPECT_FALSE(colourNear(s.get(), ex, ey, {0, 255, 0, 255}, 0, 60));
    auto [ix, iy] = out(750, 1000);
    EXPECT_TRUE(colourNear(s.get(), ix, iy, {0, 0, 255, 255}, 0));
    auto [ox, oy] = out(750, 1400); // the item's part above the scroll view
    EXPECT_FALSE(colourNear(s.get(), ox, oy, {0, 0, 255, 255}, 0));

    // A hidden panel draws nothing of itself or its children.
    under.setActive(false);
    s = frame();
    EXPECT_FALSE(colourNear(s.get(), ux, uy, {255, 0, 0, 255}, 0));
}

TEST_F(Render, TextsDrawInsideTheirRectangles) {
    camera({4, 13, 19}, {4, 0, 6});
    eng::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& label = world.createObject("Label", &canvas);
    auto& rt = label.addComponent<eng::RectTransform>();
    rt.sizeDelta = {900, 200}; // centred
    auto& t = label.addComponent<eng::Text>("승리 Victory");
    t.fontSize = 90;
    t.color = eng::Color::rgb8(255, 230, 0);
    auto s = frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Px p = at(s.get(), float(x), float(y));
            bool yellow = p.r > 200 && p.g > 180 && p.b < 80;
            bool inRect = x >= 30 && x < 330 && y >= 287 && y < 354;
            (inRect ? inside : outside) += yellow;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(Render, SeeThroughMarkersShowOverTilesAndBarsFloatOverUnits) {
    auto& cam = camera({4, 13, 19}, {4, 0, 6});
    board();
    // A move sign made after the board and lying a little under the tiles' surface still shows.
    eng::Object& sign = world.createObject("moveSign");
    sign.transform().localPosition = {3, -0.1f, 9};
    sign.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(40, 120, 255, 200));
    // A health bar of plain images over a unit: its back, and its gauge filled a quarter.
    eng::Object& u = unit("Adam", {5, 0, 9}, eng::Color::rgb8(220, 60, 60));
    eng::Object& back = world.createObject("Back", &u);
    back.addComponent<eng::Image>();
    eng::Object& gauge = world.createObject("guage", &back);
    auto& g = gauge.addComponent<eng::Image>();
    g.color = eng::Color::rgb8(0, 200, 255);
    g.filled = true;
    g.setFill(0.25f);
    u.getComponent<eng::Shape>()->barFraction = -1;
    auto s = frame();

    auto [sx, sy] = outOf(cam.worldToScreenPoint({3, 0, 9}));
    Px p = at(s.get(), sx, sy);
    EXPECT_GT(p.b, p.r + 60) << "the sign is hidden under its tile";

    // The bar faces the camera: it fills from its left end on screen.
    auto [ax, ay] = outOf(cam.worldToScreenPoint({5 - 0.35f, 1.4f, 9}));
    auto [bx, by] = outOf(cam.worldToScreenPoint({5 + 0.35f, 1.4f, 9}));
    float leftX = std::min(ax, bx), rightX = std::max(ax, bx);
    EXPECT_TRUE(colourNear(s.get(), leftX, ay, {0, 200, 255, 255}, 2, 20));
    EXPECT_FALSE(colourNear(s.get(), rightX, by, {0, 200, 255, 255}, 2, 40));
}

TEST_F(Render, TheKeptBoardLayerFollowsTileChangesAndTheCamera) {
    auto& cam = camera({4, 13, 19}, {4, 0, 6});
    board();
    eng::Object* t = world.find("tilePot/45");
    ASSERT_TRUE(t);
    auto where = [&] { return outOf(cam.worldToScreenPoint({4, 0, 5})); };
    auto s = frame();
    auto [x, y] = where();
    EXPECT_TRUE(colourNear(s.get(), x, y, {90, 150, 90, 255}, 0, 4));
    // Unchanged frames reuse the layer; a tile turning yellow repaints it.
    frame();
    t->getComponent<eng::Shape>()->color = eng::Color::rgb8(250, 230, 0);
    s = frame();
    EXPECT_TRUE(colourNear(s.get(), x, y, {250, 230, 0, 255}, 0, 4));
    // So does the camera moving: the tile is drawn where the new view puts it.
    cam.object().transform().localPosition = {6, 13, 19};
    s = frame();
    auto [x2, y2] = where();
    EXPECT_GT(std::fabs(x2 - x), 5.f);
    EXPECT_TRUE(colourNear(s.get(), x2, y2, {250, 230, 0, 255}, 0, 4));
}

TEST(Motion, AnimatorStatesMoveAndFade) {
    const eng::Vec3 fwd{0, 0, 1}, right{1, 0, 0};
    struct Case {
        const char* state;
        float t;
        float dz, dx, alpha;
    };
    const Case cases[] = {
        {"Idle", 0.5f, 0, 0, 1},   {"Attack", 0.5f, 0.35f, 0, 1}, {"attack2", 0.0f, 0, 0, 1},
        {"Attack", 1.0f, 0, 0, 1}, {"Death", 1.0f, 0, 0, 0.15f},  {"Die", 0.5f, 0, 0, 0.575f},
        {"Hit", 0.0f, 0, 0, 1},    {"", 0.3f, 0, 0, 1},
    };
    for (const auto& c : cases) {
        auto m = front::motionForState(c.state, c.t, fwd, right);
        EXPECT_NEAR(m.offset.z, c.dz, 1e-3) << c.state << " " << c.t;
        EXPECT_NEAR(m.offset.x, c.dx, 1e-3) << c.state << " " << c.t;
        EXPECT_NEAR(m.alpha, c.alpha, 1e-3) << c.state << " " << c.t;
    }
    // A hit shakes sideways while it lasts and settles at the end.
    float most = 0;
    for (float t = 0; t < 1; t += 0.05f)
        most = std::max(most, std::fabs(front::motionForState("Hitted", t, fwd, right).offset.x));
    EXPECT_GT(most, 0.05f);
    EXPECT_NEAR(front::motionForState("Hit", 1, fwd, right).offset.x, 0, 1e-3);
}

TEST_F(Render, AnAttackingTokenLungesAndADyingOneFades) {
    auto& cam = camera({4, 13, 19}, {4, 0, 6});
    const eng::Color red = eng::Color::rgb8(230, 40, 40);
    eng::Object& u = unit("Adam", {4, 0, 8}, red);
    u.transform().lookAt({4, 0, 0}); // faces the blue side (-z)
    auto ctl = std::make_shared<eng::AnimatorController>("unit");
    ctl->addState("Idle", 1, true);
    ctl->addState("Attack", 1);
    ctl->addState("Death", 1);
    auto& anim = u.addComponent<eng::Animator>(ctl);
    world.step();

    auto bodyAt = [&](float dz) { return outOf(cam.worldToScreenPoint({4, 0.5f, 8 + dz})); };
    auto s = frame();
    auto [ix, iy] = bodyAt(0);
    EXPECT_TRUE(colourNear(s.get(), ix, iy, {230, 40, 40, 255}, 2));

    anim.play("Attack", 0.5f);
    s = frame();
    auto [lx, ly] = bodyAt(-0.35f); // moved toward its target
    EXPECT_TRUE(colourNear(s.get(), lx, ly, {230, 40, 40, 255}, 2));
    EXPECT_LT(ly, iy); // further away up the screen

    anim.play("Death", 0.95f);
    s = frame();
    EXPECT_FALSE(colourNear(s.get(), ix, iy, {230, 40, 40, 255}, 3, 40));
}

} // namespace
