// Full matches replayed headless from their logs, as the replay command and the server's referee play
// them: per log, the log's reading, the battle state's replay (rules/replay_state.h) and the scene's
// (settlement/battle_replay.h, what the referee settles a match with), each the median of a few rounds
// on this one thread, with matches per second beside. The goals: a 30-turn match replayed on the state
// in at most 20 ms; 100 matches settled a second on one core. The stat book's set-up, once per process,
// is timed apart.
//   replay_bench [--rounds N] [LOG...]        (default: every log in logs/ beside this source)
// The logs in logs/ are real full-length matches (abilities firing, castle shots, give-ups), recorded
// by replay_record from the two-client stress harness.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/stat_seed.h"
#include "records/saver.h"
#include "rules/replay_state.h"
#include "settlement/battle_replay.h"

namespace {

constexpr double kStateGoalMs = 20;          // a 30-turn match on the state
constexpr double kSettleGoalPerSecond = 100; // matches the referee settles a second on one core

double msOf(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Keeps a value the optimiser would otherwise drop with the work that made it.
void benchmarkKeep(long v) {
    asm volatile("" : : "r"(v) : "memory");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            paths.emplace_back(argv[i]);
    }
    if (paths.empty())
        for (const auto& e : std::filesystem::directory_iterator(TT_REPLAY_LOGS))
            if (e.path().extension() == ".log") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        std::fprintf(stderr, "replay_bench: no logs\n");
        return 2;
    }

    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("machine load %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    const auto dir =
        std::filesystem::temp_directory_path() / ("tt_replay_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tt::StatBook book;
    const double setUpMs = msOf([&] {
        Vaultmere::Saver saver(Vaultmere::SaverFolders{dir, dir, dir}, [](const std::string&) {});
        if (tt::seedStatRecords(saver, tt::seedChartDir(), tt::SeedMode::Overwrite).ok)
            book = tt::statBookOf(saver);
    });
    std::filesystem::remove_all(dir);
    std::printf("the stat book's set-up, once per process: %.2f ms\n", setUpMs);

    std::vector<double> readAll, setUpAll, stateAll, hashedAll, sceneAll;
    for (const auto& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        std::vector<double> read, setUp, state, hashed, scene;
        std::optional<tt::CallLog> log;
        tt::StateReplay onState;
        tt::ReplayResult onScene;
        for (int r = 0; r < rounds; ++r) {
            read.push_back(msOf([&] {
                std::istringstream s(body);
                std::string error;
                log = tt::readCallLog(s, error);
            }));
            if (!log) break;
            // What the state's replay does before its first step: the rest is the state's own stepping.
            setUp.push_back(msOf([&] {
                tt::BattleState fresh(tt::setupOf(*log, book));
                benchmarkKeep(fresh.tick);
            }));
            state.push_back(msOf([&] { onState = tt::replayState(*log, book, false); }));
            hashed.push_back(msOf([&] { onState = tt::replayState(*log, book, true); }));
            scene.push_back(msOf([&] { onScene = tt::replayBattle(*log, {}, /*tickHashes=*/false); }));
        }
        if (!log) {
            std::printf("%s: not a log\n", path.filename().c_str());
            continue;
        }
        readAll.push_back(median(read));
        setUpAll.push_back(median(setUp));
        stateAll.push_back(median(state));
        hashedAll.push_back(median(hashed));
        sceneAll.push_back(median(scene));
        std::printf("%-20s %3d turns %6ld ticks %4zu calls | read %6.3f ms | state %7.2f ms, hashing every "
                    "tick %7.2f ms | scene %8.2f ms%s\n",
                    path.filename().c_str(), onState.final.turn, onState.final.tick, log->calls.size(),
                    readAll.back(), stateAll.back(), hashedAll.back(), sceneAll.back(),
                    onScene.ok ? "" : " (scene refused)");
        std::fflush(stdout);
    }
    const double readMs = median(readAll), setUpStateMs = median(setUpAll), stateMs = median(stateAll),
                 hashedMs = median(hashedAll), sceneMs = median(sceneAll);
    std::printf("median of %zu matches, %d rounds each:\n", stateAll.size(), rounds);
    std::printf("  reading the log        %8.3f ms\n", readMs);
    std::printf("  replay on the state    %8.2f ms  %8.1f matches/s  goal <= %.0f ms\n", stateMs,
                stateMs > 0 ? 1000 / stateMs : 0.0, kStateGoalMs);
    std::printf("    of which the state's set-up %.3f ms: the state's own stepping is %.0f%%\n", setUpStateMs,
                stateMs > 0 ? 100 * (stateMs - setUpStateMs) / stateMs : 0.0);
    std::printf("  the same, hashing every tick %8.2f ms\n", hashedMs);
    std::printf(
        "  replay on the scene    %8.2f ms  %8.1f matches/s  goal >= %.0f matches/s (the referee's)\n",
        sceneMs, sceneMs > 0 ? 1000 / sceneMs : 0.0, kSettleGoalPerSecond);
    return 0;
}
