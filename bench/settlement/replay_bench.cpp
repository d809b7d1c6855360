// Full matches replayed headless from their logs, as the replay command and the server's referee play
// them: per log, the log's reading, the battle state's replay (rules/replay_state.h) and the scene's
// (settlement/battle_replay.h, kept as the check of the state's), and the referee's settlement of the
// match's room record to a verdict (what the back end does with it, less the database), each the median
// of a few rounds on this one thread, with matches per second beside; and whether the state's replay
// ends as the scene's (winner, castle lives, both tallies). The goals: a 30-turn match replayed on the
// state in at most 20 ms; 100 matches settled a second on one core. The stat book's set-up, once per process,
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
#include "settlement/replay_referee.h"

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

// The room's record of a logged relayed match, as the relay hands it to the back end: the deck
// exchange, then every battle call stamped with its tick, each side's last heartbeat covering every
// tick; and the two players' rows that back both decks.
struct Settled {
    rooms::RoomRecord record;
    std::array<backend::PlayerHoldings, 2> seats;
};
Settled recordOf(const tt::CallLog& log) {
    Settled out;
    out.record.seats = {{1, "red"}, {2, "blue"}};
    const char* deck[2] = {"GetFirstSlot", "GetSecondSlot"};
    for (int s = 0; s < 2; ++s) {
        rooms::RecordedCall c{s + 1, "Launcher", deck[s], {0, std::string("nick")}};
        backend::PlayerHoldings& h = out.seats[static_cast<std::size_t>(s)];
        h.gamerId = s == 0 ? "red" : "blue";
        for (const auto& slot : log.slots[s]) {
            c.args.emplace_back(slot.toy);
            h.toyLevels[slot.toy] = slot.level;
        }
        for (const auto& slot : log.slots[s])
            c.args.emplace_back(slot.count);
        for (const auto& slot : log.slots[s])
            c.args.emplace_back(slot.level);
        c.args.emplace_back(log.race[s]);
        c.args.emplace_back(std::to_string(log.castleLevel[s]));
        h.castleLevels[log.race[s]] = log.castleLevel[s];
        out.record.calls.push_back(std::move(c));
    }
    for (const tt::LoggedCall& c : log.calls) {
        rooms::RecordedCall r{
            c.side == tt::Side::Blue ? 2 : 1, "BattleHub", c.name, {static_cast<int>(c.tick)}};
        r.args.insert(r.args.end(), c.args.begin(), c.args.end());
        out.record.calls.push_back(std::move(r));
    }
    for (int p : {1, 2})
        out.record.calls.push_back({p, "BattleHub", "Heartbeat", {0x7fffffff}});
    return out;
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

    std::vector<double> readAll, setUpAll, stateAll, hashedAll, sceneAll, settleAll;
    std::string failure;
    if (!tt::seededStatBook(&failure)) {
        std::fprintf(stderr, "replay_bench: %s\n", failure.c_str());
        return 2;
    }
    for (const auto& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        std::vector<double> read, setUp, state, hashed, scene, settle;
        std::string refusal;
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
            // What the back end does with a match's record, less the database: the referee's verdict.
            const Settled settled = recordOf(*log);
            const auto referee = tt::replayReferee({log->placeTime, log->countTime, log->maxTurn});
            settle.push_back(
                msOf([&] { refusal = referee->judgeRelayed(settled.record, settled.seats).refusal; }));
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
        // A stress deck may field one toy at two levels, which no player's rows hold: such a record is
        // refused before its replay, so it has no settlement time.
        if (refusal.empty()) settleAll.push_back(median(settle));
        // The state's replay against the scene's: what the server settles against what the clients'
        // battle shows.
        const auto side = [](tt::Side w) {
            return w == tt::Side::None ? "none" : w == tt::Side::Red ? "red" : "blue";
        };
        const bool agree = onScene.ended == onState.outcome.over &&
                           onScene.winner == onState.outcome.winner &&
                           onScene.castleLives[0] == onState.tally[0].castleLives &&
                           onScene.castleLives[1] == onState.tally[1].castleLives &&
                           onScene.tally[0] == onState.tally[0] && onScene.tally[1] == onState.tally[1];
        if (!agree)
            for (int i = 0; i < 2; ++i)
                std::printf("  %s tally: state %d/%d castle %d/%d, scene %d/%d castle %d/%d\n",
                            i ? "blue" : "red", onState.tally[i].endUnits, onState.tally[i].initialUnits,
                            onState.tally[i].castleLives, onState.tally[i].castleFirstLives,
                            onScene.tally[i].endUnits, onScene.tally[i].initialUnits,
                            onScene.tally[i].castleLives, onScene.tally[i].castleFirstLives);
        std::printf("%-20s settled in %.2f ms%s%s | state and scene %s (winner %s / %s)\n",
                    path.filename().c_str(), settleAll.back(),
                    refusal.empty() ? "" : ", refused: ", refusal.c_str(), agree ? "agree" : "DIFFER",
                    side(onState.outcome.winner), side(onScene.winner));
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
    const double settleMs = median(settleAll);
    std::printf("  replay on the scene    %8.2f ms  %8.1f matches/s\n", sceneMs,
                sceneMs > 0 ? 1000 / sceneMs : 0.0);
    std::printf("  settled by the referee %8.2f ms  %8.1f matches/s  goal >= %.0f matches/s on one core"
                " (%zu records the rows back)\n",
                settleMs, settleMs > 0 ? 1000 / settleMs : 0.0, kSettleGoalPerSecond, settleAll.size());
    return 0;
}
