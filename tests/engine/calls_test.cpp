// Named operations and delayed calls.
#include <gtest/gtest.h>

#include <functional>

#include "engine/animator.h"
#include "engine/ui.h"
#include "probe.h"

using namespace eng;
using probe::Journal;
using probe::Recorder;

TEST(Send, ReachesEveryComponentWithTheOpInOrder) {
    Journal j;
    World w;
    Object& o = w.createObject("A");
    o.addComponent<Recorder>(&j, "first");
    o.addComponent<probe::Mute>();
    o.addComponent<Recorder>(&j, "second");
    // Adding the Recorders already wrote their hook lines, so the journal is emptied to leave just
    // what send causes.
    j.clear();
    EXPECT_EQ(o.send("ping"), 2);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"first.ping", "second.ping"}));
    EXPECT_EQ(w.log().count(LogKind::Error), 0);
}

// A call by name that reaches nothing is a dead hand-off (a misspelt name, the wrong object): each way of
// calling by name logs it, naming the operation. A contact notice nobody takes is no fault.
TEST(Send, ACallThatFindsNoReceiverIsAnError) {
    Journal j;
    World w;
    Object& root = w.createObject("R");
    Object& leaf = w.createObject("L", &root);
    leaf.addComponent<Recorder>(&j);
    auto controller = std::make_shared<AnimatorController>();
    // The event is due at 0.1 s and the three 0.1 s frames below run past the clip's end. Wave
    // must not loop: a second pass would reach the event again at 0.3 s and log a second error.
    controller->addState("Wave", 0.2f);
    controller->addEvent("Wave", 0.1f, "wavve");
    Event clicked;
    clicked.add(root.ref(), "pressd");
    struct Case {
        const char* how;
        // The calls are kept as lambdas so that each one runs after the log is cleared for its own
        // row. The animation row even adds its Animator inside the lambda, so its error can't land
        // in another row's count.
        std::function<void()> call;
        const char* op;
    } cases[] = {
        {"send", [&] { leaf.send("pingg"); }, "pingg"},
        {"send upwards", [&] { leaf.sendUpwards("nobodyHasThis"); }, "nobodyHasThis"},
        {"broadcast", [&] { root.broadcast("nobodyHasThis"); }, "nobodyHasThis"},
        {"a bound UI call", [&] { clicked.invoke(); }, "pressd"},
        {"an animation event",
         [&] {
             leaf.addComponent<Animator>(controller);
             w.runFrames(3, 0.1f);
         },
         "wavve"},
    };
    for (const Case& c : cases) {
        w.log().clear();
        c.call();
        // Two counts are needed: the first shows that exactly one error was logged, the second
        // that this error carries the operation's name.
        EXPECT_EQ(w.log().count(LogKind::Error), 1) << c.how;
        EXPECT_EQ(w.log().count(LogKind::Error, c.op), 1) << c.how << " does not name " << c.op;
    }
    w.log().clear();
    // notify differs from the calls above: it returns 0 and logs nothing when no component takes
    // the name.
    EXPECT_EQ(root.notify("collisionEnter"), 0);
    EXPECT_EQ(leaf.sendUpwards("ping"), 1) << "one receiver up the chain is enough";
    EXPECT_EQ(root.broadcast("ping"), 1) << "one receiver down the tree is enough";
    EXPECT_EQ(w.log().count(LogKind::Error), 0);
}

