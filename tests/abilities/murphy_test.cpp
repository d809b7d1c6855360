// Murphy's block strike and block score.
#include "tests/abilities/support/ability_orders.h"

#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// The strike covers the tiles one step around the target at (4, 2), so columns 3 to 5 and rows 1
// to 3. The enemy at (5, 1) and the ally at (3, 2) stand inside it, and the enemy at (6, 2) is one
// column too far.
TEST(MurphyStrike, EveryEnemyInTheBlockOnceTheCastleOnceAlliesNever) {
    UnitStage st;
    eng::Object* murphy = st.placeAt(Side::Red, "Murphy", 4, 3);
    toy& me = UnitStage::unitOf(murphy);
    // Cleared first, so that the final check can only pass if the strike itself sets it.
    me.attackFinish = false;
    me.damage = 30;
    eng::Object* target = st.placeAt(Side::Blue, "Adam", 4, 2);
    eng::Object* side = st.placeAt(Side::Blue, "Adam", 5, 1);
    eng::Object* ally = st.placeAt(Side::Red, "Adam", 3, 2);
    eng::Object* out = st.placeAt(Side::Blue, "Adam", 6, 2);
    // Both parts lie inside the block but share one pool of lives, which must drop by 30, not 60.
    st.castlePart(Side::Blue, 3, 1);
    st.castlePart(Side::Blue, 4, 1);
    CastleHub& castle = st.castle(Side::Blue);
    std::vector<int> before;
    for (eng::Object* u : {target, side, ally, out})
        before.push_back(UnitStage::unitOf(u).lives);
    const int castleBefore = castle.lives, calls = st.attackTimes().calls;
    order(murphy, UnitStage::moveOf(target));
    st.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(target).lives, before[0] - 30);
    EXPECT_EQ(UnitStage::unitOf(side).lives, before[1] - 30);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, before[2]);
    EXPECT_EQ(UnitStage::unitOf(out).lives, before[3]);
    EXPECT_EQ(castle.lives, castleBefore - 30);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_TRUE(me.attackFinish);
}

// The target stands in column 0, so its block reaches past the edge of the board.
TEST(MurphyStrike, OnTheEdgeColumnAndWithTheTargetGoneTheStrikeStillEndsOnce) {
    UnitStage st;
    eng::Object* murphy = st.placeAt(Side::Red, "Murphy", 1, 3);
    toy& me = UnitStage::unitOf(murphy);
    me.attackFinish = false;
    eng::Object* target = st.placeAt(Side::Blue, "Adam", 0, 2);
    eng::Object* beside = st.placeAt(Side::Blue, "Adam", 0, 3);
    const int lives = UnitStage::unitOf(beside).lives, calls = st.attackTimes().calls;
    order(murphy, UnitStage::moveOf(target));
    // Destroyed after the order but before any time runs, so the strike has to finish without the
    // target object.
    st.world().destroy(*UnitStage::moveOf(target));
    st.world().destroy(*target);
    st.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(beside).lives, lives - me.damage); // the block around the stored tile
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(MurphyScore, TheCandidateCountsTwiceAndEveryCastlePartCounts) {
    UnitStage st;
    eng::Object* murphy = st.placeAt(Side::Red, "Murphy", 4, 5);
    toy& me = UnitStage::unitOf(murphy);
    me.damage = 80;
    eng::Object* lone = st.placeAt(Side::Blue, "Adam", 4, 4);
    // Lives below the damage cap the gain: min(80, 50) = 50, counted twice for the candidate,
    // gives 100.
    UnitStage::unitOf(lone).lives = 50;
    eng::Object* m = UnitStage::moveOf(murphy);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(lone)));
    EXPECT_EQ(me.weight, 100);

    eng::Object* part = st.castlePart(Side::Blue, 7, 1);
    st.castlePart(Side::Blue, 8, 1);
    // Enough lives that the cap does not apply. The candidate part counts 80 twice and its
    // neighbour 80 once, and the 240 replaces the earlier 100.
    st.castle(Side::Blue).lives = 1000;
    m->send("checkWeight", eng::ObjectRef(part));
    EXPECT_EQ(me.weight, 80 + 80 + 80);
    me.weight = 7;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 4)));
    EXPECT_EQ(me.weight, 7); // the target scan's value stays
}

} // namespace
