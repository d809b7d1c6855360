// The computer opponent's whole move phase on copies of the battle state, on a busy board: 20 units a
// side, blue in rows 2 to 4 and red in rows 7 to 9, so most blue units have nothing to strike and are
// planned. One iteration is one call of computerCalls: the planning pass and every move of the plan,
// played on a copy of the state through the pauses between them. The planning pass alone is measured
// beside it.
// Goal: one computer turn under 2 ms (p50 and p99 printed with the goal). The figures are the thread's
// own CPU time: on a machine shared with builds, wall time measures the neighbours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "rules/computer/computer_player.h"
#include "rules/state_text.h"

namespace {

constexpr double kGoalMs = 2;

const char* const kRed[] = {"Adam", "Poco", "Baba", "Neal", "Charlie", "Zaza", "Justin", "Murphy"};
const char* const kBlue[] = {"Adam", "Charlie", "Baba", "Justin", "Neal", "Murphy", "James", "Rex"};

std::string fill(const char* side, const char* const (&toys)[8], int firstRow) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        const tt::Cell at{i % 9, firstRow + i / 9};
        text += std::string(side) + " " + toys[i % 8] + " " + tt::cellText(at) + " lives=300 mve=3; ";
    }
    return text;
}

tt::BattleState busyBoard() {
    return tt::stateFromText(fill("red", kRed, 7) + fill("blue", kBlue, 2) + "turn blue; energy 24");
}

void percentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["goal_ms"] = kGoalMs;
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F> void timed(benchmark::State& state, F&& run) {
    const tt::BattleState board = busyBoard();
    std::vector<double> ms;
    for (auto _ : state) {
        const double t0 = threadMs();
        benchmark::DoNotOptimize(run(board));
        ms.push_back(threadMs() - t0);
    }
    percentiles(state, std::move(ms));
}

void BM_ComputerTurnOnState(benchmark::State& state) {
    std::size_t calls = 0;
    timed(state, [&](const tt::BattleState& s) {
        auto out = tt::computerCalls(s);
        calls = out.size();
        return out;
    });
    state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_ComputerTurnOnState)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_ComputerPlanOnState(benchmark::State& state) {
    timed(state, [](const tt::BattleState& s) { return tt::planComputerMoves(s); });
}
BENCHMARK(BM_ComputerPlanOnState)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
