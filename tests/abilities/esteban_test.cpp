// Esteban's landing strikes and lays a fire tile that burns enemies for four turn starts.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/esteban_toy.h"
#include "battle/battle_hub.h"
#include "battle/house.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(Esteban, TheLandingStrikesAndLaysAFireThatBurnsFourTimes) {
    UnitStage st;
    eng::Object* body = st.place(Side::Red, "Esteban", 4, 9);
    ASSERT_NE(UnitStage::moveOf(body)->getComponent<EstebanToy>(), nullptr);
    toy& me = UnitStage::unitOf(body);
    me.damage = 10;
    eng::Object* e = st.placeAt(Side::Blue, "Vudoz", 5, 7); // a knight's jump away
    toy& enemy = UnitStage::unitOf(e);
    enemy.lives = 1000;
    const int calls = st.attackTimes().calls;
    tt::testing::orderAttack(body, UnitStage::moveOf(e));
    st.run(4.f);
    EXPECT_EQ(enemy.lives, 990);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    eng::Object* holder = st.hub().EndTermAct.get();
    ASSERT_EQ(holder->childCount(), 1);
    eng::Object* fire = holder->child(0);
    FireTile* f = fire->getComponent<FireTile>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->damage, 4);
    EXPECT_EQ(fire->transform().tileX(), 5);
    EXPECT_EQ(fire->transform().tileZ(), 7);
    eng::ObjectRef ref = fire;
    for (int i = 0; i < 5; ++i)
        fire->send("endTermAct");
    EXPECT_EQ(enemy.lives, 990 - 4 * 4);
    st.run(3.f);
    EXPECT_FALSE(ref); // it removed itself after its last burn
}

TEST(Esteban, AFireIsLaidEvenWhenTheTargetIsGoneByTheLanding) {
    UnitStage st;
    eng::Object* body = st.place(Side::Red, "Esteban", 4, 9);
    eng::Object* e = st.placeAt(Side::Blue, "Vudoz", 5, 7);
    tt::testing::orderAttack(body, UnitStage::moveOf(e));
    st.run(0.6f);
    st.world().destroy(*e);
    st.run(4.f);
    EXPECT_TRUE(UnitStage::unitOf(body).attackFinish);
    EXPECT_EQ(st.hub().EndTermAct->childCount(), 1);
}

} // namespace
