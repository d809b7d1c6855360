// The game's frames drawn off screen at 720 × 1280 with the game's art, and its memory over a sequence
// of scenes. Goals (printed beside each figure as goal_*): a frame's work at most 4 ms median and no
// frame of the Zero game over 50 ms; at most 200 MB resident anywhere; an idle screen at most one core.
//  - BattleScene: the game's battle as the executable starts it, nine units placed and a unit's move
//    signs shown (built when the game library is there);
//  - FullArmies: the same with every deck slot of both sides on the board;
//  - SyntheticBoard: a battle-sized board of the engine's own hints alone (16 units, castles, move signs,
//    a panel of eight slots), so the drawing cost is tracked even without the game;
//  - FigureTowardCamera: a unit walking from the far end of the board to the camera, a frame each step;
//  - ZeroGame: a whole Zero game against the computer, every frame stepped and drawn (its capsule drops
//    fall past the camera), with the median, 99th percentile and worst frame;
//  - LobbyFrame / LobbyIdleFrame: the lobby drawn, and an unchanged lobby frame as the window pays for
//    it (traced, found unchanged, not drawn);
//  - SceneSequenceMemory: lobby, battle, lobby, three times over, the resident memory in each lobby;
//  - IdleLobbyWindow: the lobby in a real window for ten seconds, the cores it kept busy;
//  - WindowSceneSequenceMemory: lobby, battle, lobby three times in a real window, five seconds each;
//  - WindowFramesLobby / WindowFramesBattle: the lobby, and a battle with nine units placed, ten seconds
//    in a real window: each frame's work (p50/p99), the drawn frames' time and processor time, the cores
//    busy, the most memory;
//  - WindowFramesWalking: the battle with a unit walking and the pointer moving, so every frame is drawn
//    (the window ones need a display: run under Xvfb, with SDL_RENDER_DRIVER=software or Mesa's GL).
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
#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/testing.h"
#include "frontend/runner.h"
#include "lobby/lobby_scene.h"
#include "match/lobby_deck.h"
#include "match/zero_scene.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/client.h"
#include "services/backend/sqlite_service.h"
#include "services/backend/world_client.h"
#include "tests/frontend/zero_start.h"

#include <SDL.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
        painter.fillDirectly(display->frameSurface()); // as the executable's screenshots do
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

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The median, 99th percentile and worst of frame times, with the goals beside them.
void frameCounters(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
    state.counters["goal_p50_ms"] = 4;
    state.counters["frames"] = double(ms.size());
}

// A unit of the board walking towards the camera, a little further each frame: its figure's drawn size
// changes every frame.
void BM_FigureTowardCamera(benchmark::State& state) {
    OffscreenView out;
    eng::WorldOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    eng::World world(o);
    buildBoard(world);
    eng::Object& walker = world.createObject("Walker");
    auto& s =
        walker.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(220, 70, 70), "Walker");
    s.barFraction = 0.5f;
    walker.addComponent<eng::Renderer>().mesh = "Character/Justin";
    world.step();
    const long made = out.art.rasterised();
    int frame = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // From the far end of the board to a unit in front of the camera in 240 frames, then again.
        const float t = float(frame++ % 240) / 240;
        walker.transform().localPosition = {4, 0, 1 + t * 17};
        const auto t0 = Clock::now();
        out.view.draw(world);
        ms.push_back(msSince(t0));
        benchmark::ClobberMemory();
    }
    frameCounters(state, ms);
    state.counters["rasters_per_frame"] = double(out.art.rasterised() - made) / std::max(1, frame);
}
BENCHMARK(BM_FigureTowardCamera)->Name("FigureTowardCamera720x1280")->Unit(benchmark::kMillisecond);

#ifdef TT_BENCH_BATTLE
// Nine units on the board, or with `full` every slot of both decks on the two rows facing each other
// and the rows behind.
void placeUnits(tt::BattleHub& hub, bool full) {
    if (full) {
        for (int x = 0; x < 8; ++x) {
            hub.redTeamSpawnAI(std::to_string(x) + "8", x);
            hub.redTeamSpawnAI(std::to_string(x) + "9", x);
            hub.blueTeamSpawnAI(std::to_string(x) + "6", x);
            hub.blueTeamSpawnAI(std::to_string(x) + "5", x);
        }
        return;
    }
    for (auto [tile, slot] : {std::pair{"28", 0}, {"48", 1}, {"68", 4}, {"39", 6}, {"59", 7}})
        hub.redTeamSpawnAI(tile, slot);
    for (auto [tile, slot] : {std::pair{"47", 0}, {"27", 1}, {"66", 4}, {"35", 2}})
        hub.blueTeamSpawnAI(tile, slot);
}

