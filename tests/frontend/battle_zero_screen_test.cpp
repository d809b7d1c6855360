// A Zero turn against the computer as the player sees and plays it off screen: the table with the hands,
// pot and trays drawn through the scene's camera, the guess buttons captioned 1 to 4 and taking real
// clicks, a held finger lowering the player's thumbs; the screen check passes during the turn, in both
// languages. With TT_SCREENSHOT_DIR set the turn is written there.
#include "frontend/screen_check.h"
#include "zero_start.h"

#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/animator.h"
#include "engine/physics.h"
#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/lobby_deck.h"
#include "match/poter.h"
#include "match/waiting_op.h"
#include "match/zero_m.h"
#include "match/zero_props.h"
#include "match/zero_scene.h"
#include "records/captions.h"
#include "records/saver.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>

namespace {

class ZeroScreen : public ::testing::Test {
  protected:
    void start(Vaultmere::Language language, int width = 720, int height = 1280) {
        dir = std::filesystem::temp_directory_path() / ("tt_zero_screen_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        eng::WorldOptions o;
        o.seed = 5;
        o.dataDir = dir;
        world = std::make_unique<eng::World>(o);
        eng::World& w = *world;
        ASSERT_TRUE(zerotest::startZero(w, language));
        screen = std::make_unique<front::ScreenSession>(w, width, height);
        ASSERT_TRUE(screen->ok()) << screen->error();
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    tt::ZeroM& zero() { return *world->find("ZeroM")->getComponent<tt::ZeroM>(); }
    std::string thumbState(const std::string& thumb) {
        return world->find("ZeroScene/Hands/" + thumb)->getComponent<eng::Animator>()->currentState();
    }
    // The share of pixels that differ between two frames in the box the hand is drawn in: as wide as
    // its box on the table, standing up from its foot.
    float changedShare(SDL_Surface& a, SDL_Surface& b, const std::string& thumb) {
        const eng::Camera& cam = *eng::Camera::main(*world);
        const eng::Vec3 foot = world->find("ZeroScene/Hands/" + thumb)->transform().position();
        const eng::Vec3 f = cam.worldToScreenPoint(foot);
        const eng::Vec3 side = cam.worldToScreenPoint(foot + eng::Vec3{tt::kThumbHandSize.x / 2, 0, 0});
        const SDL_Point p = screen->toWindow({f.x, f.y}), q = screen->toWindow({side.x, side.y});
        const int half = std::max(4, std::abs(q.x - p.x));
        int changed = 0, all = 0;
        for (int y = std::max(0, p.y - 3 * half); y < std::min(a.h, p.y); ++y)
            for (int x = std::max(0, p.x - half); x < std::min(a.w, p.x + half); ++x) {
                ++all;
                changed += pixel(a, x, y) != pixel(b, x, y);
            }
        return all ? static_cast<float>(changed) / static_cast<float>(all) : 0.f;
    }
    static Uint32 pixel(SDL_Surface& s, int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(
            *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4),
            s.format, &r, &g, &b);
        return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
    eng::Object& ui(const std::string& path) {
        eng::Object* o = world->find("Canvas")->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_F(ZeroScreen, ATurnIsPlayedOnScreenWithGuessButtonsAndAHeldFinger) {
    struct Case {
        Vaultmere::Language language;
        const char* shot;
        const char* upShot;
    } cases[] = {{Vaultmere::Language::English, "zero-turn.png", "zero-thumbs-up.png"},
                 {Vaultmere::Language::Korean, "zero-turn-ko.png", "zero-thumbs-up-ko.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(c.language)));
        start(c.language);
        ASSERT_NE(eng::Camera::main(*world), nullptr) << "the Zero scene has no camera";
        ASSERT_TRUE(world->runUntil([&] { return zero().turn >= 1; }, 8)) << "no turn started";

        const char* buttons[] = {"FirstBack", "SecondBack", "ThirdBack", "FourthBack"};
        for (int n : {3, 1, 4}) {
            eng::Object& b = ui(std::string("DashBoard/pawbSlotPot/") + buttons[n - 1]);
            EXPECT_EQ(b.findChild("Caption")->getComponent<eng::Text>()->text, std::to_string(n));
            screen->click(b);
            EXPECT_EQ(zero().KarmyNum, n);
        }

        // Not held, the player's thumbs stand up; a finger held in the middle of the screen lowers both,
        // and the player sees it: where each hand is drawn, the picture changes.
        ASSERT_TRUE(world->runUntil([&] { return thumbState("rThumbRed") == "Up"; }, 2));
        EXPECT_EQ(front::describe(screen->check({}, c.upShot)), "");
        front::SurfacePtr up = screen->render();
        screen->press({540, 1100});
        world->runFor(0.4f);
        for (const char* thumb : {"rThumbRed", "lThumbRed"}) {
            auto* a = world->find("ZeroScene/Hands/" + std::string(thumb))->getComponent<eng::Animator>();
            EXPECT_TRUE(a->getBool("Fist")) << thumb;
            EXPECT_EQ(thumbState(thumb), "Down") << thumb;
        }
        EXPECT_EQ(front::describe(screen->check({}, c.shot)), "");
        front::SurfacePtr down = screen->render();
        for (const char* thumb : {"rThumbRed", "lThumbRed"})
            EXPECT_GT(changedShare(*up, *down, thumb), 0.04f) << thumb << " looks the same held and not held";
        screen->release();

        // The quick chat opens with its button and the back key closes it.
        eng::Object& board = ui("ZeroChat/chatBoard");
        screen->click(ui("DashBoard/chat"));
        ASSERT_TRUE(board.activeSelf());
        EXPECT_EQ(front::describe(screen->check()), "");
        screen->key(SDLK_ESCAPE);
        EXPECT_FALSE(board.activeSelf());

        // The panel shown when the opponent leaves mid-game: its text and both choices fit and take taps.
        eng::Object* out = world->instantiate(tt::kUserOutZeroTemplate, world->find("Canvas"));
        ASSERT_NE(out, nullptr);
        out->setActive(true);
        world->step(1.f / 60);
        EXPECT_EQ(out->findChild("GoLobby/Caption")->getComponent<eng::Text>()->text,
                  Vaultmere::caption("userOut.win", c.language));
        EXPECT_EQ(front::describe(screen->check()), "");
        screen.reset();
        world.reset();
    }
}

// The two guess displays beside the opponent's panel are drawn in their sides' colours from the start,
// the player's red and the opponent's blue, never as blank white squares.
TEST_F(ZeroScreen, TheGuessDisplaysAreDrawnInTheirSidesColours) {
    start(Vaultmere::Language::English);
    ASSERT_TRUE(world->runUntil([&] { return zero().turn >= 1; }, 8)) << "no turn started";
    front::SurfacePtr frame = screen->render();
    ASSERT_TRUE(frame);
    for (const auto& [display, red] :
         {std::pair{"FirstPlayerGuess", true}, std::pair{"SecondPlayerGuess", false}}) {
        const SDL_Point c = screen->toWindow(eng::screenRectOf(ui(display)).center());
        const Uint32 p = pixel(*frame, c.x, c.y);
        const int r = int(p >> 16), b = int(p & 0xff);
        EXPECT_GT(red ? r - b : b - r, 40) << display << " is drawn #" << std::hex << p;
    }
}

} // namespace

namespace {

std::uint32_t pixelAt(const front::SurfacePtr& s, int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch +
                                                   x * 4);
}

// After a turn the granted units drop into the pots as capsules, from high above the table and past the
// camera. Drawn frame by frame, a capsule at the camera is drawn neither over the opponent's row above
// the table's band nor over the cards below it.
TEST_F(ZeroScreen, ACapsuleDropPastTheCameraStaysInTheTablesBand) {
    start(Vaultmere::Language::English, 360, 640);
    auto falling = [&] { return world->findComponents<tt::ZeroRandomSpot>().size(); };
    ASSERT_TRUE(world->runUntil([&] { return falling() > 0; }, 20)) << "no capsules dropped";
    eng::Camera* cam = eng::Camera::main(*world);
    ASSERT_NE(cam, nullptr);
    // The band in window rows (the camera's viewport, a pixel of slack for its rounded edges).
    const float scale = 640.f / 1920;
    const int bandTop = int((1920 - (cam->viewY + cam->viewH) * 1920) * scale) - 1;
    const int bandBottom = int((1920 - cam->viewY * 1920) * scale) + 1;
    int frames = 0, nearChecks = 0;
    for (; frames < 60 * 10 && falling() > 0; ++frames) {
        world->step(1.f / 60);
        front::SurfacePtr withScene = screen->render();
        bool atCamera = false;
        for (auto* spot : world->findComponents<tt::ZeroRandomSpot>()) {
            const float depth = eng::dot(spot->object().transform().position() - cam->transform().position(),
                                         cam->transform().forward());
            atCamera = atCamera || (depth > cam->nearClip && depth < 8);
        }
        if (!atCamera || nearChecks >= 6) continue;
        // The same frame without the scene: outside the band it must look the same.
        ++nearChecks;
        cam->setEnabled(false);
        front::SurfacePtr without = screen->render();
        cam->setEnabled(true);
        int differ = 0;
        for (int y = 0; y < 640; ++y)
            if (y < bandTop || y >= bandBottom)
                for (int x = 0; x < 360; ++x)
                    differ += pixelAt(withScene, x, y) != pixelAt(without, x, y);
        EXPECT_EQ(differ, 0) << "the scene drawn outside its band, frame " << frames;
    }
    EXPECT_GT(nearChecks, 0) << "no capsule came near the camera";
    EXPECT_GT(frames, 60) << "the drop was over at once";
}

} // namespace

namespace {

// Turn after turn the capsules pile up in their side's tray: drawn, the capsules and the figures in
// them stay over the trays, below the opponent's panel at the top of the screen; each has come to rest
// in its tray, none on the ground beside it.
TEST_F(ZeroScreen, EachTurnsCapsulesSettleInTheirTrays) {
    start(Vaultmere::Language::English);
    tt::Poter& pot = *world->findComponents<tt::Poter>().front();
    eng::Object* trays[] = {pot.redSpawnPot.get(), pot.blueSpawnPot.get()};
    ASSERT_TRUE(trays[0] && trays[1]);
    // The tray a side's capsules land on: the collider their holder stands on.
    auto trayBox = [](const eng::Object& holder) {
        return holder.getComponentInParent<eng::Collider>()->bounds();
    };
    auto capsules = [&] {
        std::vector<eng::Object*> all;
        for (eng::Object* tray : trays)
            for (int i = 0; i < tray->childCount(); ++i)
                if (tray->child(i)->findChild("husks")) all.push_back(tray->child(i));
        return all;
    };
    // Two turns' drops, come to rest (a capsule on another that is still falling stays a body: it
    // rests all the same).
    ASSERT_TRUE(world->runUntil(
        [&] {
            const eng::Object* z = world->find("ZeroM");
            return !z || (zero().turn >= 3 && capsules().size() > 0);
        },
        60))
        << "no drops";
    auto atRest = [&] {
        for (auto* spot : world->findComponents<tt::ZeroRandomSpot>())
            if (spot->object().getComponent<eng::RigidBody>()->velocity.length() > 0.5f) return false;
        return true;
    };
    ASSERT_TRUE(world->runUntil([&] { return !world->find("ZeroM") || atRest(); }, 10)) << "still falling";
    ASSERT_NE(world->find("ZeroM"), nullptr) << "the game ended first";
    const std::vector<eng::Object*> dropped = capsules();
    EXPECT_EQ(front::describe(screen->check({}, "zero-capsules.png")), "");

    // Each rests on its tray: within its edges, not sunk under it nor stacked to the sky.
    for (eng::Object* c : dropped) {
        const eng::Aabb tray = trayBox(*c->parent());
        const eng::Aabb b = c->getComponent<eng::Collider>()->bounds();
        const eng::Vec3 p = c->transform().position();
        EXPECT_TRUE(p.x >= tray.min.x && p.x <= tray.max.x && p.z >= tray.min.z && p.z <= tray.max.z)
            << c->name() << " at " << p.x << ", " << p.z << " off its tray";
        EXPECT_GE(b.min.y, tray.min.y) << c->name() << " under its tray";
        EXPECT_LT(b.max.y - b.min.y, (tray.max.x - tray.min.x) / 2)
            << c->name() << " larger than half a tray";
    }

    // What the capsules add to the frame lies over the trays' part of the screen.
    front::SurfacePtr with = screen->render();
    for (eng::Object* c : dropped)
        c->setActive(false);
    front::SurfacePtr without = screen->render();
    for (eng::Object* c : dropped)
        c->setActive(true);
    const eng::Camera& cam = *eng::Camera::main(*world);
    // A pile of a few turns stands up to two capsules high.
    const float pile = 2 * 3 * tt::kCapsuleScale;
    float top = 1e9f;
    for (eng::Object* tray : trays) {
        const eng::Aabb b = trayBox(*tray);
        for (float x : {b.min.x, b.max.x})
            for (float z : {b.min.z, b.max.z}) {
                const eng::Vec3 s = cam.worldToScreenPoint({x, b.max.y + pile, z});
                top = std::min(top, float(screen->toWindow({s.x, s.y}).y));
            }
    }
    const int highest = int(top);
    int above = 0, changed = 0;
    for (int y = 0; y < with->h; ++y)
        for (int x = 0; x < with->w; ++x)
            if (pixelAt(with, x, y) != pixelAt(without, x, y)) {
                ++changed;
                above += y < highest;
            }
    EXPECT_GT(changed, 0) << "the capsules are not drawn";
    EXPECT_EQ(above, 0) << "capsules drawn high over the trays, toward the opponent's panel";
}

} // namespace
