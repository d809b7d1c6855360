// One battle frame drawn off screen at 720 × 1280, with the game's art. Goal: under 4 ms median.
//  - BattleScene: the game's battle as the executable starts it, nine units placed and a unit's move
//    signs shown (built when the game library is there);
//  - FullArmies: the same with every deck slot of both sides on the board;
//  - SyntheticBoard: a battle-sized board of the engine's own hints alone (16 units, castles, move signs,
//    a panel of eight slots), so the drawing cost is tracked even without the game.
#include "frontend/art_book.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#ifdef TT_BENCH_BATTLE
#include "app/game_setup.h"
#include "battle/battle_hub.h"
#include "engine/testing.h"

#include <filesystem>
#include <unistd.h>
#endif

#include <cmath>
#include <memory>
#include <string>

namespace {

void buildBoard(eng::World& w) {
    eng::Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>().fieldOfView = 79;
    cam.transform().localPosition = {4, 13, 19.5f};
    cam.transform().lookAt({4, 0, 6.2f});
    eng::Object& pot = w.createObject("tilePot");
    for (int x = 0; x < 9; ++x)
        for (int z = 0; z < 15; ++z) {
            eng::Object& t = w.createObject(std::to_string(x) + std::to_string(z), &pot);
            t.transform().localPosition = {float(x), 0, float(z)};
            t.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(110, 160, 100));
            if (x % 3 == 0 && z % 4 == 1)
                w.createObject("MoveSign", &t)
                    .addComponent<eng::Shape>(eng::ShapeKind::Quad, eng::Color::rgb8(250, 220, 80), "3");
        }
    const char* names[] = {"Adam", "Baba", "Bianca", "Charlie", "Grace", "James", "Murphy", "Nero"};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 8; ++i) {
            eng::Object& u = w.createObject(names[i]);
            u.transform().localPosition = {float(i), 0, side ? 2.f + i % 2 : 12.f - i % 2};
            auto& s = u.addComponent<eng::Shape>(eng::ShapeKind::Capsule,
                                                 side ? eng::Color::rgb8(70, 120, 230)
                                                      : eng::Color::rgb8(220, 70, 70),
                                                 std::string(names[i]) + "\nrook");
            s.barFraction = 0.3f + 0.08f * i;
        }
    for (float z : {15.2f, -1.2f}) {
        eng::Object& c = w.createObject("Castle");
        c.transform().localPosition = {4, 0.6f, z};
        auto& s = c.addComponent<eng::Shape>(eng::ShapeKind::Box, eng::Color::rgb8(200, 200, 200), "Castle");
        s.size = {5, 1.2f, 1};
        s.barFraction = 0.7f;
    }
    eng::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    for (int i = 0; i < 8; ++i) {
        eng::Object& slot = w.createObject(std::string("Slot").append(std::to_string(i)), &canvas);
        auto& rt = slot.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {20.f + i * 130, 20};
        rt.sizeDelta = {120, 160};
        slot.addComponent<eng::Image>(std::string("UI/Slot/").append(names[i]));
        slot.addComponent<eng::Button>();
        eng::Object& count = w.createObject("Count", &slot);
        count.addComponent<eng::RectTransform>().stretch();
        count.addComponent<eng::Text>(std::string("x").append(std::to_string(i + 1))).fontSize = 40;
    }
    eng::Object& timer = w.createObject("Timer", &canvas);
    auto& rt = timer.addComponent<eng::RectTransform>();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 120};
    timer.addComponent<eng::Image>().color = eng::Color::rgb8(20, 24, 32, 220);
    eng::Object& tt = w.createObject("Text", &timer);
    tt.addComponent<eng::RectTransform>().stretch();
    tt.addComponent<eng::Text>("빨강 차례 · Red turn  30").fontSize = 56;
}

// A 720 x 1280 off-screen surface showing a 1080 x 1920 phone screen.
struct OffscreenView {
    front::SdlSession sdl{false};
    std::string err;
    std::unique_ptr<front::Display> display = front::Display::openOffscreen(720, 1280, err);
    front::FontSet fonts{front::findFont("", front::defaultFontCandidates(), err)};
    front::Painter painter{display->renderer(), &fonts};
    front::ArtBook art{display->renderer()};
    front::WorldView view{painter, &art};
    OffscreenView() {
        painter.setFit(front::fitCanvas(1080, 1920, 720, 1280));
        painter.fillDirectly(display->offscreenSurface()); // as the executable's screenshots do
    }
};

void BM_BattleFrame720x1280(benchmark::State& state) {
    OffscreenView out;
    front::WorldView& view = out.view;
    eng::WorldOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    eng::World world(o);
    buildBoard(world);
    world.step();
    for (auto _ : state) {
        view.draw(world);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = view.worldItemsDrawn() + view.uiItemsDrawn();
}
BENCHMARK(BM_BattleFrame720x1280)->Name("SyntheticBoard720x1280")->Unit(benchmark::kMillisecond);

#ifdef TT_BENCH_BATTLE
void battleScene(benchmark::State& state, bool full) {
    OffscreenView out;
    front::WorldView& view = out.view;
    auto dir = std::filesystem::temp_directory_path() / ("tt_front_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        eng::World world(app::worldOptions({}, dir.string()));
        app::startSeededBattle(world);
        world.runUntil(
            [&] { return tt::findBattleHub(world) && tt::findBattleHub(world)->termStatue() == "all"; }, 6);
        tt::BattleHub* hub = tt::findBattleHub(world);
        if (full) {
            // Every slot of both decks, on the two rows facing each other and the rows behind.
            for (int x = 0; x < 8; ++x) {
                hub->redTeamSpawnAI(std::to_string(x) + "8", x);
                hub->redTeamSpawnAI(std::to_string(x) + "9", x);
                hub->blueTeamSpawnAI(std::to_string(x) + "6", x);
                hub->blueTeamSpawnAI(std::to_string(x) + "5", x);
            }
        } else {
            for (auto [tile, slot] : {std::pair{"28", 0}, {"48", 1}, {"68", 4}, {"39", 6}, {"59", 7}})
                hub->redTeamSpawnAI(tile, slot);
            for (auto [tile, slot] : {std::pair{"47", 0}, {"27", 1}, {"66", 4}, {"35", 2}})
                hub->blueTeamSpawnAI(tile, slot);
        }
        world.runUntil([&] { return hub->termStatue() == "red"; }, 40);
        eng::testkit::tapObject(world, *eng::Camera::main(world), *hub->tile({4, 8}));
        world.runFor(0.2f);
        for (auto _ : state) {
            view.draw(world);
            benchmark::ClobberMemory();
        }
        state.counters["items"] = view.worldItemsDrawn() + view.uiItemsDrawn();
        state.counters["units"] =
            double(hub->team(tt::Side::Red)->childCount() + hub->team(tt::Side::Blue)->childCount());
        state.counters["missingArt"] = double(out.art.missing().size());
    }
    std::filesystem::remove_all(dir);
}
void BM_BattleScene720x1280(benchmark::State& state) {
    battleScene(state, false);
}
void BM_FullArmies720x1280(benchmark::State& state) {
    battleScene(state, true);
}
BENCHMARK(BM_BattleScene720x1280)->Name("BattleScene720x1280")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullArmies720x1280)->Name("FullArmies720x1280")->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
