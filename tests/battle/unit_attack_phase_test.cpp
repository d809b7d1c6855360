// A whole attack phase through the hub: each unit of the side attacks in turn, each attack hands the
// phase on once, and the other side's turn follows.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(AttackPhase, EveryUnitAttacksOnceAndTheOtherSideTakesItsTurn) {
    UnitStage st;
    eng::Object* a = st.place(Side::Red, "Adam", 3, 7);
    eng::Object* b = st.place(Side::Red, "Vudoz", 5, 7);
    eng::Object* enemy = st.place(Side::Blue, "Baba", 4, 6);
    eng::Object* far = st.place(Side::Blue, "Baba", 0, 0); // out of everyone's reach
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 10000;
    const int damage = UnitStage::unitOf(a).damage + UnitStage::unitOf(b).damage;
    st.phase("red", 1);
    st.hub().ChangeTurn();
    st.run(8.f);
    EXPECT_EQ(e.lives, 10000 - damage);
    EXPECT_EQ(UnitStage::unitOf(far).lives, UnitStage::unitOf(far).firstLives);
    EXPECT_TRUE(UnitStage::unitOf(a).attackFinish);
    EXPECT_TRUE(UnitStage::unitOf(b).attackFinish);
    EXPECT_EQ(st.hub().state().cycle.word(), "blue");
    EXPECT_FALSE(st.hub().state().cycle.attacking());
}

TEST(AttackPhase, AUnitKilledBeforeItsTurnIsPassedBy) {
    UnitStage st;
    eng::Object* a = st.place(Side::Red, "Adam", 3, 7);
    eng::Object* b = st.place(Side::Red, "Adam", 6, 7);
    eng::Object* enemy = st.place(Side::Blue, "Baba", 6, 6);
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 10000;
    st.phase("red", 1);
    st.hub().ChangeTurn();
    UnitStage::unitOf(a).attacked(100000, nullptr); // red1 dies before the phase reaches it
    st.run(8.f);
    EXPECT_EQ(e.lives, 10000 - UnitStage::unitOf(b).damage);
    EXPECT_EQ(st.hub().state().cycle.word(), "blue");
}

TEST(AttackPhase, TheCastleFallingEndsTheOrderNoBlowFollows) {
    // red1 fells the blue castle; red2, next in the order, would strike blue's unit: the match is
    // decided, so nobody attacks any more.
    UnitStage st;
    eng::Object* a = st.place(Side::Red, "Vudoz", 3, 7);
    eng::Object* b = st.place(Side::Red, "Vudoz", 6, 7);
    st.castlePart(Side::Blue, 3, 6);
    eng::Object* enemy = st.place(Side::Blue, "Baba", 6, 6);
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 10000;
    CastleHub& castle = st.castle(Side::Blue);
    castle.lives = UnitStage::unitOf(a).damage;
    st.phase("red", 1);
    st.hub().ChangeTurn();
    st.run(8.f);
    EXPECT_EQ(castle.lives, 0);
    EXPECT_TRUE(st.hub().state().cycle.ended());
    EXPECT_EQ(e.lives, 10000);
    EXPECT_FALSE(UnitStage::unitOf(b).attackFinish) << "red2 was never sent to attack";
}

} // namespace
