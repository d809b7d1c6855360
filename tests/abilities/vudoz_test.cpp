// Vudoz fights with the walker handlers as they stand: castle parts of either colour strike the enemy
// castle, every target scores 0, destinations lose 10 per enemy around them.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/vudoz_toy.h"
#include "battle/castle_hub.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

TEST(Vudoz, WalkerScoresOnCornersCrowdsAndCastles) {
    UnitStage st;
    eng::Object* body = st.place(Side::Red, "Vudoz", 4, 10);
    ASSERT_NE(UnitStage::moveOf(body)->getComponent<VudozToy>(), nullptr);
    toy& me = UnitStage::unitOf(body);
    eng::Object* move = UnitStage::moveOf(body);
    // a corner: four tiles on the board
    st.placeAt(Side::Blue, "Vudoz", 0, 0);
    st.placeAt(Side::Blue, "Vudoz", 1, 1);
    move->send("placeWeight", eng::ObjectRef(st.tile(0, 0)));
    EXPECT_EQ(me.weight, me.damage - 20);
    // eight enemies around a goal, a castle part and a house beside them change nothing
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) st.placeAt(Side::Blue, "Vudoz", 5 + dx, 4 + dz);
    st.castlePart(Side::Blue, 7, 4);
    move->send("placeWeight", eng::ObjectRef(st.tile(5, 4)));
    EXPECT_EQ(me.weight, me.damage - 80);
    me.weight = 9;
    move->send("checkWeight", eng::ObjectRef(st.castlePart(Side::Blue, 3, 9)));
    EXPECT_EQ(me.weight, 0);
}

TEST(Vudoz, AnOwnColouredCastlePartStillStrikesTheEnemyCastle) {
    UnitStage st;
    eng::Object* body = st.place(Side::Red, "Vudoz", 4, 10);
    toy& me = UnitStage::unitOf(body);
    const int own = st.castle(Side::Red).lives, enemy = st.castle(Side::Blue).lives;
    tt::testing::orderAttack(body, st.castlePart(Side::Red, 4, 9));
    st.run(1.5f);
    EXPECT_EQ(st.castle(Side::Red).lives, own);
    EXPECT_EQ(st.castle(Side::Blue).lives, enemy - me.damage);
    EXPECT_TRUE(me.attackFinish);
}

} // namespace
