// The battle as the executable starts it, drawn off screen: after placing units the image is not blank
// and each side's token colour stands where its units are; a unit tapped in the move phase shows its
// move signs; units next to enemies lunge in the attack phase. (The README's screenshots come from the
// battle screen test, which checks each moment with the screen check.)
#include "app/game_setup.h"
#include "frontend/art_book.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "battle/battle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "engine/presentation.h"
#include "engine/testing.h"
#include "engine/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

class BattleOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        dir = std::filesystem::temp_directory_path() / ("tt_front_battle_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        front::Options o;
        o.seed = 7;
        world = std::make_unique<eng::World>(app::worldOptions(o, dir.string()));
        app::startSeededBattle(*world);
        std::string e;
        display = front::Display::openOffscreen(720, 1280, e);
        ASSERT_TRUE(display) << e;
        fonts = std::make_unique<front::FontSet>(front::findFont("", front::defaultFontCandidates(), e));
        painter = std::make_unique<front::Painter>(display->renderer(), fonts.get());
        painter->fillDirectly(display->frameSurface()); // as the executable's screenshots
        painter->setFit(front::fitCanvas(app::kScreenWidth, app::kScreenHeight, 720, 1280));
        art = std::make_unique<front::ArtBook>(display->renderer());
        view = std::make_unique<front::WorldView>(*painter, art.get()); // the game's own pictures
        // The start handshake opens the placement 3 s after the scene.
        ASSERT_TRUE(world->runUntil([&] { return hub() && hub()->state().cycle.word() == "all"; }, 6));
    }
    void TearDown() override {
        view.reset();
        art.reset();
        painter.reset();
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    tt::BattleHub* hub() { return tt::findBattleHub(*world); }
    eng::Camera& camera() { return *eng::Camera::main(*world); }

    front::SurfacePtr frame(const char*) {
        view->draw(*world);
        return display->capture();
    }
    static bool colourNear(SDL_Surface* s, float x, float y, eng::Color c, int r = 4, int tol = 30) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int ix = std::clamp(int(x) + dx, 0, s->w - 1), iy = std::clamp(int(y) + dy, 0, s->h - 1);
                const Uint8* p = static_cast<const Uint8*>(s->pixels) + iy * s->pitch + ix * 4;
                if (std::abs(p[0] - c.r * 255) <= tol && std::abs(p[1] - c.g * 255) <= tol &&
                    std::abs(p[2] - c.b * 255) <= tol)
                    return true;
            }
        return false;
    }
    // Where a unit's token body is in the 720 × 1280 image.
    std::pair<float, float> tokenAt(const eng::Object& body) {
        eng::Vec3 p = camera().worldToScreenPoint(body.transform().position() + eng::Vec3{0, 0.5f, 0});
        float k = 720.f / app::kScreenWidth;
        return {p.x * k, (app::kScreenHeight - p.y) * k};
    }
    std::vector<eng::Object*> units(tt::Side s) {
        std::vector<eng::Object*> out;
        if (auto* team = hub()->team(s))
            for (int i = 0; i < team->childCount(); ++i)
                out.push_back(team->child(i));
        return out;
    }
    void place() {
        // Red (the player) along row 8, blue (the computer) facing it on row 7 and behind.
        for (auto [tile, slot] : {std::pair{"28", 0}, {"48", 1}, {"68", 4}, {"39", 6}, {"59", 7}})
            hub()->redTeamSpawnAI(tile, slot);
        for (auto [tile, slot] : {std::pair{"47", 0}, {"27", 1}, {"66", 4}, {"35", 2}})
            hub()->blueTeamSpawnAI(tile, slot);
        world->runFor(0.5f);
    }

    front::SdlSession sdl{false};
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::Display> display;
    std::unique_ptr<front::FontSet> fonts;
    std::unique_ptr<front::Painter> painter;
    std::unique_ptr<front::ArtBook> art;
    std::unique_ptr<front::WorldView> view;
};

TEST_F(BattleOnScreen, PlacedUnitsShowInTheirSidesColoursWhereTheyStand) {
    place();
    ASSERT_EQ(units(tt::Side::Red).size(), 5u);
    // The computer may have placed some of its own by now, on tiles it chose.
    ASSERT_GE(units(tt::Side::Blue).size(), 1u);
    auto s = frame("battle-placement.png");

    std::set<std::uint32_t> colours;
    for (int y = 0; y < s->h; y += 8)
        for (int x = 0; x < s->w; x += 8) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            colours.insert(std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 30u) << "the frame is (nearly) blank";

    // The side's colour rims the token, around the toy's figure at its middle.
    const eng::Color red = eng::Color::rgb8(214, 72, 66), blue = eng::Color::rgb8(66, 118, 222);
    const int rim = 22;
    for (auto* body : units(tt::Side::Red)) {
        auto [x, y] = tokenAt(*body);
        EXPECT_TRUE(colourNear(s.get(), x, y, red, rim)) << body->name() << " at " << x << "," << y;
        EXPECT_FALSE(colourNear(s.get(), x, y, blue, 2)) << body->name();
    }
    for (auto* body : units(tt::Side::Blue)) {
        auto [x, y] = tokenAt(*body);
        EXPECT_TRUE(colourNear(s.get(), x, y, blue, rim)) << body->name() << " at " << x << "," << y;
    }
}

TEST_F(BattleOnScreen, ATappedUnitShowsItsMoveSignsAndTheAttackPhaseLunges) {
    place();
    ASSERT_TRUE(world->runUntil([&] { return hub()->state().cycle.word() == "red"; }, 40));
    // A tap on the red unit's tile, through the camera, as a player's finger.
    eng::Object* tile = hub()->tile({4, 8});
    ASSERT_TRUE(tile);
    eng::testkit::tapObject(*world, camera(), *tile);
    world->runFor(0.2f);
    int signs = 0;
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z)
            if (auto* t = hub()->tile({x, z}); t && t->tag() == "pointTile") ++signs;
    EXPECT_GT(signs, 0) << "no move signs after tapping a unit";
    frame("battle-move.png");

    // End the move phase: the attack phase starts 1.5 s later and red units next to blue ones attack.
    world->runFor(2.5f);
    hub()->countTerm->CloseTurn();
    bool lunging = world->runUntil(
        [&] {
            for (auto* body : units(tt::Side::Red))
                if (auto* a = body->getComponent<eng::Animator>();
                    a && a->currentState().find("ttack") != std::string::npos && a->normalizedTime() > 0.3f)
                    return true;
            return false;
        },
        8);
    EXPECT_TRUE(hub()->state().cycle.attacking());
    EXPECT_TRUE(lunging) << "no red unit attacked";
    frame("battle-attack.png");
}

} // namespace
