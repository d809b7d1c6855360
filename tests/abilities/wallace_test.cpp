// Wallace loses his deer below half his lives: double damage, move distance 1, slow glide, once.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/wallace_toy.h"
#include "engine/animator.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Gives a red Wallace 100 lives, so that half is exactly 50, and hits him through attacked() to
// see when he loses the deer. The loss shows in wl->dieDeer, in the damage compared with the base
// value stored here, and in the walking speed. A blue Vudoz is passed as the attacker.
struct Wallace : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Wallace", 4, 10);
        enemy = st.place(Side::Blue, "Vudoz", 4, 5);
        ASSERT_TRUE(body && enemy);
        wl = UnitStage::moveOf(body)->getComponent<WallaceToy>();
        ASSERT_NE(wl, nullptr);
        me = &UnitStage::unitOf(body);
        me->firstLives = me->lives = 100;
        base = me->damage;
        distance = me->moveDistance;
    }
    UnitStage st;
    eng::Object* body = nullptr;
    eng::Object* enemy = nullptr;
    WallaceToy* wl = nullptr;
    toy* me = nullptr;
    int base = 0, distance = 0;
};

TEST_F(Wallace, HalfKeepsTheDeerBelowHalfItDiesOnce) {
    me->attacked(50, enemy);
    EXPECT_FALSE(wl->dieDeer);
    EXPECT_EQ(me->damage, base);
    // The first hit left exactly 50, which is not below half; this one leaves 49 and brings the
    // change.
    me->attacked(1, enemy);
    EXPECT_TRUE(wl->dieDeer);
    EXPECT_EQ(me->damage, 2 * base);
    EXPECT_EQ(me->moveDistance, 1);
    EXPECT_FLOAT_EQ(wl->mWalkingSpeed, WallaceToy::kFootSpeed);
    me->attacked(1, enemy);
    // At 48 lives he is still below half, but a second doubling would give 4 * base.
    EXPECT_EQ(me->damage, 2 * base);
}

TEST_F(Wallace, OnFootHeGlidesAtFootSpeed) {
    me->attacked(60, enemy);
    ASSERT_TRUE(wl->dieDeer);
    UnitStage::moveOf(body)->send("move", eng::ObjectRef(st.tile(4, 8)));
    st.run(1.f);
    // The move object is ahead on the new tile while the body is still gliding after it.
    EXPECT_GT(eng::distance(body->transform().position(), UnitStage::moveOf(body)->transform().position()),
              0.5f);
    st.run(1.f);
    EXPECT_EQ(body->transform().position(), UnitStage::moveOf(body)->transform().position());
}

TEST_F(Wallace, AHitThatKillsHimKeepsTheDeathClip) {
    const auto set = body->getComponent<eng::Animator>()->controller();
    // Taken before the blow, because the body is gone after the run and a plain pointer would
    // dangle.
    eng::ObjectRef ref = body->ref();
    me->attacked(500, enemy);
    EXPECT_EQ(body->getComponent<eng::Animator>()->controller(), set);
    st.run(5.f);
    EXPECT_FALSE(ref);
}

} // namespace
