// Step routines.
#include <gtest/gtest.h>

#include "probe.h"

using namespace eng;

namespace {
// Writes a trace of each stretch of a routine, so tests can tell from out exactly how far it ran.
struct Walker : Component {
    std::vector<std::string> out;
    // Holding the Routine here keeps the suspended body and its locals available after a stop, so
    // it can be started again.
    Routine kept;
    bool stopInside = false;

    // Never ends by itself. Each resume writes the "after" entry of the old pass and then the
    // first entry of the next, so out grows by two per resume: 1, 3, 5.
    Routine loop(std::string tag, float wait) {
        for (int i = 0;; ++i) {
            out.push_back(tag + std::to_string(i));
            // Stopping does not unwind the body; control returns here and runs on to the co_await
            // below.
            if (stopInside) stopAllRoutines();
            if (wait > 0)
                co_await eng::wait(wait);
            else
                co_await nextFrame();
            out.push_back(tag + "after" + std::to_string(i));
        }
    }
    Routine finite() {
        out.push_back("f0");
        co_await nextFrame();
        out.push_back("f1");
    }
};
} // namespace

TEST(Routines, FirstStepRunsInsideStart) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    // The body runs up to its first co_await before startRoutine returns, so "a0" is present
    // without a step.
    auto h = c.startRoutine(c.loop("a", 0));
    EXPECT_TRUE(h);
    EXPECT_EQ(c.out, std::vector<std::string>{"a0"});
    w.step();
    EXPECT_EQ(c.out, (std::vector<std::string>{"a0", "aafter0", "a1"}));
}

TEST(Routines, WaitResumesWhenTimeIsReached) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    c.startRoutine(c.loop("a", 0.5f));
    // Four steps of 0.1 reach 0.4, short of the 0.5 wait; the fifth step reaches it and adds two
    // entries.
    w.runFor(0.4f, 0.1f);
    EXPECT_EQ(c.out.size(), 1u);
    w.step(0.1f);
    EXPECT_EQ(c.out.size(), 3u);
}

TEST(Routines, StopByHandleAndStopAll) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    auto ha = c.startRoutine(c.loop("a", 0));
    c.startRoutine(c.loop("b", 0));
    // Only the routine behind this handle ends; b, on the same component, goes on.
    c.stopRoutine(ha);
    w.step();
    EXPECT_EQ(c.out, (std::vector<std::string>{"a0", "b0", "bafter0", "b1"}));
    c.stopAllRoutines();
    w.step();
    EXPECT_EQ(c.out.size(), 4u);
    EXPECT_EQ(w.runningRoutineCount(), 0);
}

TEST(Routines, StopAllFromInsideTakesEffectAtTheNextWait) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    c.stopInside = true;
    c.startRoutine(c.loop("a", 0));
    // The step that called stop finished (it reached its wait) and nothing resumes it.
    EXPECT_EQ(c.out, std::vector<std::string>{"a0"});
    w.runFrames(3);
    EXPECT_EQ(c.out, std::vector<std::string>{"a0"});
}

TEST(Routines, DeactivationStopsButDisableDoesNot) {
    World w;
    Object& o = w.createObject("A");
    auto& c = o.addComponent<Walker>();
    c.startRoutine(c.loop("a", 0));
    // Disabling the component leaves its routine running, so the next step still takes out from 1
    // entry to 3.
    c.setEnabled(false);
    w.step();
    EXPECT_EQ(c.out.size(), 3u);
    // Deactivating the object ends the routine for good: activating it again does not resume it,
    // and out stays at 3.
    o.setActive(false);
    o.setActive(true);
    w.runFrames(3);
    EXPECT_EQ(c.out.size(), 3u);
}

TEST(Routines, KeptRoutineRestartsAndContinuesItsLoop) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    c.kept = c.loop("a", 0);
    c.startRoutine(c.kept);
    w.step(); // a0 aafter0 a1
    c.stopRoutine(c.kept);
    w.step();
    EXPECT_EQ(c.out.size(), 3u);
    // The loop counter survived the stop, so this call writes "aafter1" and "a2" at once instead
    // of beginning again at "a0".
    c.startRoutine(c.kept); // continues after its last wait
    EXPECT_EQ(c.out.back(), "a2");
    EXPECT_EQ(c.out[3], "aafter1");
}

TEST(Routines, StartingARunningRoutineDoesNotRunItTwice) {
    World w;
    auto& c = w.createObject("A").addComponent<Walker>();
    c.kept = c.loop("a", 0);
    auto h1 = c.startRoutine(c.kept);
    // The second start returns the existing handle and does not advance the body, so "a0" appears
    // once.
    auto h2 = c.startRoutine(c.kept);
    EXPECT_EQ(h1, h2);
    w.step();
    EXPECT_EQ(c.out, (std::vector<std::string>{"a0", "aafter0", "a1"}));
}

TEST(Routines, DieWithTheirComponentAndFinishCleanly) {
    World w;
    Object& o = w.createObject("A");
    auto& c = o.addComponent<Walker>();
    // Writes "f0" here and "f1" in the next step, then runs off its end and leaves the running
    // count.
    c.startRoutine(c.finite());
    c.startRoutine(c.loop("a", 0.01f));
    w.step();
    EXPECT_EQ(w.runningRoutineCount(), 1); // finite() ended
    w.destroy(o);
    w.step();
    EXPECT_EQ(w.runningRoutineCount(), 0);
    // Further frames would expose any attempt to resume a routine whose component is gone.
    w.runFrames(2);
}

TEST(Routines, WaitForAnotherRoutine) {
    struct Chain : Component {
        std::vector<std::string> out;
        Routine inner() {
            out.push_back("inner0");
            co_await nextFrame();
            out.push_back("inner1");
        }
        Routine outer() {
            out.push_back("outer0");
            // The inner routine takes its first step inside this expression, before the outer one
            // suspends, which is why "inner0" follows "outer0" without a step.
            co_await waitRoutine(startRoutine(inner()));
            out.push_back("outer1");
        }
    };
    World w;
    auto& c = w.createObject("A").addComponent<Chain>();
    c.startRoutine(c.outer());
    EXPECT_EQ(c.out, (std::vector<std::string>{"outer0", "inner0"}));
    w.step(); // inner finishes; outer sees it at the next frame
    EXPECT_EQ(c.out.back(), "inner1");
    w.step();
    EXPECT_EQ(c.out.back(), "outer1");
    EXPECT_EQ(w.runningRoutineCount(), 0);
}
