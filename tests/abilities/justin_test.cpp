// Justin's sword sweep over the knight corner toward his target, its score and his snapping walk.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/justin_toy.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Sets up positions around Justin to check which tiles one attack order reaches, how candidates
// and destinations are weighed, and how his body follows his move object. The corner is three
// tiles: for a target offset of (1, 2) they are (1, 2), (1, 1) and (2, 1). This helper gives units
// 1000 lives, so a hit of 40 leaves them standing at 960. The sweeps clear attackFinish before the
// order and read the results after 1.5 s.
eng::Object* sturdy(UnitStage& st, Side s, int x, int z) {
    eng::Object* u = st.placeAt(s, "Adam", x, z);
    UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 1000;
    return u;
}

TEST(JustinSweep, TheCornerTowardTheTargetOwnUnitsSpared) {
    UnitStage st;
    eng::Object* justin = st.placeAt(Side::Blue, "Justin", 4, 7);
    toy& me = UnitStage::unitOf(justin);
    me.attackFinish = false;
    me.damage = 40;
    eng::Object* target = sturdy(st, Side::Red, 5, 9);
    // On the corner's (1, 1) tile, so only its side keeps it from the hit.
    eng::Object* ally = sturdy(st, Side::Blue, 5, 8);
    eng::Object* third = sturdy(st, Side::Red, 6, 8);
    // The mirror of the ally's tile, on the side away from the target.
    eng::Object* outside = sturdy(st, Side::Red, 3, 8);
    const int calls = st.attackTimes().calls;
    order(justin, UnitStage::moveOf(target));
    st.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(target).lives, 960);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, 1000);
    EXPECT_EQ(UnitStage::unitOf(third).lives, 960);
    EXPECT_EQ(UnitStage::unitOf(outside).lives, 1000);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(JustinSweep, TwoCastlePartsOneHitAndTheBoardEdgeSkipsATile) {
    UnitStage st;
    eng::Object* justin = st.placeAt(Side::Red, "Justin", 7, 3);
    toy& me = UnitStage::unitOf(justin);
    me.attackFinish = false;
    me.damage = 40;
    // Offset (1, -2) gives tiles (8, 1), (8, 2) and (9, 2). The first two hold parts of one
    // castle, which loses 40 and not 80; the third is past the edge.
    eng::Object* part = st.castlePart(Side::Blue, 8, 1);
    st.castlePart(Side::Blue, 8, 2);
    const int castle = st.castle(Side::Blue).lives, calls = st.attackTimes().calls;
    order(justin, part);
    st.run(1.5f);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - 40);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(JustinScore, TheCandidateTwiceAndTheRestOfTheCorner) {
    UnitStage st;
    eng::Object* justin = st.placeAt(Side::Red, "Justin", 4, 8);
    toy& me = UnitStage::unitOf(justin);
    me.damage = 100;
    eng::Object* c = st.placeAt(Side::Blue, "Adam", 5, 6);
    eng::Object* d = st.placeAt(Side::Blue, "Adam", 5, 7);
    UnitStage::unitOf(c).lives = 30;
    UnitStage::unitOf(d).lives = 20;
    eng::Object* m = UnitStage::moveOf(justin);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(c)));
    // The 30 on (5, 6) counts twice and the 20 on (5, 7) once; (6, 7) is empty.
    EXPECT_EQ(me.weight, 30 + 30 + 20);
    // a candidate on his own column: tiles 1 and 2 are one tile, counted twice
    eng::Object* e = st.placeAt(Side::Blue, "Adam", 4, 6);
    UnitStage::unitOf(e).lives = 10;
    eng::Object* f = st.placeAt(Side::Blue, "Adam", 4, 7);
    UnitStage::unitOf(f).lives = 7;
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(e)));
    // 34 in all, without the earlier 80: checkWeight replaces the weight.
    EXPECT_EQ(me.weight, 10 + 10 + 7 + 7);
    me.weight = 50;
    m->send("placeWeight", eng::ObjectRef(st.tile(5, 8)));
    // Two of the four enemies, on (5, 7) and (4, 7), touch the destination; 50 drops to 10.
    EXPECT_EQ(me.weight, 50 - 20 * 2);
}

TEST(JustinWalk, SnapsOntoTheTileFromThreeTenthsAway) {
    UnitStage st;
    eng::Object* justin = st.placeAt(Side::Red, "Justin", 4, 10);
    eng::Object* m = UnitStage::moveOf(justin);
    auto& probe = st.probe(justin);
    m->send("move", eng::ObjectRef(st.tile(5, 12)));
    // Compared exactly, so a body that only came close to its move object would time out here.
    EXPECT_TRUE(st.world().runUntil(
        [&] { return justin->transform().position() == m->transform().position(); }, 3.f));
    EXPECT_GT(probe.ranges, 1); // a range request at every step of the walk
    const int ranges = probe.ranges;
    st.run(0.5f);
    EXPECT_EQ(probe.ranges, ranges); // none after arrival
}

} // namespace
