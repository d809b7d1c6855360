// Writing to a full World log (10,000 entries kept): the ring replaces the oldest entry in place, so a
// write costs the same whatever the capacity. Goal: under 1 µs per entry at 10,000 and at 100,000.
#include <benchmark/benchmark.h>

#include "engine/log.h"

static void BM_WriteToFullLog(benchmark::State& state) {
    eng::Log log;
    log.capacity = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < log.capacity; ++i)
        log.info("warming up");
    for (auto _ : state)
        log.info("a line of the log");
    benchmark::DoNotOptimize(log.entries().size());
}
BENCHMARK(BM_WriteToFullLog)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