void battleScene(benchmark::State& state, bool full) {
    OffscreenView out;
    front::WorldView& view = out.view;
    auto dir = std::filesystem::temp_directory_path() / ("tt_front_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        eng::World world(app::worldOptions({}, dir.string()));
        app::startSeededBattle(world);
        world.runUntil(
            [&] {
                return tt::findBattleHub(world) && tt::findBattleHub(world)->state().cycle.word() == "all";
            },
            6);
        tt::BattleHub* hub = tt::findBattleHub(world);
        placeUnits(*hub, full);
        world.runUntil([&] { return hub->state().cycle.word() == "red"; }, 40);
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

// A folder of its own for a World's files, removed afterwards.
struct TempFolder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tt_front_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
    static inline int count = 0;
    TempFolder() { std::filesystem::create_directories(dir); }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// A whole Zero game against the computer, its frames stepped and drawn as the window does.
void BM_ZeroGame(benchmark::State& state) {
    for (auto _ : state) {
        OffscreenView out;
        TempFolder folder;
        eng::WorldOptions o;
        o.seed = 5;
        o.dataDir = folder.dir;
        eng::World w(o);
        zerotest::startZero(w, Vaultmere::Language::English);
        std::vector<double> ms;
        long worstRasters = 0;
        std::size_t artBytes = 0;
        int over = 0;
        for (int f = 0; f < 60 * 120 && w.activeScene() == "Zero"; ++f) {
            const long made = out.art.rasterised();
            const auto t0 = Clock::now();
            w.step(front::kFrameTime);
            out.view.draw(w);
            ms.push_back(msSince(t0));
            // The scene's first frame rasterises everything it shows; the game's frames come after.
            if (f > 0) worstRasters = std::max(worstRasters, out.art.rasterised() - made);
            if (f > 0 && ms.back() > 50) ++over;
            artBytes = std::max(artBytes, out.art.cachedBytes());
        }
        state.counters["first_frame_ms"] = ms.empty() ? 0 : ms.front();
        if (!ms.empty()) ms.erase(ms.begin());
        frameCounters(state, ms);
        state.counters["goal_max_ms"] = 50;
        state.counters["frames_over_50ms"] = over;
        state.counters["rasters_per_frame"] =
            double(out.art.rasterised()) / double(std::max<std::size_t>(1, ms.size()));
        state.counters["worst_frame_rasters"] = double(worstRasters);
        state.counters["art_MB"] = double(artBytes) / (1 << 20);
    }
}
BENCHMARK(BM_ZeroGame)->Name("ZeroGame720x1280")->Unit(benchmark::kMillisecond)->Iterations(1);

// The embedded back end with a signed-in player and the rows the lobby reads.
struct LobbyWorld {
    TempFolder folder;
    std::unique_ptr<backend::SqliteService> store;
    std::unique_ptr<eng::World> world;
    LobbyWorld() {
        backend::SqliteOptions so;
        so.folder = backend::SqliteService::defaultFolder(folder.dir);
        so.seed = 7;
        store = std::make_unique<backend::SqliteService>(so);
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        o.dataDir = folder.dir / "data";
        world = std::make_unique<eng::World>(o);
        eng::World& w = *world;
        backend::Client& c = backend::attach(w, *store);
        c.initialize();
        c.storeTokens(c.customSignUp("bench_player", "bench-password"));
        c.createNickname("Mina");
        Vaultmere::GameSd g;
        g.userName = "Mina";
        g.Tutorial = true;
        g.userPig = 12850;
        g.userT = 340;
        auto row = [&](const char* table) { return c.insertRow(table, {}).json.value("inDate", ""); };
        g.userInfoIndate = row("userInfo");
        g.userTicketIndate = row("userTicket");
        g.toyIndate = row("toy");
        g.toyCastleIndate = row("toyCastle");
        g.userWindowIndate = row("userWindow");
        Vaultmere::Saver::of(w).Save(g, "gameData");
        Vaultmere::setLanguage(w, Vaultmere::Language::English);
        tt::registerLobby(w);
        w.loadScene(tt::kLobbyScene);
        w.runFor(1);
    }
    ~LobbyWorld() { world.reset(); }
};

void BM_LobbyFrame(benchmark::State& state, bool idle) {
    OffscreenView out;
    LobbyWorld lobby;
    eng::World& w = *lobby.world;
    out.view.draw(w);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.step(front::kFrameTime);
        if (idle) {
            out.painter.beginTrace();
            out.view.draw(w);
            benchmark::DoNotOptimize(out.painter.endTrace());
        } else {
            out.view.draw(w);
        }
        ms.push_back(msSince(t0));
    }
    frameCounters(state, ms);
}
BENCHMARK_CAPTURE(BM_LobbyFrame, drawn, false)->Name("LobbyFrame720x1280")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LobbyFrame, idle, true)->Name("LobbyIdleFrame720x1280")->Unit(benchmark::kMillisecond);

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Lobby, battle, lobby, three times: ten seconds of frames in each, drawn; the resident memory at the
// end of each lobby visit and the most seen anywhere.
void BM_SceneSequenceMemory(benchmark::State& state) {
    for (auto _ : state) {
        OffscreenView out;
        LobbyWorld lobby;
        eng::World& w = *lobby.world;
        double most = 0;
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                w.step(front::kFrameTime);
                out.view.draw(w);
                if (i % 60 == 0) most = std::max(most, residentMB());
            }
        };
        frames(600);
        state.counters["lobby0_MB"] = residentMB();
        for (int round = 1; round <= 3; ++round) {
            app::startSeededBattle(w);
            frames(600);
            w.loadScene(tt::kLobbyScene);
            frames(600);
            state.counters["lobby" + std::to_string(round) + "_MB"] = residentMB();
        }
        state.counters["max_MB"] = most;
        state.counters["goal_max_MB"] = 200;
    }
}
BENCHMARK(BM_SceneSequenceMemory)
    ->Name("SceneSequenceMemory720x1280")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// A window needs a display: without one the benchmark says so and skips.
