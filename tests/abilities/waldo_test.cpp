// Waldo converts the enemy pawns beside him at each turn change, after the hub's pass over the teams.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/waldo_toy.h"
#include "battle/battle_hub.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

struct Waldo : ::testing::Test {
    void SetUp() override {
        body = st.placeAt(Side::Blue, "Waldo", 4, 7);
        ASSERT_TRUE(body);
        ASSERT_NE(UnitStage::moveOf(body)->getComponent<WaldoToy>(), nullptr);
        me = &UnitStage::unitOf(body);
    }
    UnitStage st;
    eng::Object* body = nullptr;
    toy* me = nullptr;
};

TEST_F(Waldo, EnemyPawnsBesideHimChangeSidesWithFullLivesOthersStay) {
    eng::Object* diagonal = st.placeAt(Side::Red, "Vudoz", 5, 8);
    eng::Object* wounded = st.placeAt(Side::Red, "Vudoz", 3, 7);
    eng::Object* far = st.placeAt(Side::Red, "Vudoz", 6, 7);
    eng::Object* rook = st.placeAt(Side::Red, "Farrell", 4, 8);
    toy& w = UnitStage::unitOf(wounded);
    const int full = w.firstLives;
    w.lives = 1;
    // a red turn change: the hub's pass sends "termAct", Waldo's pawns change sides after it
    tt::testing::attackPhase(st, "red", 1, 0.1f);
    for (eng::Object* p : {diagonal, wounded}) {
        EXPECT_EQ(p->parent(), st.hub().team(Side::Blue));
        EXPECT_EQ(UnitStage::unitOf(p).TeamDir, 1);
        EXPECT_EQ(UnitStage::moveOf(p)->tag(), "blueTile");
        EXPECT_TRUE(UnitStage::unitOf(p).attackFinish); // it waits for blue's turn
    }
    EXPECT_EQ(w.lives, full);
    EXPECT_EQ(far->parent(), st.hub().team(Side::Red));
    EXPECT_EQ(rook->parent(), st.hub().team(Side::Red));
    EXPECT_EQ(UnitStage::moveOf(rook)->tag(), "redTile");
}

TEST_F(Waldo, APawnJoiningTheSideThatJustMovedTakesPartInItsAttackPhase) {
    eng::Object* pawn = st.placeAt(Side::Red, "Vudoz", 4, 8);
    UnitStage::unitOf(pawn).lives = 1000;
    eng::Object* enemy = st.placeAt(Side::Red, "Farrell", 4, 9); // in the converted pawn's reach
    UnitStage::unitOf(enemy).lives = 1000;
    auto& probe = st.probe(pawn);
    tt::testing::attackPhase(st, "blue", 2, 0.1f);
    ASSERT_EQ(pawn->parent(), st.hub().team(Side::Blue));
    EXPECT_EQ(UnitStage::unitOf(pawn).TeamDir, 1);
    EXPECT_FALSE(UnitStage::unitOf(pawn).attackFinish);
    st.run(6.f);
    // it keeps its old name, and the hub still takes its target order
    ASSERT_GE(probe.saved.size(), 1u);
    EXPECT_EQ(probe.saved[0].get(), UnitStage::moveOf(enemy));
    EXPECT_FALSE(st.world().log().contains("not a unit of the attacking side"));
}

// A Jerome tomb keeps its side's tag, so it is an enemy pawn like any other: it changes sides, still a
// tomb (attack-locked, its figure hidden), with the full lives of its level, and rises on Waldo's side.
TEST_F(Waldo, AnEnemyPawnsTombChangesSidesAndRisesOnHisSide) {
    eng::Object* jerome = st.placeAt(Side::Red, "Jerome", 3, 8);
    toy& j = UnitStage::unitOf(jerome);
    const int full = j.firstLives;
    j.attacked(j.lives + 100, nullptr); // the tomb rises on his tile
    ASSERT_TRUE(j.tomb);
    ASSERT_EQ(UnitStage::moveOf(jerome)->tag(), "redTile");
    tt::testing::attackPhase(st, "red", 1, 0.1f);
    EXPECT_EQ(jerome->parent(), st.hub().team(Side::Blue));
    EXPECT_EQ(j.TeamDir, 1);
    EXPECT_EQ(UnitStage::moveOf(jerome)->tag(), "blueTile");
    EXPECT_TRUE(j.tomb);
    EXPECT_TRUE(j.lockAttack);
    EXPECT_EQ(j.lives, full);
    for (int i = 0; i < 2; ++i) // the next two turn changes
        UnitStage::moveOf(jerome)->send("termAct");
    EXPECT_FALSE(j.tomb);
    EXPECT_EQ(jerome->parent(), st.hub().team(Side::Blue));
    EXPECT_EQ(UnitStage::moveOf(jerome)->tag(), "blueTile");
}

} // namespace
