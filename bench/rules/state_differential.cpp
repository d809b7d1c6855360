// Logs of seeded relayed matches (the two-client stress harness) replayed both ways: on a World (the
// scene's replay) and on the battle state alone. Prints, per match, whether the two agree on the
// result (winner, cause, both castles' lives) and, where they differ, both results and the state's
// first refusal; then how often they agreed. Exits 0 either way: this measures, it does not judge.
//   state_differential [matches = 20] [first seed = 1] [max turns = 10]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "battle/stat_seed.h"
#include "records/saver.h"
#include "rules/replay_state.h"
#include "tests/battle/support/stress_match.h"
#include "tools/replay/battle_replay.h"

namespace {

std::string sceneCause(const tt::ReplayResult& r) {
    if (!r.ended) return "none";
    return r.cause == "turn limit" ? "turnLimit" : r.cause;
}

// The scene names every castle's fall "castle", whether it was struck down, gave up or drained.
std::string stateCause(const tt::MatchOutcome& o) {
    if (!o.over) return "none";
    return o.cause == "giveUp" || o.cause == "drain" ? "castle" : o.cause;
}

} // namespace

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int maxTurn = argc > 3 ? std::atoi(argv[3]) : 10;

    const auto dir = std::filesystem::temp_directory_path() / "tt_state_differential";
    std::filesystem::create_directories(dir);
    Vaultmere::Saver saver(Vaultmere::SaverFolders{dir, dir, dir}, [](const std::string&) {});
    if (!tt::seedStatRecords(saver, tt::seedChartDir(), tt::SeedMode::Overwrite).ok) {
        std::fprintf(stderr, "state_differential: no seed records\n");
        return 2;
    }
    const tt::StatBook book = tt::statBookOf(saver);

    const tt::testing::StressConfig cfg{"60/60", {60, 0, 1}, {60, 0, 2}, 0};
    int agreed = 0, winners = 0, replayed = 0;
    std::map<std::string, int> reasons;
    for (int i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        const auto m = tt::testing::stressMatch(seed, cfg, maxTurn);
        std::istringstream in(m.log);
        std::string error;
        const auto log = tt::readCallLog(in, error);
        if (!log) {
            std::printf("seed %llu: log unreadable: %s\n", seed, error.c_str());
            continue;
        }
        const tt::ReplayResult scene = tt::replayBattle(*log);
        if (!scene.ok) {
            std::printf("seed %llu: scene replay failed: %s\n", seed, scene.error.c_str());
            continue;
        }
        ++replayed;
        const tt::StateReplay state = tt::replayState(*log, book);
        const std::string sc = sceneCause(scene);
        const std::string st = stateCause(state.outcome);
        const bool sameWinner = (scene.ended ? scene.winner : tt::Side::None) == state.outcome.winner;
        const bool same = sameWinner && sc == st && scene.castleLives[0] == state.tally[0].castleLives &&
                          scene.castleLives[1] == state.tally[1].castleLives;
        agreed += same;
        for (const std::string& why : state.refusals)
            ++reasons[why.substr(why.find(' ', 5) + 1)]; // without "tick N"

        winners += sameWinner;
        std::printf(
            "seed %llu: %s scene %s %s %d %d | state %s %s %d %d | applied %d skipped %d refused %zu%s%s\n",
            seed, same ? "agree" : "DIFFER", sc.c_str(), std::string(tt::sideWord(scene.winner)).c_str(),
            scene.castleLives[0], scene.castleLives[1], st.c_str(),
            std::string(tt::sideWord(state.outcome.winner)).c_str(), state.tally[0].castleLives,
            state.tally[1].castleLives, state.applied, state.skipped, state.refusals.size(),
            state.refusals.empty() ? "" : " first: ",
            state.refusals.empty() ? "" : state.refusals[0].c_str());
    }
    for (const auto& [why, count] : reasons)
        std::printf("refused %d times: %s\n", count, why.c_str());
    std::printf("%d of %d matches agree on the result (winner, cause, castle lives); %d on the winner\n",
                agreed, replayed, winners);
    std::filesystem::remove_all(dir);
    return 0;
}
