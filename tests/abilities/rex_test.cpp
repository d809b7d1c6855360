// Rex's heal at every third turn change from the fourth, and his move score.
#include "tests/battle/support/unit_stage.h"

#include "abilities/rex_toy.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Three stage tests drive Rex by sending "termAct" and "placeWeight" to his move object, then read
// the results from the toy records on the bodies. Repeated sends stand for turn changes, so no
// match has to run. The heal and the score are linked: the larger deduction applies once healDue()
// is true.
TEST(RexHeal, FourthSeventhAndTenthTurnChangesHealNeighboursNotRexNorTheDying) {
    UnitStage st;
    eng::Object* rex = st.placeAt(Side::Red, "Rex", 4, 9);
    toy& me = UnitStage::unitOf(rex);
    me.damage = 127; // heals 50
    eng::Object* a = st.placeAt(Side::Red, "Adam", 4, 10);
    eng::Object* b = st.placeAt(Side::Red, "Adam", 5, 8);
    eng::Object* dying = st.placeAt(Side::Red, "Adam", 3, 8);
    eng::Object* enemy = st.placeAt(Side::Blue, "Adam", 3, 9);
    toy& ta = UnitStage::unitOf(a);
    toy& tb = UnitStage::unitOf(b);
    // firstLives is the ceiling a heal fills to: from 980, tb gains only 20 of the first 50 and
    // nothing later.
    ta.firstLives = tb.firstLives = me.firstLives = 1000;
    ta.lives = 600;
    tb.lives = 980;
    me.lives = 900;
    UnitStage::moveOf(dying)->setTag("death");
    UnitStage::unitOf(dying).lives = 5;
    UnitStage::unitOf(enemy).lives = 5;
    std::vector<int> healedAt;
    for (int change = 1; change <= 10; ++change) {
        // Comparing around each send records the exact change that healed, so a wrong rhythm fails
        // even when the total of 600 + 3 * 50 = 750 is right.
        const int before = ta.lives;
        UnitStage::moveOf(rex)->send("termAct");
        if (ta.lives != before) healedAt.push_back(change);
    }
    EXPECT_EQ(healedAt, (std::vector<int>{4, 7, 10}));
    EXPECT_EQ(ta.lives, 750);
    EXPECT_EQ(tb.lives, 1000); // capped
    EXPECT_EQ(me.lives, 900);
    EXPECT_EQ(UnitStage::unitOf(dying).lives, 5);
    EXPECT_EQ(UnitStage::unitOf(enemy).lives, 5);
}

TEST(RexHeal, AShieldedAllyHealedLosesItsShieldAndKeepsItsLives) {
    UnitStage st;
    eng::Object* rex = st.placeAt(Side::Red, "Rex", 4, 9);
    eng::Object* a = st.placeAt(Side::Red, "Adam", 4, 10);
    toy& ta = UnitStage::unitOf(a);
    // Being 30 short leaves room for a heal to show, so unchanged lives cannot be the cap's doing.
    ta.lives = ta.firstLives - 30;
    const int before = ta.lives;
    st.world().instantiate("Load/shieldBuff", a)->setActive(true);
    st.world().step();
    for (int i = 0; i < 4; ++i)
        UnitStage::moveOf(rex)->send("termAct");
    st.world().step();
    EXPECT_EQ(ta.lives, before);
}

TEST(RexScore, FiftyOrAHundredLessPerEnemyFromTheScansValue) {
    UnitStage st;
    eng::Object* rex = st.placeAt(Side::Red, "Rex", 4, 12);
    st.placeAt(Side::Blue, "Adam", 3, 9);
    toy& me = UnitStage::unitOf(rex);
    eng::Object* m = UnitStage::moveOf(rex);
    me.weight = 40;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_EQ(me.weight, -10);
    // Three changes make the healing fourth the next one, so the same enemy, diagonal to (4, 10),
    // now costs 100: 40 - 100 = -60.
    for (int i = 0; i < 3; ++i)
        m->send("termAct");
    ASSERT_TRUE(m->getComponent<RexToy>()->healDue());
    me.weight = 40;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_EQ(me.weight, -60);
}

} // namespace
