// Eve's walk nerf on the units she hits, and her preference for the costliest movers.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/eve_toy.h"
#include "battle/castle_hub.h"
#include "battle/toy_effect.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Drives attacks and target scoring on a small board with one red attacker. Each test gets a new
// stage and attacker from the setup. The attack tests place a target, order a blow and run the
// stage clock 1.5 seconds so that it lands before lives and move energy are read. The scoring test
// sends messages to the move object and reads the weight from the unit.
struct Eve : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Eve", 4, 9);
        ASSERT_TRUE(body);
        ASSERT_NE(UnitStage::moveOf(body)->getComponent<EveToy>(), nullptr);
        me = &UnitStage::unitOf(body);
    }
    UnitStage st;
    eng::Object* body = nullptr;
    toy* me = nullptr;
};

TEST_F(Eve, TwoHitsAddTwelveToTheMoveEnergyAndLeaveRootEffectsThatGoAway) {
    eng::Object* e = st.placeAt(Side::Blue, "Vudoz", 4, 8);
    toy& enemy = UnitStage::unitOf(e);
    enemy.lives = 1000;
    enemy.moveEnergy = 3;
    for (int i = 0; i < 2; ++i) {
        tt::testing::orderAttack(body, UnitStage::moveOf(e));
        st.run(1.5f);
        EXPECT_TRUE(me->attackFinish);
    }
    // Both blows add the same amount and they stack: 3 + 6 + 6 = 15.
    EXPECT_EQ(enemy.moveEnergy, 15);
    EXPECT_EQ(enemy.lives, 1000 - 2 * me->damage);
    EXPECT_NE(st.world().find("EveRoot(Clone)"), nullptr);
    st.run(3.f);
    EXPECT_EQ(st.world().find("EveRoot(Clone)"), nullptr);
}

TEST_F(Eve, TheNerfAlsoLandsOnAUnitTheBlowKills) {
    eng::Object* e = st.placeAt(Side::Blue, "Vudoz", 4, 8);
    toy& enemy = UnitStage::unitOf(e);
    enemy.lives = 1;
    // Read before the blow, because the nerf is checked as a difference from the unit's own
    // starting energy.
    const int energy = enemy.moveEnergy;
    tt::testing::orderAttack(body, UnitStage::moveOf(e));
    st.run(1.5f);
    EXPECT_EQ(enemy.moveEnergy, energy + EveToy::kWalkNerf);
}

TEST_F(Eve, ACastleHitCarriesNoNerf) {
    eng::Object* part = st.castlePart(Side::Blue, 4, 8);
    const int before = st.castle(Side::Blue).lives;
    tt::testing::orderAttack(body, part);
    st.run(1.5f);
    EXPECT_EQ(st.castle(Side::Blue).lives, before - me->damage);
    EXPECT_TRUE(me->attackFinish);
}

TEST_F(Eve, TargetScores) {
    eng::Object* slow = st.placeAt(Side::Blue, "Vudoz", 3, 8);
    UnitStage::unitOf(slow).moveEnergy = 7;
    eng::Object* move = UnitStage::moveOf(body);
    move->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(slow)));
    EXPECT_EQ(me->weight, 7);
    move->send("checkWeight", eng::ObjectRef(st.castlePart(Side::Blue, 5, 8)));
    EXPECT_EQ(me->weight, 1);
    eng::Object& h = st.world().createObject("house", st.tile(5, 9), false);
    h.setTag("blueHouse");
    // The weight still holds 1 from the castle part, so reading 0 shows that the house was scored
    // and overwrote it.
    move->send("checkWeight", eng::ObjectRef(&h));
    EXPECT_EQ(me->weight, 0);
}

} // namespace
