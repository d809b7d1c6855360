// Animator states, events at clip times, parameters and reset on deactivation.
#include <gtest/gtest.h>

#include "probe.h"

using namespace eng;

namespace {
// Each operation stores its name with the frame it ran on, so a test can check what fired and
// when. step folds its argument into the name: an event sent with 1 shows up as "step1".
struct Hits : Component {
    std::vector<std::pair<std::string, long>> got;
    void animAttack() { got.emplace_back("animAttack", world().frameCount()); }
    void Closed() { got.emplace_back("Closed", world().frameCount()); }
    void step(int i) { got.emplace_back("step" + std::to_string(i), world().frameCount()); }
    TT_OPS(Hits, Component, TT_OP(animAttack), TT_OP(Closed), TT_OP(step))
};

// Idle comes first and is where an Animator given this controller starts. Attack lasts 1 s with
// its event halfway, then returns to Idle through thenTo. The Attack rule is added before the Die
// rule, and the deactivation test depends on that order when both conditions hold.
std::shared_ptr<AnimatorController> unitController() {
    auto c = std::make_shared<AnimatorController>("unit");
    c->addState("Idle", 1, true);
    c->addState("Attack", 1.0f);
    c->addEvent("Attack", 0.5f, "animAttack");
    c->addState("Die", 0.5f);
    c->onTrigger("Attack", "Attack");
    c->thenTo("Attack", "Idle");
    c->onBool("Die", true, "Die");
    return c;
}
} // namespace

TEST(Animator, EventFiresAtItsClipTimeAfterTheTrigger) {
    World w;
    Object& o = w.createObject("unit");
    auto& hits = o.addComponent<Hits>();
    auto& a = o.addComponent<Animator>(unitController());
    EXPECT_EQ(a.currentState(), "Idle");
    a.setTrigger("Attack");
    w.step(0.1f); // frame 1: enters Attack, t = 0.1
    EXPECT_EQ(a.currentState(), "Attack");
    EXPECT_FALSE(a.triggerSet("Attack")); // consumed
    w.runFrames(3, 0.1f);                 // t = 0.4
    EXPECT_TRUE(hits.got.empty());
    w.step(0.1f); // t = 0.5: the hit frame
    ASSERT_EQ(hits.got.size(), 1u);
    // The frame that takes the trigger also advances the clip by its full 0.1 s, so 0.5 s is
    // reached on frame 5, not 6.
    EXPECT_EQ(hits.got[0], (std::pair<std::string, long>{"animAttack", 5}));
    w.runFrames(6, 0.1f); // past the end: back to Idle, no second hit
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_EQ(hits.got.size(), 1u);
}

TEST(Animator, LoopingStateFiresEachPassAndEventsAtZero) {
    World w;
    auto c = std::make_shared<AnimatorController>();
    c->addState("Walk", 0.4f, true);
    c->addEvent("Walk", 0, "step", 0);
    c->addEvent("Walk", 0.2f, "step", 1);
    Object& o = w.createObject("walker");
    auto& hits = o.addComponent<Hits>();
    o.addComponent<Animator>(c);
    w.runFrames(9, 0.1f); // 0.9 s: two passes and the start of a third
    std::vector<std::string> names;
    for (auto& g : hits.got)
        names.push_back(g.first);
    // With a 0.4 s loop, step0 is due at 0, 0.4 and 0.8 s and step1 at 0.2 and 0.6 s. The next
    // step1 would come at 1.0 s, after the run ends.
    EXPECT_EQ(names, (std::vector<std::string>{"step0", "step1", "step0", "step1", "step0"}));
}

TEST(Animator, DeactivationResetsStateAndParameters) {
    World w;
    Object& o = w.createObject("unit");
    auto& a = o.addComponent<Animator>(unitController());
    a.setBool("Die", true);
    a.setInteger("size", 3);
    a.setTrigger("Attack");
    w.step(0.1f);
    EXPECT_EQ(a.currentState(), "Attack"); // the trigger came first in the table
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_FALSE(a.getBool("Die"));
    EXPECT_EQ(a.getInteger("size"), 0);
    EXPECT_FALSE(a.triggerSet("Attack"));
    // This step shows that the parameters are really gone: a Die flag still true would move Idle
    // to Die here.
    w.step(0.1f);
    EXPECT_EQ(a.currentState(), "Idle");
}

TEST(Animator, ControllerSwapAndPlayFromNormalisedTime) {
    World w;
    Object& o = w.createObject("panel");
    auto& hits = o.addComponent<Hits>();
    auto& a = o.addComponent<Animator>(unitController());
    auto closing = std::make_shared<AnimatorController>("close");
    closing->addState("Open", 1, true);
    closing->addState("Close", 1);
    closing->addEvent("Close", 1.0f, "Closed");
    a.setController(closing);
    EXPECT_EQ(a.currentState(), "Open");
    // The start is a fraction of the clip: 0.8 of 1 s is 0.8 s. The first step reaches 0.9 s and
    // fires nothing, the second reaches 1.0 s, where an event placed exactly at the clip's end
    // must still fire.
    a.play("Close", 0.8f);
    w.step(0.1f);
    EXPECT_TRUE(hits.got.empty());
    w.step(0.1f);
    ASSERT_EQ(hits.got.size(), 1u);
    EXPECT_EQ(hits.got[0].first, "Closed");
}

TEST(Animator, EventThatDestroysItsObjectRunsAfterThePass) {
    struct SelfDestroy : Component {
        void Closed() { world().destroy(object()); }
        TT_OPS(SelfDestroy, Component, TT_OP(Closed))
    };
    World w;
    auto c = std::make_shared<AnimatorController>();
    c->addState("Close", 0.1f);
    c->addEvent("Close", 0.1f, "Closed");
    // Handles are kept because both objects are gone after the step. Two objects share the
    // controller so that the first one's destroy call happens while the second still has its event
    // to come.
    ObjectRef a = w.createObject("a");
    ObjectRef b = w.createObject("b");
    for (auto* o : {a.get(), b.get()}) {
        o->addComponent<SelfDestroy>();
        o->addComponent<Animator>(c);
    }
    w.step(0.1f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}