bool skippedWithoutDisplay(benchmark::State& state) {
    if (front::missingDisplay().empty()) return false;
    state.SkipWithError("no display (run under Xvfb)");
    return true;
}

std::string rendererLabel() {
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    return std::string("renderer ") + (driver ? driver : "default");
}

// The lobby in a real window, left alone for ten seconds: the cores the process kept busy.
void BM_IdleLobbyWindow(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    for (auto _ : state) {
        LobbyWorld lobby;
        front::Options o;
        o.after = lobby.world->time() + 10;
        std::ostringstream err;
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        front::runWindow(*lobby.world, o, err);
        const double wall = msSince(t0) / 1000;
        state.counters["cores"] = (cpuSeconds() - cpu0) / wall;
        state.counters["goal_cores"] = 1;
        state.SetLabel(rendererLabel());
    }
}
BENCHMARK(BM_IdleLobbyWindow)->Name("IdleLobbyWindow")->Unit(benchmark::kMillisecond)->Iterations(1);

// A component on an object of its own that stays through scene loads.
template <class C> C& keptThroughLoads(eng::World& w, const char* name) {
    eng::Object& o = w.createObject(name);
    w.keepOnLoad(o);
    return o.addComponent<C>();
}

// Takes a World from the lobby to a battle and back, three times, a few seconds in each, sampling the
// resident memory; kept through the scene loads.
class SceneTour : public eng::Component {
  public:
    static constexpr float kStay = 5;
    std::vector<double> lobby; // resident MB at the end of each lobby visit
    double most = 0;
    void update() override {
        most = std::max(most, residentMB());
        if (world().time() < next_) return;
        next_ = world().time() + kStay;
        if (world().activeScene() == tt::kLobbyScene) {
            lobby.push_back(residentMB());
            if (lobby.size() <= 3) app::startSeededBattle(world());
        } else {
            world().loadScene(tt::kLobbyScene);
        }
    }

  private:
    float next_ = kStay;
};

