// One frame of a busy World: 2,000 objects with 4 components each, 200 pending delayed calls (repeating,
// so some fire and are rescheduled every frame) and 100 running routines. Goal: well under 0.2 ms per
// frame, and no heap allocation per frame once the scheduler is warm ("allocs/frame" counter).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/world.h"

// Counting allocations needs a process-wide hook; it lives only in this benchmark binary.
static std::atomic<long> gAllocations{0};

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

struct Spin : eng::Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

struct Caller : eng::Component {
    int fired = 0;
    void fire() { ++fired; }
    TT_OPS(Caller, eng::Component, TT_OP(fire))
};

struct Walker : eng::Component {
    int steps = 0;
    eng::Routine walk(float wait) {
        for (;;) {
            ++steps;
            if (wait > 0)
                co_await eng::wait(wait);
            else
                co_await eng::nextFrame();
        }
    }
};

struct Scene {
    eng::World world;
    Scene() {
        int callers = 0, walkers = 0;
        for (int r = 0; r < 200; ++r) {
            eng::Object& root = world.createObject("root" + std::to_string(r));
            for (int c = 0; c < 10; ++c) {
                eng::Object& o = c == 0 ? root : world.createObject("obj" + std::to_string(c), &root);
                o.addComponent<Spin>();
                o.addComponent<Spin>();
                auto& caller = o.addComponent<Caller>();
                auto& walker = o.addComponent<Walker>();
                if (callers < 200 && (r * 10 + c) % 10 == 0) {
                    // Intervals from 0.1 to 2 s: a few fire each frame.
                    caller.callRepeating("fire", 0.05f * (callers % 20), 0.1f + 0.1f * (callers % 20));
                    ++callers;
                }
                if (walkers < 100 && (r * 10 + c) % 20 == 5) {
                    walker.startRoutine(walker.walk(walkers % 2 ? 0.f : 0.05f * (walkers % 7)));
                    ++walkers;
                }
            }
        }
        // Warm up: every queue reaches its steady size.
        world.runFor(3);
    }
};

void BM_Frame(benchmark::State& state) {
    Scene s;
    long allocs = 0, frames = 0;
    for (auto _ : state) {
        long before = gAllocations.load(std::memory_order_relaxed);
        s.world.step(1.f / 60);
        allocs += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["objects"] = s.world.objectCount();
    state.counters["calls"] = s.world.pendingCallCount();
    state.counters["routines"] = s.world.runningRoutineCount();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
