// Hunter's dog pack: N dogs absorb N + 1 hits, bites on the attacker, a dog lost to a castle shot, the
// pack carried on a walk; his distance score.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/hunter_dogs.h"
#include "abilities/hunter_toy.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Tests a unit whose dog pack takes hits in his place, along with his target scoring and his shot.
// This helper builds the stage, the unit and a pointer to his ability, and its members must stay
// in this order because each initializer uses the one before it. Hits are applied directly, and
// the dog count drops at once, while bites and the removal of dogs play out as the clock runs.
// Walks and scores are started by messages to the move object.
struct Pack {
    UnitStage st;
    eng::Object* hunter = st.placeAt(Side::Red, "Hunter", 4, 9);
    HunterToy* h = UnitStage::moveOf(hunter)->getComponent<HunterToy>();
    toy& me() { return UnitStage::unitOf(hunter); }
};

TEST(HunterPack, AnEnemyHitSendsTheWholePackAndCostsTheFirstDog) {
    Pack p;
    ASSERT_NE(p.h, nullptr);
    ASSERT_EQ(p.h->dogs(), 3);
    p.me().damage = 55;
    eng::Object* enemy = p.st.placeAt(Side::Blue, "Murphy", 4, 8);
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 500;
    const int full = p.me().firstLives;
    p.me().attacked(full * 4, enemy); // lethal without the pack
    EXPECT_EQ(p.me().lives, full);
    EXPECT_FALSE(p.me().dying());
    EXPECT_EQ(p.h->dogs(), 2);
    p.st.run(4.f);
    // All three dogs bite, including the one this hit costs, although the count already reads 2.
    // At 55 damage a bite takes 22, four tenths of it, so 500 - 66 leaves 434.
    EXPECT_EQ(e.lives, 500 - 3 * 22);
    EXPECT_EQ(p.h->dogs(), 2);
    int dogsLeft = 0;
    for (auto* d : p.st.world().findComponents<hunterDogs>())
        dogsLeft += d != nullptr;
    EXPECT_EQ(dogsLeft, 2); // the first one died at its slot
}

TEST(HunterPack, ThreeDogsAbsorbFourHitsTheFifthGoesThrough) {
    Pack p;
    eng::Object* enemy = p.st.placeAt(Side::Blue, "Murphy", 4, 8);
    // Plenty of lives, so that the repeated bites cannot kill the attacker before the fifth hit.
    UnitStage::unitOf(enemy).firstLives = UnitStage::unitOf(enemy).lives = 5000;
    const int full = p.me().firstLives;
    // Three hits use up the three dogs and the fourth is still absorbed. After that the pack
    // reference is empty, and the fifth hit takes its full 10 lives.
    for (int i = 0; i < 4; ++i) {
        p.me().attacked(10, enemy);
        EXPECT_EQ(p.me().lives, full) << i;
        p.st.run(3.f);
    }
    EXPECT_FALSE(p.h->hunterDogs);
    p.me().attacked(10, enemy);
    EXPECT_EQ(p.me().lives, full - 10);
}

TEST(HunterPack, AHitWithoutAnEnemyUnitCostsADogWithoutABite) {
    Pack p;
    // With no attacker there is nobody to bite, yet the hit is still absorbed and a dog is still
    // lost.
    p.me().attacked(30, nullptr); // a castle shot
    EXPECT_EQ(p.me().lives, p.me().firstLives);
    p.st.run(1.f);
    EXPECT_EQ(p.h->dogs(), 2);
}

TEST(HunterPack, ThePackWalksWithHimAndStandsAloneOnArrival) {
    UnitStage st;
    eng::Object* hunter = st.place(Side::Red, "Hunter", 4, 9); // deployed where it stands
    auto* h = UnitStage::moveOf(hunter)->getComponent<HunterToy>();
    eng::Object* pack = h->hunterDogs.get();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->parent(), nullptr);
    // Must be measured before the move order, as it is the resting distance that the arrival is
    // compared with.
    const eng::Vec3 offset = pack->transform().position() - hunter->transform().position();
    UnitStage::moveOf(hunter)->send("move", eng::ObjectRef(st.tile(5, 11)));
    // Attaching the pack to the body as soon as the order arrives is what carries it along; on
    // arrival it is detached again.
    EXPECT_EQ(pack->parent(), hunter);
    st.run(3.f);
    EXPECT_EQ(pack->parent(), nullptr);
    // carried (and turned) with the body: it stays as close to him as it stood
    EXPECT_NEAR(eng::distance(pack->transform().position(), hunter->transform().position()), offset.length(),
                0.1f);
    EXPECT_LT(eng::distance(hunter->transform().position(), {5, 0.02f, 11}), 0.01f);
}

TEST(HunterScore, DistanceForTargetsAndThirtyLessPerEnemyAroundTheGoal) {
    Pack p;
    eng::Object* a = p.st.placeAt(Side::Blue, "Murphy", 5, 7);
    eng::Object* b = p.st.placeAt(Side::Blue, "Murphy", 2, 8);
    eng::Object* m = UnitStage::moveOf(p.hunter);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(a)));
    // From (4, 9) to (5, 7) is 1 across and 2 along, and to (2, 8) it is 2 across and 1 along.
    // Both score 2, not the sum of 3.
    EXPECT_EQ(p.me().weight, 2);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(b)));
    EXPECT_EQ(p.me().weight, 2);
    m->send("placeWeight", eng::ObjectRef(p.st.tile(3, 7)));
    // Around (3, 7) just the enemy at (2, 8) is adjacent; the one at (5, 7) is two tiles off and
    // costs nothing. The score starts from his damage and replaces the 2 left by the previous
    // check.
    EXPECT_EQ(p.me().weight, p.me().damage - 30);
}

TEST(HunterShot, TheLandingEndsTheAttackOnceEvenWithTheTargetGone) {
    Pack p;
    p.me().attackFinish = false;
    eng::Object* t = p.st.placeAt(Side::Blue, "Murphy", 5, 7);
    const int calls = p.st.attackTimes().calls;
    order(p.hunter, UnitStage::moveOf(t));
    p.st.run(0.7f);
    // The move object is looked up through the unit, so it has to be destroyed before the unit is.
    p.st.world().destroy(*UnitStage::moveOf(t));
    p.st.world().destroy(*t);
    p.st.run(3.f);
    EXPECT_EQ(p.st.attackTimes().calls - calls, 1);
}

} // namespace
