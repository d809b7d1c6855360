// Tailor's heal shot at the turn change; Yaro's poison marks, poison hits and its lifting.
#include "tests/battle/support/unit_stage.h"

#include "abilities/tailor_toy.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The expected lives rest on who is eligible. Left and right both miss 120 lives and both stand
// one column and two rows away, so only the column breaks the tie: column 3 wins over column 5,
// and 880 + 100 gives 980.
TEST(TailorHeal, TheMostWoundedWithinTwoTilesTiesToTheLowerColumn) {
    UnitStage st;
    eng::Object* tailor = st.placeAt(Side::Red, "Tailor", 4, 9);
    toy& me = UnitStage::unitOf(tailor);
    me.damage = 100;
    eng::Object* left = st.placeAt(Side::Red, "Adam", 3, 11);
    eng::Object* right = st.placeAt(Side::Red, "Adam", 5, 7);
    eng::Object* far = st.placeAt(Side::Red, "Adam", 7, 9);
    eng::Object* dying = st.placeAt(Side::Red, "Adam", 4, 10);
    for (eng::Object* u : {left, right, far, dying}) {
        UnitStage::unitOf(u).firstLives = 1000;
        UnitStage::unitOf(u).lives = 880;
    }
    // These two are worse off than the tied pair, so either would win the search if it were not
    // ruled out: one for standing three columns away, the other for its "death" tag.
    UnitStage::unitOf(far).lives = 10;
    UnitStage::unitOf(dying).lives = 1;
    UnitStage::moveOf(dying)->setTag("death");
    // Saved because the stage, not this test, decides the flag's starting value; the check is that
    // the heal leaves it unchanged.
    const bool finishedBefore = me.attackFinish;
    UnitStage::moveOf(tailor)->send("termAct");
    st.run(3.f);
    EXPECT_EQ(UnitStage::unitOf(left).lives, 980);
    EXPECT_EQ(UnitStage::unitOf(right).lives, 880);
    EXPECT_EQ(UnitStage::unitOf(far).lives, 10);
    EXPECT_EQ(UnitStage::unitOf(dying).lives, 1);
    EXPECT_EQ(me.attackFinish, finishedBefore); // the heal shot is no attack
    EXPECT_FALSE(UnitStage::moveOf(tailor)->getComponent<TailorToy>()->healTarget);
}

TEST(TailorHeal, AloneAndWoundedHeHealsHimselfUpToHisFirstLives) {
    UnitStage st;
    eng::Object* tailor = st.placeAt(Side::Red, "Tailor", 4, 9);
    toy& me = UnitStage::unitOf(tailor);
    me.damage = 100;
    // He misses 30 but heals for 100, so without the cap he would end 70 above his first lives.
    me.lives = me.firstLives - 30;
    UnitStage::moveOf(tailor)->send("termAct");
    st.run(3.f);
    EXPECT_EQ(me.lives, me.firstLives);
}

TEST(TailorHeal, NobodyWoundedNoShotATargetGoneNothingHealed) {
    UnitStage st;
    eng::Object* tailor = st.placeAt(Side::Red, "Tailor", 4, 9);
    eng::Object* launcher = tailor->findChild("Launcher");
    ASSERT_NE(launcher, nullptr);
    // Checked without running the stage, since the launcher would become active within this call,
    // as the second half of the test shows.
    UnitStage::moveOf(tailor)->send("termAct");
    EXPECT_FALSE(launcher->activeSelf());

    eng::Object* ally = st.placeAt(Side::Red, "Adam", 4, 10);
    UnitStage::unitOf(ally).lives -= 20;
    UnitStage::moveOf(tailor)->send("termAct");
    EXPECT_TRUE(launcher->activeSelf());
    // The reference is taken while the ally still exists. After the two destroy calls the raw
    // pointer must not be used, whereas the reference can still be tested and turns false.
    eng::ObjectRef gone(ally);
    // A unit consists of two objects, the move object and the body, so both are destroyed to make
    // the target vanish while the shot is under way.
    st.world().destroy(*UnitStage::moveOf(ally));
    st.world().destroy(*ally);
    st.run(3.f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(UnitStage::unitOf(tailor).lives, UnitStage::unitOf(tailor).firstLives);
}

TEST(TailorScore, TheLargestMissingLivesAroundTheGoalOrTheScanValue) {
    UnitStage st;
    eng::Object* tailor = st.placeAt(Side::Red, "Tailor", 4, 12);
    eng::Object* ally = st.placeAt(Side::Red, "Adam", 2, 8);
    UnitStage::unitOf(ally).lives -= 25;
    toy& me = UnitStage::unitOf(tailor);
    eng::Object* m = UnitStage::moveOf(tailor);
    // Stands in for the target scan's value. Beside the wounded ally it is replaced, not added to:
    // 25, not 28.
    me.weight = 3;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 9)));
    EXPECT_EQ(me.weight, 25);
    me.weight = 3;
    // The ally is five columns from this goal, so nobody wounded is in reach and the 3 stays.
    m->send("placeWeight", eng::ObjectRef(st.tile(7, 9)));
    EXPECT_EQ(me.weight, 3);
}

