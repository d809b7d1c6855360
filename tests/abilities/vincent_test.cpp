// Vincent's boar: released once at his death, its charge dealt from the board as it stood then.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/vincent_toy.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

struct Vincent : ::testing::Test {
    void SetUp() override {
        body = st.placeAt(Side::Red, "Vincent", 4, 6);
        ASSERT_TRUE(body);
        v = UnitStage::moveOf(body)->getComponent<VincentToy>();
        ASSERT_NE(v, nullptr);
        me = &UnitStage::unitOf(body);
        me->damage = 7; // every trample and the ram deal 3
        castle = &st.castle(Side::Blue);
        castle->lives = 1000;
    }
    void kill() { me->attacked(me->lives + 100, nullptr); }
    toy& unit(Side s, int x, int z) {
        toy& t = UnitStage::unitOf(st.placeAt(s, "Vudoz", x, z));
        t.lives = 1000;
        return t;
    }
    UnitStage st;
    eng::Object* body = nullptr;
    VincentToy* v = nullptr;
    toy* me = nullptr;
    CastleHub* castle = nullptr;
};

TEST_F(Vincent, TheChargeTramplesTheWayToTheNearestCastlePartAndRamsItOnce) {
    st.castlePart(Side::Blue, 4, 0);
    st.castlePart(Side::Blue, 2, 0); // farther
    toy& onPath = unit(Side::Blue, 4, 4);
    toy& ally = unit(Side::Red, 4, 3);
    toy& aside = unit(Side::Blue, 6, 4);
    eng::Object& h = st.world().createObject("house", st.tile(4, 2), false);
    h.setTag("redHouse"); // a house of its own side is struck too
    HouseHub& house = h.addComponent<HouseHub>();
    house.firstLives = house.lives = 100;
    h.setActive(true);
    kill();
    ASSERT_TRUE(v->released());
    // dealt at once, on every client alike
    EXPECT_EQ(onPath.lives, 997);
    EXPECT_EQ(ally.lives, 1000);
    EXPECT_EQ(aside.lives, 1000);
    EXPECT_EQ(house.lives, 97);
    EXPECT_EQ(castle->lives, 997);
    ASSERT_NE(v->vincentBoar.get(), nullptr);
    EXPECT_EQ(v->vincentBoar->path().size(), 5u); // (4,5) … (4,1): the first tile within 1.5 of (4,0)
    eng::ObjectRef boar = v->boar;
    st.run(6.f);
    EXPECT_FALSE(boar); // the run was shown and the boar is gone
    EXPECT_EQ(castle->lives, 997);
    EXPECT_EQ(onPath.lives, 997);
}

TEST_F(Vincent, NextToTheCastleTheBoarRamsWithoutRunning) {
    st.castlePart(Side::Blue, 5, 5);
    kill();
    EXPECT_TRUE(v->vincentBoar->path().empty());
    EXPECT_EQ(castle->lives, 997);
}

TEST_F(Vincent, TheBodysRemovalDoesNotReleaseTheBoarAgain) {
    st.castlePart(Side::Blue, 4, 0);
    kill();
    const int after = castle->lives;
    st.world().destroy(*body);
    st.run(6.f);
    EXPECT_EQ(castle->lives, after);
}

TEST_F(Vincent, WithoutACastleOnTheBoardTheBoarStays) {
    // the stage's castles have no parts on the board until a test places them
    kill();
    EXPECT_TRUE(v->vincentBoar->path().empty());
    EXPECT_EQ(castle->lives, 1000);
}

// Half his damage, truncated, for the boar (7 gives 3, as every trample above shows); of the castle
// parts at the same distance the first one scanned is the goal: the smaller column, then the smaller
// row.
TEST(VincentBoarGoal, TiesGoToTheSmallerColumnThenTheSmallerRow) {
    struct Case {
        std::vector<std::pair<int, int>> parts;
        std::pair<int, int> goal;
    } cases[] = {
        {{{5, 0}, {3, 0}}, {3, 0}},   // two columns, equally far from (4, 6)
        {{{4, 12}, {4, 0}}, {4, 0}},  // one column, six rows either way
        {{{6, 2}, {2, 10}}, {2, 10}}, // four columns and four rows away both
    };
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* body = st.placeAt(Side::Red, "Vincent", 4, 6);
        auto* v = UnitStage::moveOf(body)->getComponent<VincentToy>();
        ASSERT_NE(v, nullptr);
        toy& me = UnitStage::unitOf(body);
        me.damage = 7;
        for (auto [x, z] : c.parts)
            st.castlePart(Side::Blue, x, z);
        me.attacked(me.lives + 100, nullptr);
        ASSERT_TRUE(v->released());
        ASSERT_NE(v->vincentBoar.get(), nullptr);
        EXPECT_EQ(v->vincentBoar->damage, 3);
        EXPECT_EQ(v->vincentBoar->attackTile.get(), st.tile(c.goal.first, c.goal.second))
            << c.parts[0].first << "," << c.parts[0].second;
    }
}

} // namespace
