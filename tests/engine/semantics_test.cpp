// Re-entrancy and ordering rules that game code leans on.
#include <gtest/gtest.h>

#include "probe.h"

using namespace eng;
using probe::Journal;
using probe::Recorder;

namespace {
// Looks up a child and another object of the scene when enabled.
struct Looker : Component {
    bool childActive = false;
    bool foundOther = false;
    void enabled() override {
        Object* c = object().findChild("Child");
        // Stays false both when the child is missing and when it is there but inactive.
        childActive = c && c->activeInHierarchy();
        foundOther = world().find("Other") != nullptr;
    }
};
} // namespace

TEST(Semantics, HooksSeeTheWholeInstanceAndSceneActive) {
    World w;
    w.templates().add("Load/Panel", [](World& world, Object& root) {
        // The component is added before the child exists, so the lookup succeeds only because
        // enabled waits until the whole build has returned.
        root.addComponent<Looker>();
        world.createObject("Child", &root);
    });
    w.scenes().add("Lobby", [](World& world) {
        // Same trap for scenes: "First" is created ahead of the "Other" it looks for.
        world.createObject("First").addComponent<Looker>();
        world.createObject("Other");
    });
    Object* p = w.instantiate("Load/Panel");
    EXPECT_TRUE(p->getComponent<Looker>()->childActive);
    w.loadScene("Lobby");
    w.step();
    EXPECT_TRUE(w.find("First")->getComponent<Looker>()->foundOther);
}

TEST(Semantics, DestroyingChildrenWhileWalkingThemVisitsEach) {
    World w;
    Object& team = w.createObject("RedTeam");
    for (int i = 0; i < 4; ++i)
        w.createObject("red" + std::to_string(i), &team);
    std::vector<std::string> seen;
    for (int i = 0; i < team.childCount(); ++i) {
        seen.push_back(team.child(i)->name());
        // Destruction is deferred to the step, so the child stays in the list and childCount stays
        // 4; the index can move on without skipping anyone.
        w.destroy(*team.child(i));
    }
    EXPECT_EQ(seen.size(), 4u);
    w.step();
    EXPECT_EQ(team.childCount(), 0);
}

TEST(Semantics, ReparentingWhileWalkingReadsTheCountAgain) {
    World w;
    Object& from = w.createObject("from");
    Object& to = w.createObject("to");
    for (int i = 0; i < 4; ++i)
        w.createObject(std::to_string(i), &from);
    int visits = 0;
    // Unlike destroy, setParent changes the list at once. With i = 0 "0" leaves and 1, 2, 3
    // remain; with i = 1 "2" leaves and 1, 3 remain; then i = 2 equals the count and the loop
    // ends.
    for (int i = 0; i < from.childCount(); ++i) {
        ++visits;
        from.child(i)->setParent(&to); // the next child slides into index i, and i moves on
    }
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(from.childCount(), 2);
    EXPECT_EQ(to.child(0)->name(), "0");
    EXPECT_EQ(to.child(1)->name(), "2");
}

TEST(Semantics, DisableInsideEnableWins) {
    struct Shy : Component {
        void enabled() override { object().setActive(false); }
    };
    Journal j;
    World w;
    // Starting inactive holds back the hooks until setActive, with all components in place. Shy
    // comes first, so the object is already inactive again when the recorder's turn would come.
    Object& o = w.createObject("o", nullptr, false);
    o.addComponent<Shy>();
    o.addComponent<Recorder>(&j);
    Object& c = w.createObject("c", &o);
    c.addComponent<Recorder>(&j);
    o.setActive(true);
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());
    // The recorder never got enabled, so it gets no disabled either.
    EXPECT_TRUE(j.lines.empty());
}

TEST(Semantics, ExceptionsInHooksAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("bad update"); }
    };
    struct Boom : Component {
        Routine go() {
            co_await nextFrame();
            throw std::runtime_error("bad routine");
        }
    };
    Journal j;
    World w;
    // Created ahead of the recorder, so an exception that escaped the hook would cost the recorder
    // its update in that frame.
    w.createObject("t").addComponent<Thrower>();
    auto& r = w.createObject("r").addComponent<Recorder>(&j);
    auto& b = w.createObject("b").addComponent<Boom>();
    // The first part runs here up to nextFrame, so the throw happens inside the step. It also ends
    // the routine, which brings the running count to 0.
    b.startRoutine(b.go());
    w.step();
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(w.log().count(LogKind::Exception, "bad update"), 1);
    EXPECT_EQ(w.log().count(LogKind::Exception, "bad routine"), 1);
    EXPECT_EQ(w.runningRoutineCount(), 0);
}

TEST(Semantics, TimeScaleAndDeltaCap) {
    struct Timer : Component {
        void tick() { fired = world().time(); }
        // A negative value means the call has not fired yet.
        float fired = -1;
        TT_OPS(Timer, Component, TT_OP(tick))
    };
    World w;
    auto& t = w.createObject("t").addComponent<Timer>();
    // The method is given by name, which is why tick is listed in TT_OPS.
    t.callLater("tick", 1);
    w.timeScale = 0.5f;
    // The delay runs on scaled time: 1.9 seconds at half speed are 0.95, just short of 1, and the
    // next 0.1 brings it to 1.
    w.runFor(1.9f, 0.1f);
    EXPECT_LT(t.fired, 0);
    w.runFor(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(t.fired, 1);
    w.timeScale = 1;
    w.step(5); // a stalled frame counts as at most maxDeltaTime
    EXPECT_NEAR(w.deltaTime(), 1.f / 3, 1e-6);
}

TEST(Semantics, StartedRunsAfterTheCreatorSetFields) {
    struct Late : Component {
        // Starting seen at -1 separates a hook that never ran from one that saw the default 0.
        int value = 0, seen = -1;
        void started() override { seen = value; }
    };
    World w;
    Object& o = w.createObject("o");
    auto& l = o.addComponent<Late>();
    l.value = 5; // set after addComponent, in the same frame
    // The started hook waits for this step, so it reads 5 although the component was added before
    // the field was set.
    w.step();
    EXPECT_EQ(l.seen, 5);
}
