// Ryan's sweep over the tiles next to both him and his target, and its score.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/ryan_toy.h"
#include "battle/castle_hub.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The fixture stands a red Ryan on (4, 7), and each test adds units around him. A sweep covers the
// overlap of two 3 by 3 blocks, his own and the target's, so the tests vary the distance between
// the two and check who loses lives. Scores come from messages sent straight to his move object
// and are read from weight.
struct Ryan : ::testing::Test {
    void SetUp() override {
        body = st.placeAt(Side::Red, "Ryan", 4, 7);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use me
        // without a null check.
        ASSERT_TRUE(body);
        ASSERT_NE(UnitStage::moveOf(body)->getComponent<RyanToy>(), nullptr);
        me = &UnitStage::unitOf(body);
    }
    toy& enemy(int x, int z) {
        toy& t = UnitStage::unitOf(st.placeAt(Side::Blue, "Vudoz", x, z));
        t.lives = 1000;
        return t;
    }
    void sweep(eng::Object* target) {
        tt::testing::orderAttack(body, target);
        st.run(1.5f);
        ASSERT_TRUE(me->attackFinish);
    }
    UnitStage st;
    eng::Object* body = nullptr;
    toy* me = nullptr;
};

TEST_F(Ryan, ABesideTargetSweepsSixTilesButNotHisOwnSide) {
    toy& target = enemy(4, 6);
    toy& left = enemy(3, 6);
    // The overlap is x 3 to 5, z 6 to 7, so this enemy is hit although it stands level with him.
    toy& besideHim = enemy(5, 7);
    toy& behind = enemy(4, 5); // beside the target, not beside Ryan
    toy& ally = UnitStage::unitOf(st.placeAt(Side::Red, "Vudoz", 3, 7));
    const int allyLives = ally.lives;
    sweep(target.move.get());
    EXPECT_EQ(target.lives, 1000 - me->damage);
    EXPECT_EQ(left.lives, 1000 - me->damage);
    EXPECT_EQ(besideHim.lives, 1000 - me->damage);
    EXPECT_EQ(behind.lives, 1000);
    EXPECT_EQ(ally.lives, allyLives);
}

TEST_F(Ryan, ATargetTwoTilesAwayDiagonallySweepsOnlyTheTileBetween) {
    toy& target = enemy(6, 5);
    // The blocks around (4, 7) and (6, 5) share only (5, 6), so even the ordered target is spared.
    toy& between = enemy(5, 6);
    sweep(target.move.get());
    EXPECT_EQ(target.lives, 1000);
    EXPECT_EQ(between.lives, 1000 - me->damage);
}

TEST_F(Ryan, TwoCastlePartsHitTheCastleOnceAndScoreTwice) {
    CastleHub& castle = st.castle(Side::Blue);
    castle.lives = 1000;
    eng::Object* part = st.castlePart(Side::Blue, 4, 6);
    st.castlePart(Side::Blue, 5, 6);
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(part));
    EXPECT_EQ(me->weight, 2 * me->damage);
    sweep(part);
    EXPECT_EQ(castle.lives, 1000 - me->damage);
    // a candidate three tiles away scores nothing: the sweep is measured around his own tile
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(enemy(4, 3).move.get()));
    // The zero replaces the earlier two-part score, so checkWeight does not add to what it finds.
    EXPECT_EQ(me->weight, 0);
}

TEST_F(Ryan, ThreeEnemiesAroundADestinationAddFifteen) {
    for (auto [x, z] : {std::pair{1, 1}, {2, 2}, {3, 3}})
        enemy(x, z);
    // Starting from 4 shows that the destination adds to the weight: 5 for each of three enemies,
    // the one on the goal included, makes 19.
    me->weight = 4;
    UnitStage::moveOf(body)->send("placeWeight", eng::ObjectRef(st.tile(2, 2)));
    EXPECT_EQ(me->weight, 19);
}

} // namespace
