// Charlie's counter-attack: reach, half damage, once in a row per attacker, never ending an attack.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/charlie_toy.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Half of 25 is taken in whole numbers, so a counter costs the enemy 12 and leaves 488. The tile
// (4, 6) is two rows from Charlie at (4, 8), out of the counter's reach.
TEST(CharlieCounter, FromBesideAtHalfDamageButNotFromTwoTilesAway) {
    struct Case {
        int x, z;
        bool counters;
    } cases[] = {{5, 7, true}, {4, 7, true}, {4, 6, false}};
    for (const Case& c : cases) {
        UnitStage st;
        eng::Object* charlie = st.placeAt(Side::Red, "Charlie", 4, 8);
        toy& me = UnitStage::unitOf(charlie);
        me.firstLives = me.lives = 1000;
        auto* b = UnitStage::moveOf(charlie)->getComponent<CharlieToy>();
        // Both values are set alike, since his damage must read the full 25 again once the counter
        // is over.
        b->realDamage = me.damage = 25;
        eng::Object* e = st.placeAt(Side::Blue, "Adam", c.x, c.z);
        toy& enemy = UnitStage::unitOf(e);
        enemy.firstLives = enemy.lives = 500;
        const int calls = st.attackTimes().calls;
        me.attacked(10, e);
        st.run(1.5f);
        EXPECT_EQ(enemy.lives, c.counters ? 500 - 12 : 500) << c.x << "," << c.z;
        EXPECT_EQ(me.damage, 25);
        EXPECT_EQ(st.attackTimes().calls, calls); // a counter ends no attack
    }
}

// The halved damage must not leak into his own attack. The counter takes 12 (500 to 488), then the
// ordered attack takes the full 25 (488 to 463) and, unlike the counter, reports one end.
TEST(CharlieCounter, HisOwnAttackAfterACounterHitsFullAndEnds) {
    UnitStage st;
    eng::Object* charlie = st.placeAt(Side::Red, "Charlie", 4, 8);
    toy& me = UnitStage::unitOf(charlie);
    me.firstLives = me.lives = 1000;
    auto* b = UnitStage::moveOf(charlie)->getComponent<CharlieToy>();
    b->realDamage = me.damage = 25;
    eng::Object* e = st.placeAt(Side::Blue, "Adam", 4, 7);
    toy& enemy = UnitStage::unitOf(e);
    enemy.firstLives = enemy.lives = 500;
    me.attacked(10, e);
    st.run(1.5f);
    ASSERT_EQ(enemy.lives, 488);
    // the same phase: Charlie's own attack comes (no turn change between)
    me.attackFinish = false;
    const int calls = st.attackTimes().calls;
    order(charlie, UnitStage::moveOf(e));
    st.run(1.5f);
    EXPECT_EQ(enemy.lives, 488 - 25);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_TRUE(me.attackFinish);
}

// Trace: the first hit takes red to 960, red's counter takes blue to 980, blue's counter takes red
// to 940, and there it stops. Without the rule of one counter in a row per attacker, the two would
// go on hitting each other.
TEST(CharlieCounter, TwoCharliesExchangeOneCounterEachThenStop) {
    UnitStage st;
    eng::Object* red = st.placeAt(Side::Red, "Charlie", 4, 8);
    eng::Object* blue = st.placeAt(Side::Blue, "Charlie", 4, 7);
    for (eng::Object* c : {red, blue}) {
        UnitStage::unitOf(c).firstLives = UnitStage::unitOf(c).lives = 1000;
        UnitStage::moveOf(c)->getComponent<CharlieToy>()->realDamage = UnitStage::unitOf(c).damage = 40;
    }
    UnitStage::unitOf(red).attacked(40, blue); // blue's own hit; red counters for 20
    st.run(3.f);
    // blue countered red's counter once (20), red's oldTarget is blue: no more
    EXPECT_EQ(UnitStage::unitOf(blue).lives, 1000 - 20);
    EXPECT_EQ(UnitStage::unitOf(red).lives, 1000 - 40 - 20);
    // Three more seconds with no change show that the exchange has ended and is not just slow.
    st.run(3.f);
    EXPECT_EQ(UnitStage::unitOf(blue).lives, 1000 - 20);

    // the turn change clears it: the next hit is countered again
    UnitStage::moveOf(red)->send("termAct");
    // The message went to red alone, and red's memory of blue is what has to be cleared. His new
    // counter of 20 takes blue from 980 to 960.
    UnitStage::unitOf(red).attacked(10, blue);
    st.run(3.f);
    EXPECT_EQ(UnitStage::unitOf(blue).lives, 1000 - 40);
}

TEST(CharlieCounter, AKilledCharlieOrAHitWithoutAttackerStartsNone) {
    UnitStage st;
    eng::Object* charlie = st.placeAt(Side::Red, "Charlie", 4, 8);
    toy& me = UnitStage::unitOf(charlie);
    eng::Object* e = st.placeAt(Side::Blue, "Adam", 4, 7);
    const int lives = UnitStage::unitOf(e).lives;
    me.attacked(5, nullptr);
    // The damage is 50 more than the lives he has left, so he dies from a neighbour's hit that
    // would otherwise be countered.
    me.attacked(me.lives + 50, e);
    st.run(1.5f);
    EXPECT_EQ(UnitStage::unitOf(e).lives, lives);
}

TEST(CharlieScore, LowestOfForTargetsAndFivePerEnemyOnTopOfTheScan) {
    UnitStage st;
    eng::Object* charlie = st.placeAt(Side::Red, "Charlie", 4, 12);
    toy& me = UnitStage::unitOf(charlie);
    eng::Object* a = st.placeAt(Side::Blue, "Adam", 3, 9);
    st.placeAt(Side::Blue, "Adam", 5, 10);
    // With 3 lives left, this target scores 3.
    UnitStage::unitOf(a).lives = 3;
    eng::Object* m = UnitStage::moveOf(charlie);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(a)));
    EXPECT_EQ(me.weight, 3);
    // The goal's score is added to the weight. Both enemies, on (3, 9) and (5, 10), touch the goal
    // (4, 10), so 7 + 2 * 5 = 17.
    me.weight = 7;
    m->send("placeWeight", eng::ObjectRef(st.tile(4, 10)));
    EXPECT_EQ(me.weight, 17);
}

} // namespace
