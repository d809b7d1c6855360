// Neal's rage and slash; Baxter's splash shot and its score.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/neal_toy.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Half of 200 is 100, and the limit is strict: 100 lives left keeps the damage at 30, while 99
// doubles it to 60.
TEST(NealRage, BelowHalfOnlyAndOnce) {
    struct Case {
        int livesAfter;
        bool rages;
    } cases[] = {{100, false}, {99, true}};
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* neal = st.placeAt(Side::Red, "Neal", 4, 8);
        toy& me = UnitStage::unitOf(neal);
        me.firstLives = 200;
        me.lives = 200;
        me.damage = 30;
        me.attacked(200 - c.livesAfter, nullptr);
        EXPECT_EQ(me.damage, c.rages ? 60 : 30) << c.livesAfter;
        me.attacked(10, nullptr); // a second hit below half doubles nothing more
        // The second hit leaves 90 or 89 lives, so both rows end at 60. In the first row this hit
        // triggers the rage; in the second the damage must not go on to 120.
        EXPECT_EQ(me.damage, c.livesAfter - 10 < 100 ? 60 : 30);
    }
}

// The hit takes all remaining lives, yet the flag and the doubled damage must both be set. The
// flag sits on the NealToy component of the move object, while the damage sits on the unit.
TEST(NealRage, ALethalHitStillEnrages) {
    UnitStage st;
    eng::Object* neal = st.placeAt(Side::Red, "Neal", 4, 8);
    toy& me = UnitStage::unitOf(neal);
    const int d = me.damage;
    me.attacked(me.lives, nullptr);
    EXPECT_TRUE(UnitStage::moveOf(neal)->getComponent<NealToy>()->hot);
    EXPECT_EQ(me.damage, 2 * d);
}

// The slash is centred on Neal at (4, 3), not on his target. Columns 3 to 5 and rows 2 to 4 take
// in the near enemy, the ally and both castle parts, but not the target at (6, 5).
TEST(NealSlash, HitsOnlyEnemiesAroundHimselfAndTheCastleOnce) {
    UnitStage st;
    eng::Object* neal = st.placeAt(Side::Red, "Neal", 4, 3);
    toy& me = UnitStage::unitOf(neal);
    me.firstLives = 1000;
    me.lives = 1000;
    // Leaves 400 of 1000, below half. This must come before the damage is read on the next line,
    // so that dmg holds the doubled value.
    me.attacked(600, nullptr); // enraged
    const int dmg = me.damage;
    me.attackFinish = false;
    eng::Object* far = st.placeAt(Side::Blue, "Adam", 6, 5); // the chosen target, two tiles away
    eng::Object* near = st.placeAt(Side::Blue, "Adam", 5, 2);
    eng::Object* ally = st.placeAt(Side::Red, "Adam", 3, 3);
    st.castlePart(Side::Blue, 3, 2);
    st.castlePart(Side::Blue, 4, 2);
    // Round, known lives let the checks below compare with fixed numbers.
    for (eng::Object* u : {far, near, ally})
        UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 1000;
    const int castle = st.castle(Side::Blue).lives, calls = st.attackTimes().calls;
    order(neal, UnitStage::moveOf(far));
    st.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(far).lives, 1000);
    EXPECT_EQ(UnitStage::unitOf(near).lives, 1000 - dmg);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, 1000);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - dmg);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

// The enemy at (3, 9) and the castle part at (5, 10) both touch the tile (4, 10).
TEST(NealScore, CalmAndEnraged) {
    UnitStage st;
    eng::Object* neal = st.placeAt(Side::Red, "Neal", 4, 12);
    st.placeAt(Side::Blue, "Adam", 3, 9);
    st.castlePart(Side::Blue, 5, 10);
    toy& me = UnitStage::unitOf(neal);
    me.damage = 40;
    eng::Object* m = UnitStage::moveOf(neal);
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_EQ(me.weight, 40 - 10);
    // Setting the flag directly skips the doubling that a real hit brings, so damage stays 40.
    // Enraged, the score adds to the weight already there: 5 plus 40 for the enemy and 40 for the
    // castle part is 85.
    m->getComponent<NealToy>()->hot = true;
    me.weight = 5;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_EQ(me.weight, 5 + 40 + 40);
}

