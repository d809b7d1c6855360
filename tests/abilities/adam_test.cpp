// Adam's house: raised once, at the first turn change after he is placed, in front of him on his tile.
#include "tests/battle/support/unit_stage.h"

#include "abilities/adam_toy.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The house's lives come from firstLives with the fraction dropped: 333 * 1.5 = 499.5, which gives
// 499. An odd number is used so that the rounding shows.
TEST(AdamHouse, RisesOnceWithOneAndAHalfTimesHisLives) {
    UnitStage st;
    eng::Object* adam = st.place(Side::Red, "Adam", 2, 11);
    ASSERT_NE(adam, nullptr);
    toy& a = UnitStage::unitOf(adam);
    EXPECT_TRUE(a.termAct);
    a.firstLives = a.lives = 333;
    eng::Object* move = UnitStage::moveOf(adam);
    move->send("termAct");
    eng::Object* tile = st.tile(2, 11);
    // The tile now holds the house and Adam's move object. The order matters: the house has to be
    // child 0, ahead of Adam.
    ASSERT_EQ(tile->childCount(), 2);
    eng::Object* live = tile->child(0);
    EXPECT_EQ(live->name(), "live");
    EXPECT_EQ(live->tag(), "redHouse");
    EXPECT_EQ(tile->child(1), move);
    HouseHub* house = live->getComponent<HouseHub>();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->firstLives, 499);
    EXPECT_EQ(house->lives, 499);
    // The flag was set at placement and is cleared by the first message, so the second one below
    // finds it spent.
    EXPECT_FALSE(a.termAct);

    move->send("termAct"); // a second turn change builds nothing
    EXPECT_EQ(tile->childCount(), 2);
    EXPECT_EQ(st.world().findComponents<HouseHub>().size(), 1u);
}

// The house belongs to the tile, not to Adam: when his move object goes to (6, 4), the house
// remains as the one child of (6, 3).
TEST(AdamHouse, ABlueAdamBuildsABlueHouseThatStaysWhenHeLeaves) {
    UnitStage st;
    eng::Object* adam = st.place(Side::Blue, "Adam", 6, 3);
    eng::Object* move = UnitStage::moveOf(adam);
    move->send("termAct");
    eng::Object* tile = st.tile(6, 3);
    ASSERT_GE(tile->childCount(), 1);
    EXPECT_EQ(tile->child(0)->tag(), "blueHouse");
    move->send("move", eng::ObjectRef(st.tile(6, 4)));
    st.run(2.f);
    ASSERT_EQ(tile->childCount(), 1);
    EXPECT_EQ(tile->child(0)->tag(), "blueHouse");
    EXPECT_EQ(move->parent(), st.tile(6, 4));
}

// Adam and his house share (4, 7), next to the enemy on (4, 6). The scan yields one candidate for
// that tile, and it has to be the house, so enemies strike it before they can reach him.
TEST(AdamHouse, TheHouseStandsInFrontOfAdamForEnemyAttacks) {
    UnitStage st;
    eng::Object* adam = st.place(Side::Red, "Adam", 4, 7);
    UnitStage::moveOf(adam)->send("termAct");
    eng::Object* enemy = st.place(Side::Blue, "Baba", 4, 6);
    auto* chess = UnitStage::moveOf(enemy)->getComponent<ChessPiece>();
    ASSERT_NE(chess, nullptr);
    auto found = chess->candidatesAround({4, 6});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->tag(), "redHouse");
}

} // namespace
