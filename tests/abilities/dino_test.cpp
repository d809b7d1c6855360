// Dino crouches on arrival, stands up when hit and crouches again two turn changes after his last hit.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/dino_toy.h"
#include "engine/animator.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Dino has 1000 lives, so the hits of 1 cannot kill him. The tests compare his own state with the
// animator's flag, as the two have to change together.
struct Dino : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Dino", 4, 10);
        enemy = st.place(Side::Blue, "Vudoz", 4, 5);
        ASSERT_TRUE(body && enemy);
        d = UnitStage::moveOf(body)->getComponent<DinoToy>();
        ASSERT_NE(d, nullptr);
        me = &UnitStage::unitOf(body);
        me->lives = 1000;
    }
    bool crouchBool() { return body->getComponent<eng::Animator>()->getBool("Crouch"); }
    // Sent straight to his move object: one message stands for one turn change in his count.
    void turnChange() { UnitStage::moveOf(body)->send("termAct"); }
    UnitStage st;
    eng::Object* body = nullptr;
    eng::Object* enemy = nullptr;
    DinoToy* d = nullptr;
    toy* me = nullptr;
};

TEST_F(Dino, PlacedCrouchedHeTakesNoPartInTheAttackPhase) {
    EXPECT_TRUE(d->crouched());
    EXPECT_TRUE(crouchBool());
    EXPECT_NE(st.world().find("KneeDown(Clone)"), nullptr);
    auto& probe = st.probe(body);
    // An enemy on the next tile gives him something to attack, so the empty record below comes
    // from his crouch and not from a lack of targets.
    st.placeAt(Side::Blue, "Vudoz", 4, 9);
    tt::testing::attackPhase(st, "red", 1, 3.f);
    EXPECT_EQ(probe.saved.size(), 0u);
    st.run(2.f);
    EXPECT_EQ(st.world().find("KneeDown(Clone)"), nullptr); // the effect removed itself
}

// Trace: hit, change (1), hit (back to 0), change (1, still standing), change (2, he crouches).
// Without the restart he would already crouch at the second change.
TEST_F(Dino, AHitStandsHimUpEachHitRestartsTheCountTheSecondTurnChangeCrouches) {
    me->attacked(1, enemy);
    EXPECT_FALSE(d->crouched());
    EXPECT_FALSE(crouchBool());
    turnChange();
    me->attacked(1, enemy); // restarts the count
    turnChange();
    EXPECT_FALSE(d->crouched());
    turnChange();
    EXPECT_TRUE(d->crouched());
    EXPECT_TRUE(crouchBool());
    EXPECT_EQ(d->prTurn, 0);
    turnChange(); // crouched: nothing counts
    EXPECT_EQ(d->prTurn, 0);
}

} // namespace