// The target is a castle part at (4, 1), so the block spans columns 3 to 5 and rows 0 to 2. It
// holds the second part, the enemy and the ally.
TEST(BaxterSplash, TheLandingHitsTheBlockAroundTheTargetAndTheCastleOnce) {
    UnitStage st;
    eng::Object* baxter = st.placeAt(Side::Red, "Baxter", 4, 6);
    toy& me = UnitStage::unitOf(baxter);
    me.attackFinish = false;
    me.damage = 50;
    eng::Object* part = st.castlePart(Side::Blue, 4, 1);
    st.castlePart(Side::Blue, 3, 1);
    eng::Object* beside = st.placeAt(Side::Blue, "Adam", 5, 2);
    eng::Object* ally = st.placeAt(Side::Red, "Adam", 3, 2);
    for (eng::Object* u : {beside, ally})
        UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 1000;
    const int castle = st.castle(Side::Blue).lives, calls = st.attackTimes().calls;
    order(baxter, part);
    // One second is too short for the shot to land, so damage dealt at launch would fail the next
    // check.
    st.run(1.f);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle); // still in flight
    st.run(3.f);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - 50);
    EXPECT_EQ(UnitStage::unitOf(beside).lives, 950);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, 1000);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_TRUE(me.attackFinish);
}

TEST(BaxterSplash, ATargetGoneBeforeTheLandingStillEndsTheAttackOnce) {
    UnitStage st;
    eng::Object* baxter = st.placeAt(Side::Red, "Baxter", 4, 6);
    UnitStage::unitOf(baxter).attackFinish = false;
    eng::Object* target = st.placeAt(Side::Blue, "Adam", 4, 3);
    eng::Object* beside = st.placeAt(Side::Blue, "Adam", 4, 2);
    const int lives = UnitStage::unitOf(beside).lives, calls = st.attackTimes().calls;
    order(baxter, UnitStage::moveOf(target));
    st.run(0.7f);
    // The target goes before the landing, and the neighbour at (4, 2) must still be hurt.
    st.world().destroy(*UnitStage::moveOf(target));
    st.world().destroy(*target);
    st.run(3.f);
    // Damage is not set in this test, so any loss of lives is enough.
    EXPECT_LT(UnitStage::unitOf(beside).lives, lives);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

// Unlike Murphy's score, the candidate counts once here: min(100, 30) + min(100, 500) = 130. Two
// adjacent castle parts give 100 each, so 200.
TEST(BaxterScore, TheBlockSumsAndCastlePartsCountEach) {
    UnitStage st;
    eng::Object* baxter = st.placeAt(Side::Red, "Baxter", 4, 8);
    toy& me = UnitStage::unitOf(baxter);
    me.damage = 100;
    eng::Object* t = st.placeAt(Side::Blue, "Adam", 4, 5);
    eng::Object* n = st.placeAt(Side::Blue, "Adam", 5, 5);
    UnitStage::unitOf(t).lives = 30;
    UnitStage::unitOf(n).lives = 500;
    eng::Object* m = UnitStage::moveOf(baxter);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(t)));
    EXPECT_EQ(me.weight, 130);
    eng::Object* part = st.castlePart(Side::Blue, 0, 1);
    st.castlePart(Side::Blue, 1, 1);
    m->send("checkWeight", eng::ObjectRef(part));
    EXPECT_EQ(me.weight, 200);
    me.weight = 20;
    // The two enemies in row 5 touch this tile but add nothing; the stored weight only drops by
    // 10.
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 6)));
    EXPECT_EQ(me.weight, 20 - 10);
}

} // namespace