TEST(YaroPoison, MarksOnceHitsAQuarterFromTheSameChangeAndFollowsTheMarkedAway) {
    UnitStage st;
    eng::Object* yaro = st.placeAt(Side::Red, "Yaro", 4, 8);
    toy& me = UnitStage::unitOf(yaro);
    me.damage = 45; // marks 4, hits 11
    eng::Object* e = st.placeAt(Side::Blue, "Adam", 5, 7);
    eng::Object* far = st.placeAt(Side::Blue, "Adam", 7, 7);
    toy& te = UnitStage::unitOf(e);
    te.firstLives = te.lives = 500;
    const int farLives = UnitStage::unitOf(far).lives;
    eng::Object* m = UnitStage::moveOf(yaro);
    m->send("termAct");
    EXPECT_EQ(e->getComponent<ToyEffect>()->myStatue, "pos");
    // 500 - 11: the unit is marked and hit in the same call, and the mark's 4 does not come off
    // its lives.
    EXPECT_EQ(te.lives, 489);
    EXPECT_EQ(UnitStage::unitOf(far).lives, farLives);
    // it walks away: still poisoned, still hit, not marked again
    UnitStage::moveOf(e)->send("move", eng::ObjectRef(st.tile(8, 3)));
    // Lets the walk finish, so the second hit finds the unit four columns from Yaro.
    st.run(3.f);
    m->send("termAct");
    EXPECT_EQ(te.lives, 478);
    // Two turn changes have passed, yet there is still one stack: a unit already poisoned is hit
    // again without being marked again.
    EXPECT_EQ(e->getComponent<ToyEffect>()->poisoner, 1);
}

TEST(YaroPoison, AReplacedStatusTakesNoPoisonAndIsNotMarkedAgain) {
    UnitStage st;
    eng::Object* yaro = st.placeAt(Side::Red, "Yaro", 4, 8);
    UnitStage::unitOf(yaro).damage = 45;
    eng::Object* e = st.placeAt(Side::Blue, "Adam", 4, 7);
    toy& te = UnitStage::unitOf(e);
    te.firstLives = te.lives = 500;
    auto& probe = st.probe(e);
    te.react = true;
    eng::Object* m = UnitStage::moveOf(yaro);
    m->send("termAct");
    // Must stop the test on failure, because the next line reads the last entry of a list that
    // would otherwise be empty.
    ASSERT_EQ(probe.reacts, 1);
    EXPECT_EQ(probe.reactedTo.back().get(), e); // a poison hit has no attacker
    // Another status overwrites "pos". The unit still stands next to Yaro, so the unchanged 489
    // afterwards comes from the status and not from distance.
    e->getComponent<ToyEffect>()->affected("atbf", 5);
    m->send("termAct");
    EXPECT_EQ(te.lives, 489);
    EXPECT_EQ(e->getComponent<ToyEffect>()->myStatue, "atbf");
}

TEST(YaroPoison, HisDeathLiftsOneStackFromEachPoisonedUnitOnlyOnce) {
    UnitStage st;
    eng::Object* yaro = st.placeAt(Side::Red, "Yaro", 4, 8);
    UnitStage::unitOf(yaro).damage = 45;
    eng::Object* a = st.placeAt(Side::Blue, "Adam", 4, 7);
    eng::Object* b = st.placeAt(Side::Blue, "Adam", 3, 7);
    for (eng::Object* u : {a, b})
        UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 500;
    UnitStage::moveOf(yaro)->send("termAct");
    a->getComponent<ToyEffect>()->affected("pos", 4); // a second stack, from another poisoner
    toy& me = UnitStage::unitOf(yaro);
    // A blow of exactly his remaining lives kills him, with no attacker to credit.
    me.attacked(me.lives, nullptr);
    UnitStage::moveOf(yaro)->send("death"); // the body's removal sends it again
    // Two stacks less one. If the repeated "death" lifted poison again, this would be 0 and the
    // other poisoner's stack would be lost.
    EXPECT_EQ(a->getComponent<ToyEffect>()->poisoner, 1);
    EXPECT_EQ(a->getComponent<ToyEffect>()->myStatue, "pos");
    EXPECT_EQ(b->getComponent<ToyEffect>()->poisoner, 0);
}

} // namespace