TEST(Send, ArgumentsConvertOrAreRejected) {
    Journal j;
    World w;
    Object& o = w.createObject("A");
    Object& t = w.createObject("Target");
    o.addComponent<Recorder>(&j);
    j.clear();
    struct Case {
        const char* op;
        Arg arg;
        const char* expect; // nullptr: rejected with an error
    };
    // The journal shows speed as ten times its value, so 1.5 reads 15 and the int 2, widened to
    // 2.0, reads 20. An empty ObjectRef is a valid argument and arrives as null, while an empty
    // Arg is refused by an operation that needs an int.
    const Case cases[] = {
        {"hit", 3, "A.hit:3"},
        {"speed", 1.5f, "A.speed:15"},
        {"speed", 2, "A.speed:20"}, // int widens to float
        {"say", std::string("hi"), "A.say:hi"},
        {"target", ObjectRef(t), "A.target:Target"},
        {"target", ObjectRef(), "A.target:null"},
        {"ping", 7, "A.ping"}, // a parameterless op ignores the argument
        {"hit", std::string("x"), nullptr},
        {"hit", Arg{}, nullptr},
        {"say", 1, nullptr},
    };
    for (const auto& c : cases) {
        j.clear();
        w.log().clear();
        o.send(c.op, c.arg);
        if (c.expect) {
            EXPECT_EQ(j.lines, std::vector<std::string>{c.expect}) << c.op;
            EXPECT_EQ(w.log().count(LogKind::Error), 0) << c.op;
        } else {
            // A refused argument must stop the call before the operation's body runs, so the
            // journal stays empty and the error is the one trace.
            EXPECT_TRUE(j.lines.empty()) << c.op;
            EXPECT_EQ(w.log().count(LogKind::Error), 1) << c.op;
        }
    }
}

namespace {
// out belongs to the test and is only borrowed here, so it must still exist whenever an operation
// is sent.
struct Base : Component {
    std::vector<std::string>* out;
    explicit Base(std::vector<std::string>* o) : out(o) {}
    void a() { out->push_back("base.a"); }
    void b() { out->push_back("base.b"); }
    TT_OPS(Base, Component, TT_OP(a), TT_OP(b))
};
// b is not virtual; the override happens by name in the operation table. Derived lists just "b",
// bound to b2, and "a" is still found through the table of Base, which TT_OPS names as its second
// argument.
struct Derived : Base {
    using Base::Base;
    void b2() { out->push_back("derived.b"); }
    TT_OPS(Derived, Base, TT_OP_AS("b", b2))
};
} // namespace

TEST(Send, DerivedTableExtendsAndOverridesBase) {
    World w;
    std::vector<std::string> out;
    Object& o = w.createObject("A");
    o.addComponent<Derived>(&out);
    o.send("a");
    o.send("b");
    EXPECT_EQ(out, (std::vector<std::string>{"base.a", "derived.b"}));
}

// M has no receiver and sits between the other two, so the calls must pass through it rather than
// stop there. Upwards starts at the sender and ends at the root; broadcast visits the parent
// before its descendants.
TEST(Send, UpwardsAndBroadcast) {
    Journal j;
    World w;
    Object& root = w.createObject("R");
    Object& mid = w.createObject("M", &root);
    Object& leaf = w.createObject("L", &mid);
    root.addComponent<Recorder>(&j);
    leaf.addComponent<Recorder>(&j);
    j.clear();
    leaf.sendUpwards("ping");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"L.ping", "R.ping"}));
    j.clear();
    root.broadcast("ping");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"R.ping", "L.ping"}));
}

// --- delayed calls

namespace {
// tick and chain record the frame they ran on, and value records its argument, so tests can check
// timing and order separately. chain schedules tick with no delay from inside a delayed call.
struct Timed : Component {
    std::vector<long> frames;
    std::vector<int> values;
    void tick() { frames.push_back(world().frameCount()); }
    void value(int v) { values.push_back(v); }
    void chain() {
        frames.push_back(world().frameCount());
        callLater("tick", 0);
    }
    TT_OPS(Timed, Component, TT_OP(tick), TT_OP(value), TT_OP(chain))
};
} // namespace

TEST(DelayedCalls, FireAtTheFrameTheirTimeIsReached) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    t.callLater("tick", 1.5f);
    // The call comes due on the 90th default frame, which fits 1.5 s at 60 frames a second.
    // Stopping at 89 catches a call that fires one frame early.
    w.runFrames(89);
    EXPECT_TRUE(t.frames.empty());
    w.step();
    EXPECT_EQ(t.frames, std::vector<long>{90});
    EXPECT_FALSE(t.isCallPending("tick"));
}

