// Jefferson's spear rush: the line tiles, the castle hit per tile, own units spared, the score.
#include "tests/abilities/support/ability_orders.h"

#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Stands units on a fresh board, clears attackFinish, orders Jefferson at a target and runs 1.5 s,
// then reads the outcome from lives and from the attackTimes call count. Together the cases fix
// the rush as the target's tile plus up to three more, each one whole target offset past the last.
// Scoring skips the order: checkWeight and placeWeight go straight to the move object, and the
// result is read from the unit's weight.
TEST(JeffersonRush, TheLineRunsThreeStepsOfTheTargetsOffset) {
    struct Case {
        int tdx, tdz;                                 // target offset from Jefferson at (2, 8)
        // Whole multiples of the target offset are hit. For (2, -1) the steps land on board tiles
        // (6, 6) and (8, 5), while (3, -2) lies between steps and stays unhurt.
        std::vector<std::pair<int, int>> hit, spared; // offsets
    } cases[] = {
        {1, -1, {{2, -2}, {3, -3}, {4, -4}}, {}},
        {2, -2, {{4, -4}, {6, -6}}, {{3, -3}, {5, -5}}},
        {2, -1, {{4, -2}, {6, -3}}, {{3, -2}}},
    };
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* j = st.placeAt(Side::Red, "Jefferson", 2, 8);
        toy& me = UnitStage::unitOf(j);
        me.attackFinish = false;
        me.damage = 25;
        eng::Object* target = st.placeAt(Side::Blue, "Adam", 2 + c.tdx, 8 + c.tdz);
        std::vector<eng::Object*> hit, spared;
        for (auto [dx, dz] : c.hit)
            hit.push_back(st.placeAt(Side::Blue, "Adam", 2 + dx, 8 + dz));
        for (auto [dx, dz] : c.spared)
            spared.push_back(st.placeAt(Side::Blue, "Adam", 2 + dx, 8 + dz));
        // 500 lives outlast the hit of 25, so one strike reads 475 and a second on the same unit
        // would show as 450.
        for (eng::Object* u : hit)
            UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 500;
        for (eng::Object* u : spared)
            UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 500;
        UnitStage::unitOf(target).firstLives = UnitStage::unitOf(target).lives = 500;
        const int calls = st.attackTimes().calls;
        order(j, UnitStage::moveOf(target));
        st.run(1.5f);
        EXPECT_EQ(UnitStage::unitOf(target).lives, 475);
        for (eng::Object* u : hit)
            EXPECT_EQ(UnitStage::unitOf(u).lives, 475) << c.tdx << "," << c.tdz;
        for (eng::Object* u : spared)
            EXPECT_EQ(UnitStage::unitOf(u).lives, 500) << c.tdx << "," << c.tdz;
        // One call for the whole rush, however many units it struck.
        EXPECT_EQ(st.attackTimes().calls - calls, 1);
    }
}

TEST(JeffersonRush, FourCastleTilesInLineAreFourHitsAndOwnUnitsAreSpared) {
    UnitStage st;
    eng::Object* j = st.placeAt(Side::Red, "Jefferson", 4, 5);
    toy& me = UnitStage::unitOf(j);
    me.attackFinish = false;
    me.damage = 10;
    eng::Object* part = st.castlePart(Side::Blue, 4, 4);
    // These fill z 3, 2 and 1, the three steps past the target part: four hits of 10 take 40 from
    // the one castle.
    for (int z = 3; z >= 1; --z)
        st.castlePart(Side::Blue, 4, z);
    const int castle = st.castle(Side::Blue).lives;
    order(j, part);
    st.run(1.5f);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - 40);

    UnitStage st2;
    eng::Object* j2 = st2.placeAt(Side::Red, "Jefferson", 4, 5);
    UnitStage::unitOf(j2).attackFinish = false;
    eng::Object* t = st2.placeAt(Side::Blue, "Adam", 4, 4);
    // On the first step behind the target, so its side spares it, not its place.
    eng::Object* ally = st2.placeAt(Side::Red, "Adam", 4, 3);
    const int lives = UnitStage::unitOf(ally).lives;
    order(j2, UnitStage::moveOf(t));
    st2.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, lives);
}

TEST(JeffersonRush, OffTheBoardStepsAreSkippedAndTheAttackEnds) {
    UnitStage st;
    eng::Object* j = st.placeAt(Side::Red, "Jefferson", 1, 1);
    UnitStage::unitOf(j).attackFinish = false;
    // With offset (-1, -1) the steps past the target start at (-1, -1), where there is no tile;
    // the attack must still end once.
    eng::Object* t = st.placeAt(Side::Blue, "Adam", 0, 0);
    const int calls = st.attackTimes().calls;
    order(j, UnitStage::moveOf(t));
    st.run(1.5f);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(JeffersonScore, TheCandidatePlusWhatStandsOnItsLine) {
    UnitStage st;
    eng::Object* j = st.placeAt(Side::Red, "Jefferson", 4, 8);
    toy& me = UnitStage::unitOf(j);
    me.damage = 100;
    eng::Object* t = st.placeAt(Side::Blue, "Adam", 5, 7);
    eng::Object* behind = st.placeAt(Side::Blue, "Adam", 6, 6);
    UnitStage::unitOf(t).lives = 40;
    // Worth only the damage of 100, while the candidate's 40 lives count in full: 140.
    UnitStage::unitOf(behind).lives = 500;
    eng::Object* m = UnitStage::moveOf(j);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(t)));
    EXPECT_EQ(me.weight, 140);
    // A nonzero start shows that placeWeight adjusts the weight already there, even below zero.
    me.weight = 3;
    m->send("placeWeight", eng::ObjectRef(st.tile(5, 8)));
    EXPECT_EQ(me.weight, 3 - 5);
}

} // namespace
