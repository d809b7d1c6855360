// Sabrina's piercing shot along the unreduced step, the castle once, and her line score.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/sabrina_toy.h"
#include "battle/castle_hub.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The fixture stands a red Sabrina on (4, 2). The offset from her to the target is the step of the
// shot, which repeats it tile after tile, so the target's place decides which later tiles are hit.
// The tests put units on and off that line, then compare lives after a shot or weight after
// "checkWeight".
struct Sabrina : ::testing::Test {
    void SetUp() override {
        body = st.placeAt(Side::Red, "Sabrina", 4, 2);
        ASSERT_TRUE(body);
        ASSERT_NE(UnitStage::moveOf(body)->getComponent<SabrinaToy>(), nullptr);
        me = &UnitStage::unitOf(body);
    }
    toy& enemy(int x, int z, int lives = 1000) {
        toy& t = UnitStage::unitOf(st.placeAt(Side::Blue, "Vudoz", x, z));
        t.lives = lives;
        return t;
    }
    void shoot(eng::Object* target) {
        tt::testing::orderAttack(body, target);
        st.run(1.5f);
        ASSERT_TRUE(me->attackFinish);
    }
    UnitStage st;
    eng::Object* body = nullptr;
    toy* me = nullptr;
};

TEST_F(Sabrina, TheShotPiercesEveryEnemyOnTheLineAndGoesOnPastTheDead) {
    // One life makes the first hit lethal, so far can only be struck if the shot outlives its
    // target.
    toy& first = enemy(4, 3, 1); // dies and the shot goes on
    toy& ally = UnitStage::unitOf(st.placeAt(Side::Red, "Vudoz", 4, 5));
    toy& far = enemy(4, 9);
    toy& aside = enemy(5, 6);
    const int allyLives = ally.lives;
    shoot(first.move.get());
    EXPECT_LE(first.lives, 0);
    EXPECT_EQ(ally.lives, allyLives);
    EXPECT_EQ(far.lives, 1000 - me->damage);
    EXPECT_EQ(aside.lives, 1000);
}

TEST_F(Sabrina, AStepOfTwoSkipsTheRowsBetween) {
    toy& target = enemy(4, 4);
    // The step from (4, 2) to (4, 4) is (0, 2), so the shot visits rows 4, 6 and 8 and passes over
    // row 5.
    toy& odd = enemy(4, 5);
    toy& even = enemy(4, 8);
    shoot(target.move.get());
    EXPECT_EQ(target.lives, 1000 - me->damage);
    EXPECT_EQ(odd.lives, 1000);
    EXPECT_EQ(even.lives, 1000 - me->damage);
}

TEST_F(Sabrina, ALineOverSeveralCastlePartsHitsTheCastleOnceButScoresEach) {
    CastleHub& castle = st.castle(Side::Blue);
    castle.lives = 1000;
    eng::Object* p1 = st.castlePart(Side::Blue, 5, 3);
    st.castlePart(Side::Blue, 6, 4);
    st.castlePart(Side::Blue, 7, 5);
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(p1));
    // The step (1, 1) meets all three parts; the score counts each, while the shot takes the
    // damage off the shared castle lives once.
    EXPECT_EQ(me->weight, 3 * me->damage);
    shoot(p1);
    EXPECT_EQ(castle.lives, 1000 - me->damage);
}

TEST_F(Sabrina, TheScoreAddsWhatEachEnemyOnTheLineWouldLose) {
    toy& weak = enemy(4, 3, 2);
    enemy(4, 6);
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(weak.move.get()));
    // The weak enemy adds only its 2 lives, the one with 1000 the full damage.
    EXPECT_EQ(me->weight, 2 + me->damage);
}

} // namespace