TEST(DelayedCalls, SeveralOfOneNameAndOrderByTime) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    // The calls are made out of time order on purpose: 1 is due first although it was scheduled
    // second, and 2 and 3, due together, keep the order in which they were scheduled.
    t.callLater("value", 0.2f, 2);
    t.callLater("value", 0.1f, 1);
    t.callLater("value", 0.2f, 3);
    w.runFor(0.3f, 0.1f);
    EXPECT_EQ(t.values, (std::vector<int>{1, 2, 3}));
}

TEST(DelayedCalls, FireWhileDisabledOrInactive) {
    World w;
    Object& o = w.createObject("A");
    auto& t = o.addComponent<Timed>();
    t.callLater("value", 0.1f, 1);
    t.callLater("value", 0.2f, 2);
    // The first value falls due while only the component is disabled, the second while the whole
    // object is inactive. Neither state cancels or holds back a delayed call.
    t.setEnabled(false);
    w.runFor(0.1f, 0.1f);
    o.setActive(false);
    w.runFor(0.1f, 0.1f);
    EXPECT_EQ(t.values, (std::vector<int>{1, 2}));
}

TEST(DelayedCalls, DieWithTheirComponent) {
    World w;
    Object& o = w.createObject("A");
    auto& t = o.addComponent<Timed>();
    t.callLater("tick", 0.1f);
    t.callRepeating("tick", 0.1f, 0.1f);
    w.destroy(o);
    // The frame is shorter than the 0.1 s delay, so neither call can have fired. A pending count
    // of zero therefore means they were dropped with the component.
    w.step(0.05f);
    EXPECT_EQ(w.pendingCallCount(), 0);
    w.runFor(1, 0.1f); // nothing to fire; no crash under the sanitizer
}

TEST(DelayedCalls, CancelByNameLeavesOthers) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    t.callRepeating("tick", 0.1f, 0.1f);
    t.callLater("value", 0.35f, 9);
    // The repeats due at 0.1 and 0.2 s have run by 0.25 s, while the value call at 0.35 s is still
    // waiting. Cancelling now must stop the third tick without touching value.
    w.runFor(0.25f, 0.05f);
    EXPECT_EQ(t.frames.size(), 2u);
    t.cancelCalls("tick");
    EXPECT_FALSE(t.isCallPending("tick"));
    EXPECT_TRUE(t.isCallPending("value"));
    w.runFor(1, 0.05f);
    EXPECT_EQ(t.frames.size(), 2u);
    EXPECT_EQ(t.values, std::vector<int>{9});
}

TEST(DelayedCalls, RepeatingKeepsItsInterval) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    t.callRepeating("tick", 1.5f, 0.5f); // 0.1 s frames: 1.5, 2.0, 2.5
    w.runFor(2.5f, 0.1f);
    // 2.5 s is exactly 25 frames of 0.1 s, so the third call falls on the last frame of the run.
    // Rounding that pushed it one frame later would leave it out of the list.
    EXPECT_EQ(t.frames, (std::vector<long>{15, 20, 25}));
}

TEST(DelayedCalls, ScheduledDuringThePassRunsNextFrame) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    // chain runs on frame 1 and schedules tick with zero delay, yet tick must wait for frame 2. If
    // new calls joined the running pass, an operation that rescheduled itself with zero delay
    // would keep the pass from ending.
    t.callLater("chain", 0.1f);
    w.step(0.1f);
    EXPECT_EQ(t.frames, std::vector<long>{1});
    w.step(0.1f);
    EXPECT_EQ(t.frames, (std::vector<long>{1, 2}));
}

TEST(DelayedCalls, UnknownNameIsAnError) {
    World w;
    auto& t = w.createObject("A").addComponent<Timed>();
    t.callLater("nope", 1);
    // No frame has run yet, so the name is checked when the call is scheduled, and a bad one
    // leaves nothing pending.
    EXPECT_EQ(w.log().count(LogKind::Error, "nope"), 1);
    EXPECT_FALSE(t.isCallPending());
}
