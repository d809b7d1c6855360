// The long run of the relayed stress matches: 2,000 seeded matches over the configurations below
// (equal, unequal and jittered frame rates; hub delays of 0 to 10 frames), each checked as the CI test
// checks its few: the battle state of both clients at every tick, the end digests, the replay of the
// call log. Prints one line per failed match and the figures; exits 1 on any failure.
//   relayed_stress [matches = 2000] [first seed = 1] [max turns = 30]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/battle/support/stress_match.h"

using tt::testing::StressConfig;

namespace {
const StressConfig kConfigs[] = {
    {"60/60", {60, 0, 1}, {60, 0, 2}, 0},
    {"60j40/60j40", {60, 0.4f, 3}, {60, 0.4f, 4}, 0},
    {"60/45", {60, 0, 5}, {45, 0, 6}, 0},
    {"30j30/60j30", {30, 0.3f, 7}, {60, 0.3f, 8}, 0},
};
const int kDelays[] = {0, 2, 6, 10};
} // namespace

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 2000;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int maxTurn = argc > 3 ? std::atoi(argv[3]) : 30;
    int failed = 0, unended = 0, desynced = 0, disputed = 0, errors = 0, stalls = 0, replays = 0;
    long ticks = 0;
    double longestHold = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < matches; ++i) {
        StressConfig cfg = kConfigs[i % 4];
        cfg.delay = kDelays[(i / 4) % 4];
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        const auto r = tt::testing::stressMatch(seed, cfg, maxTurn);
        const bool bad =
            !r.ended || r.desynced || r.disputed || r.errors > 0 || r.stalls > 0 || !r.replayAgrees;
        unended += !r.ended;
        desynced += r.desynced;
        disputed += r.disputed;
        errors += r.errors > 0;
        stalls += r.stalls;
        replays += !r.replayAgrees;
        ticks += r.ticksCompared;
        longestHold = std::max(longestHold, r.longestHold);
        if (bad) {
            ++failed;
            std::printf("FAIL seed %llu %s delay %d turns %d: %s\n", seed, cfg.name, cfg.delay, r.turns,
                        r.detail.substr(0, 4000).c_str());
        }
        if ((i + 1) % 50 == 0) std::printf("%d matches, %d failed\n", i + 1, failed), std::fflush(stdout);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d matches in %.0f s: %ld ticks compared, %d desynced, %d stalls (longest hold %.2f s), "
                "%d not ended, %d disputed, %d with errors, %d replays differing\n",
                matches, s, ticks, desynced, stalls, longestHold, unended, disputed, errors, replays);
    return failed ? 1 : 0;
}
