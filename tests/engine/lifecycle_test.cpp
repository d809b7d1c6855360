// Component hooks, activation, deferred destruction and handles.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "probe.h"

using namespace eng;
using probe::Journal;
using probe::Recorder;

// created and enabled run inside addComponent, before it returns; started and the first update
// wait for the next frame. Hiding and showing the object repeats enabled but neither created nor
// started.
TEST(Lifecycle, HooksRunInOrderAndEnableIsSynchronous) {
    Journal j;
    World w;
    Object& o = w.createObject("A");
    auto& r = o.addComponent<Recorder>(&j);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A.created", "A.enabled"}));
    EXPECT_EQ(r.updates, 0);
    w.step();
    EXPECT_EQ(j.count("A.started"), 1);
    EXPECT_EQ(r.updates, 1);

    o.setActive(false);
    EXPECT_EQ(j.lines.back(), "A.disabled");
    o.setActive(true);
    EXPECT_EQ(j.lines.back(), "A.enabled");
    w.step();
    EXPECT_EQ(j.count("A.created"), 1);
    EXPECT_EQ(j.count("A.started"), 1);
    EXPECT_EQ(j.count("A.enabled"), 2);
}

TEST(Lifecycle, InactiveObjectGetsNoHooksUntilShown) {
    Journal j;
    World w;
    // The child is active itself but hidden by its parent, so even created is held back. Showing
    // the parent runs the child's hooks at once, without a frame in between.
    Object& parent = w.createObject("P", nullptr, false);
    Object& child = w.createObject("C", &parent);
    child.addComponent<Recorder>(&j);
    w.step();
    EXPECT_TRUE(j.lines.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"C.created", "C.enabled"}));
}

TEST(Lifecycle, DisabledComponentIsCreatedButNotEnabled) {
    Journal j;
    World w;
    Object& o = w.createObject("A", nullptr, false);
    auto& r = o.addComponent<Recorder>(&j);
    // Disabling before the object is first shown separates the hooks: showing it runs created
    // alone. started waits as well, and comes in the first frame after the component is enabled.
    r.setEnabled(false);
    o.setActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A.created"}));
    w.step();
    EXPECT_EQ(r.updates, 0);
    r.setEnabled(true);
    EXPECT_EQ(j.lines.back(), "A.enabled");
    w.step();
    EXPECT_EQ(j.count("A.started"), 1);
    EXPECT_EQ(r.updates, 1);
}

TEST(Lifecycle, DestroyIsDeferredToEndOfFrame) {
    Journal j;
    World w;
    Object& parent = w.createObject("P");
    Object& a = w.createObject("A", &parent);
    w.createObject("B", &parent);
    a.addComponent<Recorder>(&j);
    ObjectRef ra = a.ref();
    Ref<Recorder> rc = a.getComponent<Recorder>();

    // destroy only marks the object: destroyed() is true at once, but handles, the child list and
    // find still reach it. Code later in the same frame can go on using its references, and the
    // disabled and destroyed hooks come at the frame's end.
    w.destroy(a);
    // Still there until the frame ends.
    EXPECT_TRUE(ra);
    EXPECT_TRUE(rc);
    EXPECT_TRUE(a.destroyed());
    EXPECT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.child(0), &a);
    EXPECT_EQ(w.find("A"), &a);
    EXPECT_EQ(j.count("A.destroyed"), 0);

    w.step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rc.get(), nullptr);
    EXPECT_EQ(parent.childCount(), 1);
    EXPECT_EQ(w.find("A"), nullptr);
    EXPECT_EQ(j.count("A.disabled"), 1);
    EXPECT_EQ(j.count("A.destroyed"), 1);
}

TEST(Lifecycle, DestroyTakesChildrenAndDelayWorks) {
    Journal j;
    World w;
    Object& p = w.createObject("P");
    Object& c = w.createObject("C", &p);
    c.addComponent<Recorder>(&j);
    ObjectRef rc = c.ref();
    w.destroy(p, 0.5f);
    // At 0.4 s the 0.5 s delay is still running; two more frames bring the time to 0.6 s, past it.
    // Only the parent was named, so the count of zero shows that the child went too.
    w.runFor(0.4f, 0.1f);
    EXPECT_TRUE(rc);
    w.runFor(0.2f, 0.1f);
    EXPECT_FALSE(rc);
    EXPECT_EQ(j.count("C.destroyed"), 1);
    EXPECT_EQ(w.objectCount(), 0);
}

TEST(Lifecycle, RemovedComponentGoesAtEndOfFrame) {
    Journal j;
    World w;
    Object& o = w.createObject("A");
    auto& r = o.addComponent<Recorder>(&j);
    Ref<Recorder> ref = r;
    // The component keeps its place in the count until the frame ends, as a destroyed object does
    // in its parent; the object itself stays.
    o.removeComponent(r);
    EXPECT_TRUE(ref);
    EXPECT_EQ(o.componentCount(), 1);
    w.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.componentCount(), 0);
    EXPECT_EQ(j.count("A.destroyed"), 1);
}

// The new component is added while the update pass is running, and must get neither started nor
// update in that pass. The done flag limits Spawner to one addition, so the counts stay exact.
TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        Journal* j;
        explicit Spawner(Journal* jj) : j(jj) {}
        void update() override {
            if (!done) {
                done = true;
                auto& r = object().addComponent<Recorder>(j, "new");
                added = &r;
            }
        }
        bool done = false;
        Recorder* added = nullptr;
    };
    Journal j;
    World w;
    auto& s = w.createObject("S").addComponent<Spawner>(&j);
    w.step();
    ASSERT_NE(s.added, nullptr);
    EXPECT_EQ(s.added->updates, 0);
    EXPECT_EQ(j.count("new.started"), 0);
    w.step();
    EXPECT_EQ(j.count("new.started"), 1);
    EXPECT_EQ(s.added->updates, 1);
}

TEST(Lifecycle, HandlesNeverSeeAReusedSlot) {
    World w;
    Object& a = w.createObject("A");
    ObjectRef ra = a;
    w.destroy(a);
    w.step();
    // Whether or not B takes the place A had, the old handle must stay false and a new one must be
    // true.
    Object& b = w.createObject("B"); // may reuse the slot
    EXPECT_FALSE(ra);
    EXPECT_TRUE(ObjectRef(b));
}

// The handle is declared outside the world's scope and tested after the world is destroyed, so the
// answer can't depend on anything the world owned.
TEST(Lifecycle, HandleOutlivesWorld) {
    ObjectRef r;
    {
        World w;
        r = w.createObject("A");
        EXPECT_TRUE(r);
    }
    EXPECT_FALSE(r);
}
