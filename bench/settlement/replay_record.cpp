// Plays seeded stress matches of 30 turns (two clients of the game on lockstep clocks, see
// tests/battle/support/stress_match.h) and keeps the logs of those that end and replay alike, for
// replay_bench:   replay_record MATCHES FIRST_SEED DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/battle/support/stress_match.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: replay_record MATCHES FIRST_SEED DIR\n");
        return 2;
    }
    constexpr int kTurns = 30;
    const int matches = std::atoi(argv[1]);
    const unsigned long long first = std::strtoull(argv[2], nullptr, 10);
    const std::filesystem::path dir = argv[3];
    std::filesystem::create_directories(dir);
    const tt::testing::StressConfig lockstep{"60/60", {60, 0, 1}, {60, 0, 2}, 0};
    for (int i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        const auto m = tt::testing::stressMatch(seed, lockstep, kTurns);
        if (!m.ended || !m.replayAgrees) {
            std::printf("seed %llu: left out (%s)\n", seed, m.detail.c_str());
            continue;
        }
        const auto path = dir / ("match_" + std::to_string(seed) + ".log");
        std::ofstream(path) << m.log;
        std::printf("seed %llu: %d turns, %s -> %s\n", seed, m.turns, m.endKind.c_str(), path.c_str());
        std::fflush(stdout);
    }
    return 0;
}