// The same sequence in a real window, as a player meets it.
void BM_WindowSceneSequenceMemory(benchmark::State& state) {
    if (skippedWithoutDisplay(state)) return;
    for (auto _ : state) {
        LobbyWorld lobby;
        eng::World& w = *lobby.world;
        auto& t = keptThroughLoads<SceneTour>(w, "SceneTour");
        front::Options o;
        o.after = w.time() + 7 * SceneTour::kStay + 1;
        std::ostringstream err;
        front::runWindow(w, o, err);
        for (std::size_t i = 0; i < t.lobby.size(); ++i)
            state.counters["lobby" + std::to_string(i) + "_MB"] = t.lobby[i];
        state.counters["max_MB"] = t.most;
        state.counters["goal_max_MB"] = 200;
        state.SetLabel(rendererLabel());
    }
}
BENCHMARK(BM_WindowSceneSequenceMemory)
    ->Name("WindowSceneSequenceMemory")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Places the battle's units once both sides may place, and samples the resident memory each frame.
class WindowProbe : public eng::Component {
  public:
    double most = 0;
    void update() override {
        most = std::max(most, residentMB());
        tt::BattleHub* hub = tt::findBattleHub(world());
        if (placed_ || !hub || hub->state().cycle.word() != "all") return;
        placeUnits(*hub, false);
        placed_ = true;
    }

  private:
    bool placed_ = false;
};

// A battle whose picture changes every frame: once the units are placed, one of them walks up and down
// its column, a step each frame, while the player moves the pointer over the board (so the window
// draws every frame, as for a player who is about, not at the rate of a screen left alone).
class WalkingProbe : public WindowProbe {
  public:
    void update() override {
        WindowProbe::update();
        tt::BattleHub* hub = tt::findBattleHub(world());
        eng::Object* unit = hub && hub->team(tt::Side::Red) ? hub->team(tt::Side::Red)->child(0) : nullptr;
        if (!unit) return;
        if (!from_) from_ = unit->transform().localPosition;
        // Four tiles forward and back in two seconds.
        const float t = std::fmod(world().time(), 2.f);
        auto p = *from_;
        p.z -= 4 * (t < 1 ? t : 2 - t);
        unit->transform().localPosition = p;
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = 300 + int(t * 50);
        ev.motion.y = 500;
        SDL_PushEvent(&ev);
    }

  private:
    std::optional<eng::Vec3> from_;
};

// The lobby or a battle in a real window for ten seconds (`walking`: the battle above, drawn every
// frame): each frame's work (median and 99th percentile), the same for the frames drawn, the cores kept
// busy and the most resident memory.
void BM_WindowFrames(benchmark::State& state, bool battle, bool walking = false) {
    if (skippedWithoutDisplay(state)) return;
    for (auto _ : state) {
        LobbyWorld lobby;
        eng::World& w = *lobby.world;
        auto& probe = walking ? keptThroughLoads<WalkingProbe>(w, "WindowProbe")
                              : keptThroughLoads<WindowProbe>(w, "WindowProbe");
        if (battle) app::startSeededBattle(w);
        front::Options o;
        o.after = w.time() + 10;
        std::ostringstream err;
        front::FrameStats stats;
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        front::runWindow(w, o, err, &stats);
        const double wall = msSince(t0) / 1000;
        frameCounters(state, stats.workMs);
        // The frames drawn apart (the scene's first, which rasterises everything it shows, left out):
        // their time, and the processor time the process spent on them.
        auto drawnFigures = [&](std::vector<double> ms, const std::string& name) {
            if (ms.size() < 2) return;
            std::sort(ms.begin() + 1, ms.end());
            state.counters[name + "_p50_ms"] = ms[1 + (ms.size() - 1) / 2];
            state.counters[name + "_p99_ms"] = ms[1 + std::min(ms.size() - 2, (ms.size() - 1) * 99 / 100)];
        };
        drawnFigures(stats.drawnMs, "drawn");
        drawnFigures(stats.drawnCpuMs, "drawn_cpu");
        state.counters["drawn"] = double(stats.drawnMs.size());
        state.counters["cores"] = (cpuSeconds() - cpu0) / wall;
        state.counters["goal_cores"] = 1;
        state.counters["max_MB"] = probe.most;
        state.counters["goal_max_MB"] = 200;
        state.SetLabel("renderer " + stats.renderer);
    }
}
BENCHMARK_CAPTURE(BM_WindowFrames, lobby, false)
    ->Name("WindowFramesLobby")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowFrames, battle, true)
    ->Name("WindowFramesBattle")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowFrames, walking, true, true)
    ->Name("WindowFramesWalking")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

} // namespace

BENCHMARK_MAIN();
