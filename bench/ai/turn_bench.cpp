// The computer opponent's whole move phase on a busy board: 20 units a side, blue in rows 2 to 4 and red
// in rows 7 to 9, so most blue units have nothing to strike and are planned. One iteration is one
// planning pass and every move of its plan, step after step (the bodies are put on their stops between
// steps, as if they had arrived; the waits between steps are the frame loop's and not measured).
// Goal: under 2 ms a turn (median, and the 99th percentile reported beside it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "tests/match/ai_stage.h"

namespace {

using tt::testing::AiBattle;
using tt::testing::Slots;

const Slots kRed = {{"Adam", 1, 3},    {"Poco", 1, 3}, {"Baba", 1, 3},   {"Neal", 1, 2},
                    {"Charlie", 1, 3}, {"Zaza", 1, 2}, {"Justin", 1, 2}, {"Murphy", 1, 2}};
const Slots kBlue = {{"Adam", 1, 3}, {"Charlie", 1, 3}, {"Baba", 1, 3},  {"Justin", 1, 3},
                     {"Neal", 1, 3}, {"Murphy", 1, 2},  {"James", 1, 2}, {"Rex", 1, 1}};

void fill(AiBattle& b, const Slots& deck, tt::Side side, int firstRow) {
    int x = 0, z = firstRow;
    for (int slot = 0; slot < static_cast<int>(deck.size()); ++slot)
        for (int n = 0; n < std::get<2>(deck[slot]); ++n) {
            while (b.tile(x, z)->childCount() > 0) {
                if (++x > 8) x = 0, ++z;
            }
            const std::string t = tt::tileName(x, z);
            if (side == tt::Side::Red)
                b.hub().redTeamSpawnAI(t, slot);
            else
                b.hub().blueTeamSpawnAI(t, slot);
        }
}

void BM_ComputerTurn(benchmark::State& state) {
    int moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<AiBattle>(9);
        b->enter(kRed, kBlue);
        tt::BattleHub& hub = b->hub();
        hub.cycle().advanceTo(tt::Phase::Placement);
        fill(*b, kRed, tt::Side::Red, 7);
        fill(*b, kBlue, tt::Side::Blue, 2);
        hub.cycle().advanceTo(tt::Phase::Moves, tt::Side::Blue);
        hub.turn = 2;
        hub.energyCount = tt::BattleHub::kEnergyPerTurn;
        hub.countTerm->timeRunning = true;
        hub.countTerm->timeLeft = 30;
        tt::BattleAiMove& ex = b->executor();
        state.ResumeTiming();

        b->planner().TeamMove();
        for (int guard = 0; guard < 100; ++guard) {
            for (auto& body : ex.toyPot)
                if (auto* u = body ? body->getComponent<tt::toy>() : nullptr; u && u->move)
                    body->transform().setPosition(u->move->transform().position());
            if (!ex.moveStep()) break;
            ++moves;
        }

        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["moves"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
}
// One turn a repetition, so the spread of single turns shows: the median and the 99th percentile.
template <int Percent> double percentile(const std::vector<double>& v) {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, s.size() * Percent / 100)];
}
BENCHMARK(BM_ComputerTurn)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p50", percentile<50>)
    ->ComputeStatistics("p99", percentile<99>)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
