// The game's loop: World::advance runs whole ticks of kTick whatever the frame lengths, one fixed step
// a tick, and the tick gate holds ticks without losing the input fed meanwhile.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/world.h"

namespace eng {
namespace {

// Counts its hooks and sums the frame times it saw.
class TickProbe : public Component {
  public:
    int updates = 0, fixedSteps = 0, presses = 0;
    double summed = 0;
    void update() override {
        ++updates;
        summed += world().deltaTime();
        if (world().input().pointerDown()) ++presses;
    }
    void fixedStep() override { ++fixedSteps; }
};

TickProbe& probeIn(World& w) {
    return w.createObject("probe").addComponent<TickProbe>();
}

TEST(TickLoop, FrameLengthsDecideOnlyHowManyTicksRunPerFrame) {
    struct Case {
        const char* name;
        double fps, jitter;
    };
    const Case cases[] = {{"steady 60", 60, 0},
                          {"steady 45", 45, 0},
                          {"30 jittered", 30, 0.3},
                          {"60 jittered", 60, 0.4},
                          {"144", 144, 0}};
    for (const Case& c : cases) {
        World w;
        TickProbe& p = probeIn(w);
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> d(-1, 1);
        double wall = 0;
        int ticks = 0;
        while (wall < 3.0) {
            const double frame = (1 + c.jitter * d(rng)) / c.fps;
            wall += frame;
            const int ran = w.advance(frame);
            EXPECT_LE(ran, World::kMaxTicksPerFrame) << c.name;
            ticks += ran;
        }
        // Every tick is one update and one fixed step of exactly kTick; the count follows the wall clock.
        EXPECT_NEAR(ticks, 180, 2) << c.name;
        EXPECT_EQ(p.updates, ticks) << c.name;
        EXPECT_EQ(p.fixedSteps, ticks) << c.name;
        EXPECT_NEAR(p.summed, double(World::kTick) * ticks, 1e-9) << c.name;
    }
}

TEST(TickLoop, AHitchLosesTimeInsteadOfBurstingTicks) {
    World w;
    EXPECT_EQ(w.advance(2.0), World::kMaxTicksPerFrame);
    EXPECT_EQ(w.advance(1.0 / 120), 0); // the hitch's rest was dropped, not banked
    EXPECT_EQ(w.advance(1.0 / 120), 1);
}

TEST(TickLoop, AClosedGateHoldsTicksKeepsFramesCountingAndKeepsTheInput) {
    World w;
    TickProbe& p = probeIn(w);
    bool open = false;
    int asked = 0;
    int owner = 0;
    w.setTickGate(&owner, [&] {
        ++asked;
        return open;
    });
    w.input().pressPointer({10, 10});
    const long frames = w.frameCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.advance(1.0 / 60), 0);
    EXPECT_EQ(p.updates, 0);
    EXPECT_EQ(w.frameCount(), frames + 5);
    EXPECT_EQ(w.heldFrames(), 5);
    EXPECT_EQ(asked, 5);
    open = true;
    EXPECT_GE(w.advance(1.0 / 60), 1);
    EXPECT_EQ(p.presses, 1); // the press fed while held arrives with the first tick that runs

    // Another owner's clear leaves the gate; its own clear lifts it.
    open = false;
    int other = 0;
    w.clearTickGate(&other);
    EXPECT_EQ(w.advance(1.0 / 30), 0);
    w.clearTickGate(&owner);
    EXPECT_GE(w.advance(1.0 / 60), 1);
}

TEST(TickLoop, TheTickStartHookRunsBeforeTheTicksComponents) {
    World w;
    TickProbe& p = probeIn(w);
    std::vector<int> seen;
    int owner = 0;
    w.setTickStart(&owner, [&] { seen.push_back(p.updates); });
    for (int i = 0; i < 3; ++i)
        w.advance(World::kTick);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    w.clearTickStart(&owner);
    w.advance(World::kTick);
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace eng
