// Bianca's aura over the eight tiles around her, during her side's turn only; Grace's row volley.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/bianca_toy.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// From (4, 10) the diagonal (3, 9) lies in the aura and (4, 12), two rows off, does not. The
// moving ally starts out of reach, enters at (5, 11) and leaves again.
TEST(BiancaAura, DoublesBesideHerHalvesAgainWhenTheAllyLeaves) {
    UnitStage st;
    ASSERT_NE(st.placeAt(Side::Red, "Bianca", 4, 10), nullptr);
    eng::Object* ally = st.placeAt(Side::Red, "Adam", 7, 12);
    eng::Object* diag = st.placeAt(Side::Red, "Adam", 3, 9);
    eng::Object* far = st.placeAt(Side::Red, "Adam", 4, 12);
    toy& a = UnitStage::unitOf(ally);
    // An odd damage shows that the halving undoes the doubling exactly: 41 becomes 82 and then 41
    // again. Halving a value that had not been doubled would lose the fraction.
    a.damage = 41;
    UnitStage::unitOf(diag).damage = 40;
    UnitStage::unitOf(far).damage = 40;
    st.phase("red", 1);
    st.run(0.1f);
    EXPECT_EQ(UnitStage::unitOf(diag).damage, 80);
    EXPECT_EQ(UnitStage::unitOf(far).damage, 40);
    UnitStage::moveOf(ally)->send("move", eng::ObjectRef(st.tile(5, 11)));
    st.world().step(); // the move object stands beside her at once
    st.world().step();
    EXPECT_EQ(a.damage, 82);
    UnitStage::moveOf(ally)->send("move", eng::ObjectRef(st.tile(7, 12)));
    st.run(0.1f);
    EXPECT_EQ(a.damage, 41);
}

// Both allies start in the aura, and x then leaves it during blue's turn. He keeps 60 until Bianca
// dies, and her death has to restore him as well, although he is far from her by then.
TEST(BiancaAura, StandsStillInTheOtherSidesTurnAndEndsAtHerDeath) {
    UnitStage st;
    eng::Object* bianca = st.placeAt(Side::Red, "Bianca", 4, 10);
    eng::Object* x = st.placeAt(Side::Red, "Adam", 5, 10);
    eng::Object* y = st.placeAt(Side::Red, "Adam", 3, 11);
    UnitStage::unitOf(x).damage = UnitStage::unitOf(y).damage = 30;
    st.phase("blue", 1);
    st.run(0.1f);
    EXPECT_EQ(UnitStage::unitOf(x).damage, 30); // not her side's turn
    st.phase("red", 1);
    st.run(0.1f);
    EXPECT_EQ(UnitStage::unitOf(x).damage, 60);
    st.phase("blue", 2);
    UnitStage::moveOf(x)->send("move", eng::ObjectRef(st.tile(8, 13)));
    st.run(2.f);
    EXPECT_EQ(UnitStage::unitOf(x).damage, 60); // kept through blue's turn
    toy& me = UnitStage::unitOf(bianca);
    me.attacked(me.lives, nullptr);
    // No frame runs between this message and the checks, so the damage has to be restored during
    // the calls themselves.
    UnitStage::moveOf(bianca)->send("death");
    EXPECT_EQ(UnitStage::unitOf(x).damage, 30);
    EXPECT_EQ(UnitStage::unitOf(y).damage, 30);
}

TEST(BiancaAura, WalkingThroughHerAlliesChangesNothingUntilSheStops) {
    UnitStage st;
    eng::Object* bianca = st.placeAt(Side::Red, "Bianca", 0, 12);
    eng::Object* mid = st.placeAt(Side::Red, "Adam", 3, 11);
    UnitStage::unitOf(mid).damage = 30;
    st.phase("red", 1);
    UnitStage::moveOf(bianca)->send("move", eng::ObjectRef(st.tile(6, 12)));
    // Stops the clock as her body passes column 3, where the ally on (3, 11) is right beside her
    // path. Her goal at column 6 is outside the aura's reach of him.
    st.world().runUntil([&] { return bianca->transform().position().x > 3; }, 3.f);
    EXPECT_EQ(UnitStage::unitOf(mid).damage, 30);
    st.run(3.f);
    EXPECT_EQ(UnitStage::unitOf(mid).damage, 30); // she stopped two tiles away
}

// Row 2 holds three enemies, two castle parts and one red unit. At damage 30 each enemy goes from
// 500 to 470, the castle loses 30 for each part, 60 in all, and the red unit keeps 500.
TEST(GraceVolley, OneShotPerEnemyOnTheRowTheCastleTwiceOwnUnitsNone) {
    UnitStage st;
    eng::Object* grace = st.placeAt(Side::Red, "Grace", 4, 6);
    toy& me = UnitStage::unitOf(grace);
    // Cleared first so that the wait below sees it turn true because of this attack.
    me.attackFinish = false;
    me.damage = 30;
    eng::Object* target = st.placeAt(Side::Blue, "Murphy", 4, 2);
    eng::Object* e1 = st.placeAt(Side::Blue, "Murphy", 0, 2);
    eng::Object* e2 = st.placeAt(Side::Blue, "Murphy", 8, 2);
    eng::Object* own = st.placeAt(Side::Red, "Murphy", 6, 2);
    st.castlePart(Side::Blue, 2, 2);
    st.castlePart(Side::Blue, 3, 2);
    for (eng::Object* u : {target, e1, e2, own})
        UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 500;
    const int castle = st.castle(Side::Blue).lives, calls = st.attackTimes().calls;
    order(grace, UnitStage::moveOf(target));
    // The attack counts as finished before the shots land: the target still has 500 lives here.
    // The landings, given four more seconds, must not report an end a second time.
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 3.f));
    EXPECT_EQ(st.attackTimes().calls - calls, 1); // ended at the hit frame
    EXPECT_EQ(UnitStage::unitOf(target).lives, 500);
    st.run(4.f);
    for (eng::Object* u : {target, e1, e2})
        EXPECT_EQ(UnitStage::unitOf(u).lives, 470);
    EXPECT_EQ(UnitStage::unitOf(own).lives, 500);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - 60);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

// On row 4 each enemy adds the smaller of Grace's damage and its lives: min(100, 30) + min(100,
// 500) = 130.
TEST(GraceScore, TheRowAndMinusFiftyPerEnemyAroundTheGoal) {
    UnitStage st;
    eng::Object* grace = st.placeAt(Side::Red, "Grace", 4, 8);
    toy& me = UnitStage::unitOf(grace);
    me.damage = 100;
    eng::Object* a = st.placeAt(Side::Blue, "Murphy", 1, 4);
    eng::Object* b = st.placeAt(Side::Blue, "Murphy", 7, 4);
    UnitStage::unitOf(a).lives = 30;
    UnitStage::unitOf(b).lives = 500;
    eng::Object* m = UnitStage::moveOf(grace);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(a)));
    EXPECT_EQ(me.weight, 130);
    // The goal's penalty is added to the weight already there. Around (2, 5) stands just the enemy
    // on (1, 4), so 10 - 50 = -40.
    me.weight = 10;
    m->send("placeWeight", eng::ObjectRef(st.tile(2, 5)));
    EXPECT_EQ(me.weight, -40);
}

} // namespace
