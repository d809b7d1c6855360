// How long the leaps take: Nero's and Rudolph's move leap, attack leap out and flight home, and the two
// legs of a bite of Hunter's dogs. Frames of 0.01 s, one flight step each.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/hunter_dogs.h"
#include "abilities/hunter_toy.h"
#include "abilities/leaper.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

constexpr float kFrame = 0.01f;
constexpr float kSlack = 0.03f; // about the last step below the landing height, and a frame either way

// Steps the board until `done` holds; the seconds it took (or -1 after `limit`).
template <class F> float timeUntil(UnitStage& st, F done, float limit = 5) {
    float t = 0;
    while (!done()) {
        if (t > limit) return -1;
        st.world().step(kFrame);
        t += kFrame;
    }
    return t;
}

// The clock time at which an arc with its top at `apex`, starting at height y0, is down at -0.02.
float clockToLanding(float apex, float y0) {
    const float g = 9.8f, ty = std::sqrt(2 * g * (apex - y0));
    return (ty + std::sqrt(ty * ty - 2 * g * (-0.02f - y0))) / g;
}

struct LeapCase {
    const char* toy;
    float move, out, home; // seconds
};

std::ostream& operator<<(std::ostream& o, const LeapCase& c) {
    return o << c.toy;
}

struct Leaps : ::testing::TestWithParam<LeapCase> {};

TEST_P(Leaps, MoveOutAndHomeBetweenTwoTiles) {
    const LeapCase& c = GetParam();
    UnitStage st;
    eng::Object* me = st.placeAt(Side::Red, c.toy, 4, 8);
    ASSERT_TRUE(me);
    auto* leaper = UnitStage::moveOf(me)->getComponent<Leaper>();
    ASSERT_NE(leaper, nullptr);
    toy& u = UnitStage::unitOf(me);
    u.damage = 10;

    UnitStage::moveOf(me)->send("move", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_NEAR(timeUntil(st, [&] { return !leaper->leaping(); }), c.move, kSlack) << "move leap";

    eng::Object* e = st.placeAt(Side::Blue, "Murphy", 5, 8); // a knight's move and a diagonal away
    toy& eu = UnitStage::unitOf(e);
    eu.firstLives = eu.lives = 500;
    eu.attackFinish = true;
    u.attackFinish = false;
    order(me, UnitStage::moveOf(e));
    EXPECT_NEAR(timeUntil(st, [&] { return eu.lives < 500; }), c.out, kSlack) << "leap out";
    // aimed home from where he came down, then lifted for the picture until the next step
    EXPECT_NEAR(me->transform().position().y, 1.f, 1e-4f);
    EXPECT_NEAR(timeUntil(st, [&] { return u.attackFinish; }), c.home, kSlack) << "flight home";
    EXPECT_TRUE(eng::nearlyEqual(me->transform().position(), UnitStage::moveOf(me)->transform().position()));
}

INSTANTIATE_TEST_SUITE_P(Leapers, Leaps,
                         ::testing::Values(LeapCase{"Nero", 0.95f, 0.71f, 0.89f},
                                           LeapCase{"Rudolph", 0.95f, 0.71f, 0.89f}));

// A bite: out at twice the scene's clock, home at 1.6 times, lifted to 0.3 when it turns for home,
// running all the way home and standing still there.
TEST(DogLegs, OutAtTwiceTheClockHomeAtOnePointSixRunningAndLifted) {
    UnitStage st;
    eng::Object* hunter = st.placeAt(Side::Red, "Hunter", 4, 9);
    auto* h = UnitStage::moveOf(hunter)->getComponent<HunterToy>();
    ASSERT_TRUE(h && h->hunterDogs);
    eng::Object* dog = h->hunterDogs->child(0);
    auto* d = dog->getComponent<hunterDogs>();
    ASSERT_TRUE(d && d->myPosition);
    eng::Object* enemy = st.placeAt(Side::Blue, "Murphy", 4, 7);
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 500;
    d->damage = 7;
    d->attack(enemy);
    const float out = timeUntil(st, [&] { return e.lives < 500; });
    EXPECT_NEAR(out, clockToLanding(d->max_height, 0) / 2, kSlack);
    EXPECT_NEAR(dog->transform().position().y, 0.3f, 1e-4f); // turned for home, lifted
    const float homeY = d->myPosition->transform().position().y;
    int steps = 0, running = 0; // flight steps home, and those with "Run" set
    const float home = timeUntil(st, [&] {
        if (!d->leaping()) return true;
        if (steps++ > 0) running += looks::getBool(dog, "Run");
        return false;
    });
    EXPECT_NEAR(home, clockToLanding(d->max_height, 0) / 1.6f, kSlack + kFrame)
        << "home from y 0 to " << homeY;
    EXPECT_EQ(running, steps - 1);
    EXPECT_FALSE(looks::getBool(dog, "Run"));
    EXPECT_TRUE(eng::nearlyEqual(dog->transform().position(), d->myPosition->transform().position()));
    EXPECT_EQ(e.lives, 493);
    EXPECT_EQ(d->bites(), 1);
}

// Sent again while a bite is in the air, the dog keeps that leap and its bite, and takes the new
// order as its next leap from home: two bites, the second a full flight home and out after the first
// (it used to give up the leap in the air, and the first bite was lost).
TEST(DogLegs, ADogSentAgainMidLeapBitesForEachOrder) {
    UnitStage st;
    eng::Object* hunter = st.placeAt(Side::Red, "Hunter", 4, 9);
    auto* h = UnitStage::moveOf(hunter)->getComponent<HunterToy>();
    ASSERT_TRUE(h && h->hunterDogs);
    auto* d = h->hunterDogs->child(0)->getComponent<hunterDogs>();
    eng::Object* enemy = st.placeAt(Side::Blue, "Murphy", 4, 7);
    toy& e = UnitStage::unitOf(enemy);
    e.firstLives = e.lives = 500;
    d->damage = 7;
    d->attack(enemy);
    st.run(0.2f);
    d->damage = 9; // the second order's bite
    d->attack(enemy);
    const float first = timeUntil(st, [&] { return e.lives < 500; });
    EXPECT_NEAR(first + 0.2f, clockToLanding(d->max_height, 0) / 2, kSlack) << "the first leap goes on";
    EXPECT_EQ(e.lives, 493);
    const float second = timeUntil(st, [&] { return e.lives < 493; });
    EXPECT_NEAR(second, clockToLanding(d->max_height, 0) * (1 / 1.6f + 1 / 2.f), 2 * kSlack + kFrame)
        << "home, then out again";
    EXPECT_EQ(e.lives, 484);
    st.run(3);
    EXPECT_EQ(d->bites(), 2);
    EXPECT_FALSE(d->leaping());
    EXPECT_TRUE(eng::nearlyEqual(d->transform().position(), d->myPosition->transform().position()));
}

} // namespace
