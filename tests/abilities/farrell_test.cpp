// Farrell's rage: below half his lives, once, for good; never on a hit that kills him.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/farrell_toy.h"
#include "engine/animator.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Checks a one-time change of state that is triggered by damage taken. The setup fixes lives at
// 100, so the threshold is 50, and records the starting damage for later comparison. Hits go
// straight into the unit's attacked call, so state and damage can be read at once without running
// the clock. The clock matters just for the death, which has to play out.
struct Farrell : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Farrell", 4, 10);
        enemy = st.place(Side::Blue, "Vudoz", 4, 5);
        ASSERT_TRUE(body && enemy);
        f = UnitStage::moveOf(body)->getComponent<FarrellToy>();
        ASSERT_NE(f, nullptr);
        me = &UnitStage::unitOf(body);
        me->firstLives = me->lives = 100;
        base = me->damage;
    }
    void hit(int d) { me->attacked(d, enemy); }
    UnitStage st;
    eng::Object* body = nullptr;
    eng::Object* enemy = nullptr;
    FarrellToy* f = nullptr;
    toy* me = nullptr;
    int base = 0;
};

TEST_F(Farrell, ExactlyHalfKeepsHimCalmTheNextHitEnragesHimOnce) {
    ASSERT_TRUE(me->react);
    const auto calm = body->getComponent<eng::Animator>()->controller();
    // 100 - 50 leaves exactly 50, which is not below half. The next hit leaves 49 and doubles the
    // damage, and three more hits down to 46 must not double it again.
    hit(50);
    EXPECT_FALSE(f->hot);
    EXPECT_EQ(me->damage, base);
    hit(1);
    EXPECT_TRUE(f->hot);
    EXPECT_EQ(me->damage, 2 * base);
    EXPECT_TRUE(f->ExtremeHot->activeSelf());
    EXPECT_NE(body->getComponent<eng::Animator>()->controller(), calm);
    for (int i = 0; i < 3; ++i)
        hit(1);
    EXPECT_EQ(me->damage, 2 * base);
}

TEST_F(Farrell, AHitThatKillsHimFromAboveHalfLetsTheDeathPlayOut) {
    const auto calm = body->getComponent<eng::Animator>()->controller();
    eng::ObjectRef ref = body->ref();
    // 100 - 500 is also below half, so the threshold alone would enrage him. The unchanged
    // controller shows that death takes precedence.
    hit(500);
    EXPECT_EQ(body->getComponent<eng::Animator>()->controller(), calm);
    EXPECT_FALSE(f->hot);
    st.run(5.f);
    EXPECT_FALSE(ref); // the end of the death clip took him off the board
}

TEST_F(Farrell, EnragedHeKeepsAwayFromEnemiesCalmHeLeavesTheScanScore) {
    st.placeAt(Side::Blue, "Vudoz", 0, 1);
    st.placeAt(Side::Blue, "Vudoz", 1, 0);
    st.placeAt(Side::Blue, "Vudoz", 0, 0); // on the goal itself
    st.castlePart(Side::Blue, 1, 1);       // castles do not count
    eng::Object* move = UnitStage::moveOf(body);
    me->weight = 7;
    move->send("placeWeight", eng::ObjectRef(st.tile(0, 0)));
    EXPECT_EQ(me->weight, 7);
    hit(60);
    ASSERT_TRUE(f->hot);
    me->weight = 7;
    move->send("placeWeight", eng::ObjectRef(st.tile(0, 0)));
    // Three enemy units on or next to the goal cost 50 each, taken off the 7 already there. That
    // is why the weight is set back to 7 before this second scoring.
    EXPECT_EQ(me->weight, 7 - 150);
}

} // namespace
