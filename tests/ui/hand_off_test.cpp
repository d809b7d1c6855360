// Hand-offs by name: an operation named through opName is its class's table entry, and a button or a
// delayed call whose operation names nothing on its target reports an error (so a test that reaches it
// fails) while one named from the member runs it. A declared hand-off reaches the member a receiver lists
// for it, with its value, and one sent where no component lists it is an error.
#include "ui/op_name.h"

#include "engine/testing.h"
#include "engine/world.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

namespace {

class Door : public eng::Component {
  public:
    int opened = 0;
    void Open() { ++opened; }
    void notListed() {}
    TT_OPS(Door, eng::Component, TT_OP(Open))
};

class SlidingDoor : public Door {
  public:
    void Slide() {}
    TT_OPS(SlidingDoor, Door, TT_OP(Slide))
};

// Hand-offs as a lower folder declares them for receivers it cannot name.
constexpr ui::HandOff<int> kCount{"count"};
constexpr ui::HandOff<eng::Object*> kPoint{"pointAt"};
constexpr ui::HandOff<> kRing{"ring"};

class Bell : public eng::Component {
  public:
    int counted = 0, rung = 0;
    eng::Object* pointed = nullptr;
    void tally(int n) { counted += n; }
    void ring() { ++rung; }
    void pointAt(eng::Object* at) { pointed = at; }
    TT_OPS(Bell, eng::Component, TT_OP_FOR(kCount, tally), TT_OP_FOR(kRing, ring), TT_OP_FOR(kPoint, pointAt))
};

// An operation name handed to a button or a delayed call, and what reaching it should do.
struct HandOff {
    const char* what;
    std::string op;
    int opened;
    int errors;
};

TEST(OpName, NamesTheTableEntryOfTheMemberOrNothing) {
    EXPECT_EQ(ui::opName<&Door::Open>(), "Open");
    EXPECT_EQ(ui::opName<&SlidingDoor::Slide>(), "Slide");
    EXPECT_EQ(ui::opName<&SlidingDoor::Open>(), "Open") << "an inherited member is found in its base's table";
    EXPECT_EQ(ui::opName<&Door::notListed>(), "") << "a member outside the table has no name";
}

TEST(ButtonHandOff, AMisspeltOperationIsAnErrorWhenTapped) {
    const HandOff cases[] = {
        {"named from the member", std::string(ui::opName<&Door::Open>()), 1, 0},
        {"misspelt", "Opne", 0, 1},
        {"left out of the table", std::string(ui::opName<&Door::notListed>()), 0, 1},
    };
    for (const HandOff& c : cases) {
        SCOPED_TRACE(c.what);
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        eng::World w(o);
        eng::Object& canvas = w.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>().stretch();
        Door& door = w.createObject("Door").addComponent<Door>();
        ui::button(canvas, "Go", "common.ok", {400, 140}, {0, 0}, {ui::Face::Drawn, ui::kButton},
                   {door.object(), c.op});
        w.step(1.f / 60);
        const int before = eng::testkit::errorCount(w);
        eng::testkit::tapUi(w, "Canvas/Go");
        EXPECT_EQ(door.opened, c.opened);
        EXPECT_EQ(eng::testkit::errorCount(w) - before, c.errors);
    }
}

TEST(DelayedCallHandOff, AMemberLeftOutOfTheTableIsAnErrorAndSchedulesNothing) {
    const HandOff cases[] = {
        {"named from the member", std::string(ui::opName<&Door::Open>()), 1, 0},
        {"left out of the table", std::string(ui::opName<&Door::notListed>()), 0, 1},
    };
    for (const HandOff& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w;
        Door& door = w.createObject("Door").addComponent<Door>();
        door.callLater(c.op, 0.1f);
        EXPECT_EQ(door.isCallPending(), c.opened == 1);
        w.runFor(0.5f, 1.f / 60);
        EXPECT_EQ(door.opened, c.opened);
        EXPECT_EQ(eng::testkit::errorCount(w), c.errors);
    }
}

TEST(DeclaredHandOff, ReachesTheListedMemberWithItsValue) {
    eng::World w;
    eng::Object& o = w.createObject("Bell");
    Bell& bell = o.addComponent<Bell>();
    eng::Object& there = w.createObject("There");
    EXPECT_EQ(ui::send(o, kCount, 3), 1);
    EXPECT_EQ(ui::send(o, kRing), 1);
    EXPECT_EQ(ui::send(o, kPoint, &there), 1);
    EXPECT_EQ(bell.counted, 3) << "listed under the hand-off's name, not the member's";
    EXPECT_EQ(bell.rung, 1);
    EXPECT_EQ(bell.pointed, &there);
    EXPECT_EQ(eng::testkit::errorCount(w), 0);
}

TEST(DeclaredHandOff, ToAnObjectWhereNothingListsItIsAnError) {
    eng::World w;
    eng::Object& o = w.createObject("Door");
    Door& door = o.addComponent<Door>();
    EXPECT_EQ(ui::send(o, kRing), 0);
    EXPECT_EQ(ui::send(o, kCount, 1), 0);
    EXPECT_EQ(door.opened, 0);
    EXPECT_EQ(eng::testkit::errorCount(w), 2);
}

} // namespace
