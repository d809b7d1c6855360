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

// The fire's burn is 0.4 of his damage, truncated: 24 gives 9, 25 gives 10.
TEST(Esteban, TheFireBurnsWithFourTenthsOfHisDamageTruncated) {
    struct Case {
        int damage, burn;
    } cases[] = {{24, 9}, {25, 10}, {10, 4}, {2, 0}};
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* body = st.place(Side::Red, "Esteban", 4, 9);
        UnitStage::unitOf(body).damage = c.damage;
        eng::Object* e = st.placeAt(Side::Blue, "Vudoz", 5, 7);
        UnitStage::unitOf(e).lives = 1000;
        tt::testing::orderAttack(body, UnitStage::moveOf(e));
        st.run(4.f);
        ASSERT_EQ(st.hub().EndTermAct->childCount(), 1) << c.damage;
        EXPECT_EQ(st.hub().EndTermAct->child(0)->getComponent<FireTile>()->damage, c.burn) << c.damage;
    }
}

// His glide puts the body on the move object once it is closer than 0.08 (the other sliders: 0.06).
TEST(Esteban, TheGlideSnapsOntoTheTileWithinEightHundredths) {
    struct Case {
        float gap;
        bool snapped;
    } cases[] = {{0.07f, true}, {0.079f, true}, {0.09f, false}};
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* body = st.place(Side::Red, "Esteban", 4, 9);
        eng::Object* move = UnitStage::moveOf(body);
        // so slow that walking covers nothing of the gap: only the snap puts him on the tile
        move->getComponent<EstebanToy>()->mWalkingSpeed = 0.001f;
        move->send("move", eng::ObjectRef(st.tile(4, 10)));
        const eng::Vec3 goal = move->transform().position();
        body->transform().setPosition(goal - eng::Vec3{0, 0, c.gap});
        st.run(0.05f);
        EXPECT_EQ(eng::nearlyEqual(body->transform().position(), goal, 1e-5f), c.snapped) << c.gap;
    }
}

} // namespace
