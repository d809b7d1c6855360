// The long run of the relayed stress matches: 2,000 seeded matches over the configurations below
// (equal, unequal and jittered frame rates; hub delays of 0 to 10 frames), each checked as the CI test
// checks its few: the battle state of both clients at every tick, the end digests, the replay of the
// call log. Prints one line per failed match and, after every `every` matches, the totals so far (a
// run stopped early still gives its figures); exits 1 on any failure.
//   relayed_stress [matches = 2000] [first seed = 1] [max turns = 30] [every = 10]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/battle/support/stress_match.h"

using tt::testing::StressConfig;
using tt::testing::StressResult;

namespace {
const StressConfig kConfigs[] = {
    {"60/60", {60, 0, 1}, {60, 0, 2}, 0},
    {"60j40/60j40", {60, 0.4f, 3}, {60, 0.4f, 4}, 0},
    {"60/45", {60, 0, 5}, {45, 0, 6}, 0},
    {"30j30/60j30", {30, 0.3f, 7}, {60, 0.3f, 8}, 0},
};
const int kDelays[] = {0, 2, 6, 10};

// What went wrong first in a failed match, as one word for the totals.
const char* failureKind(const StressResult& r) {
    if (r.desynced) return "desync";
    if (!r.ended) return "not-ended";
    if (r.stalls > 0) return "stall";
    if (r.detail.find("after it ran") != std::string::npos) return "late-call";
    if (r.detail.find("never settled") != std::string::npos) return "hold-bound";
    if (r.disputed) return "dispute";
    if (!r.replayAgrees) return "replay";
    return "error";
}

struct Totals {
    int matches = 0, failed = 0, desynced = 0, stalls = 0, disputed = 0, replaysAgreeing = 0;
    long ticks = 0;
    double longestHold = 0;
    std::map<std::string, int> ends, failures;
    void print(double seconds) const {
        std::printf("totals: %d matches in %.0f s, %d failed", matches, seconds, failed);
        for (const auto& [kind, n] : failures)
            std::printf(" %s=%d", kind.c_str(), n);
        std::printf("; %ld ticks compared, %d with hash differences, %d stalls (longest hold %.2f s), "
                    "%d disputed, %d/%d replays matching; ends:",
                    ticks, desynced, stalls, longestHold, disputed, replaysAgreeing, matches);
        for (const auto& [how, n] : ends)
            std::printf(" %s=%d", how.c_str(), n);
        std::printf("\n");
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 2000;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int maxTurn = argc > 3 ? std::atoi(argv[3]) : 30;
    const int every = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    Totals t;
    const auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        // By the seed, so a run split over a few processes (by first seed) covers what one run would.
        StressConfig cfg = kConfigs[(seed - 1) % 4];
        cfg.delay = kDelays[((seed - 1) / 4) % 4];
        const StressResult r = tt::testing::stressMatch(seed, cfg, maxTurn);
        const bool bad =
            !r.ended || r.desynced || r.disputed || r.errors > 0 || r.stalls > 0 || !r.replayAgrees;
        ++t.matches;
        t.desynced += r.desynced;
        t.disputed += r.disputed;
        t.stalls += r.stalls;
        t.replaysAgreeing += r.replayAgrees;
        t.ticks += r.ticksCompared;
        t.longestHold = std::max(t.longestHold, r.longestHold);
        ++t.ends[r.ended ? r.endKind : "none"];
        if (bad) {
            ++t.failed;
            ++t.failures[failureKind(r)];
            std::printf("FAIL seed %llu %s delay %d turns %d: %s\n", seed, cfg.name, cfg.delay, r.turns,
                        r.detail.substr(0, 4000).c_str());
        }
        if ((i + 1) % every == 0 || i + 1 == matches) t.print(elapsed());
    }
    return t.failed ? 1 : 0;
}
