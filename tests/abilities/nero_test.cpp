// Nero's leaps: the blow at the landing, the return that ends the attack once, the chain onto the
// victim's tile after a kill, no chain onto a tile that still holds something alive; his scores.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/nero_toy.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "battle/unit_board.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Plays Nero's leap attacks on a small stage and checks where he ends up, what the blow cost and
// how often the attack ended. Single attacks are opened by clearing attackFinish and sending an
// order, then run until the flag is set again. Chain tests let the hub's red attack phase pick the
// target and wait for blue's turn, because a chain needs the hub's own targeting. The victims'
// lives, set against Nero's fixed damage of 40, decide whether a blow kills. Score tests send the
// weight messages directly and read the weight left on his toy.
eng::Object* enemy(UnitStage& st, int x, int z, int lives) {
    eng::Object* e = st.placeAt(Side::Blue, "Murphy", x, z);
    UnitStage::unitOf(e).firstLives = UnitStage::unitOf(e).lives = lives;
    UnitStage::unitOf(e).attackFinish = true;
    return e;
}

TEST(NeroLeap, ABlowThatDoesNotKillLeapsBackAndEndsTheAttackOnce) {
    UnitStage st;
    eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
    toy& me = UnitStage::unitOf(nero);
    me.attackFinish = false;
    me.damage = 40;
    eng::Object* t = enemy(st, 5, 6, 500);
    // The count is taken before the order, so the later difference covers this attack alone.
    const int calls = st.attackTimes().calls;
    eng::Object* m = UnitStage::moveOf(nero);
    order(nero, UnitStage::moveOf(t));
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 6.f));
    EXPECT_EQ(UnitStage::unitOf(t).lives, 460);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    // The return puts his move object back under the starting tile; the next check makes sure the
    // body came back with it and was not left at the landing point.
    EXPECT_EQ(m->parent(), st.tile(4, 8));
    EXPECT_TRUE(eng::nearlyEqual(nero->transform().position(), m->transform().position()));
}

TEST(NeroLeap, AKillWithAnotherEnemyInReachChainsFromTheVictimsTile) {
    UnitStage st;
    eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
    toy& me = UnitStage::unitOf(nero);
    me.damage = 40;
    me.firstLives = me.lives = 1000;
    eng::Object* weak = enemy(st, 5, 6, 30);
    eng::Object* next = enemy(st, 6, 4, 500); // a knight's move from the victim's tile
    st.phase("red", 1);
    st.hub().ChangeTurn(); // red's attack phase: the hub sends Nero his first target
    // (6, 4) is out of reach from (4, 8), two columns and four rows away, so this enemy can lose
    // lives only after the 30-life victim has died and Nero has gone on from its tile.
    ASSERT_TRUE(st.world().runUntil([&] { return UnitStage::unitOf(next).lives < 500; }, 12.f));
    EXPECT_EQ(UnitStage::moveOf(nero)->parent(), st.tile(5, 6));
    ASSERT_TRUE(st.world().runUntil([&] { return st.hub().state().cycle.word() == "blue"; }, 12.f));
    // Read once the turn has passed: 500 - 40 = 460 means the chain struck a single time and did
    // not go round again.
    EXPECT_EQ(UnitStage::unitOf(next).lives, 460);
    // A chain flag left set would carry over into his next attack.
    EXPECT_FALSE(UnitStage::moveOf(nero)->getComponent<NeroToy>()->nextAttack);
    (void)weak;
}

TEST(NeroLeap, AKillWithNobodyInReachLeapsBack) {
    UnitStage st;
    eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
    toy& me = UnitStage::unitOf(nero);
    me.attackFinish = false;
    me.damage = 40;
    // 30 lives fall to the 40 damage. With no second enemy on the board the kill alone must not
    // keep him on the victim's tile.
    eng::Object* weak = enemy(st, 5, 6, 30);
    const int calls = st.attackTimes().calls;
    eng::Object* m = UnitStage::moveOf(nero);
    order(nero, UnitStage::moveOf(weak));
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 6.f));
    EXPECT_EQ(m->parent(), st.tile(4, 8));
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(NeroLeap, AShieldThatTakesTheBlowIsNoKillNoChainOntoItsTile) {
    UnitStage st;
    eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
    toy& me = UnitStage::unitOf(nero);
    me.attackFinish = false;
    me.damage = 40;
    eng::Object* t = enemy(st, 5, 6, 30);
    UnitStage::unitOf(t).shield = true;
    // This enemy is a knight's move from (5, 6), so a chain would have a target; only the survivor
    // on that tile holds Nero back.
    enemy(st, 6, 4, 500);
    eng::Object* m = UnitStage::moveOf(nero);
    order(nero, UnitStage::moveOf(t));
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 6.f));
    EXPECT_EQ(m->parent(), st.tile(4, 8));
    // The shield turns the 40 damage into the loss of one life, 30 to 29. Judging the kill by
    // damage against lives would be wrong here, as 30 is less than 40.
    EXPECT_EQ(UnitStage::unitOf(t).lives, 29);
}

TEST(NeroScore, AKillingBlowOutweighsAndAdjacentEnemiesCostForty) {
    UnitStage st;
    eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
    toy& me = UnitStage::unitOf(nero);
    me.damage = 40;
    eng::Object* m = UnitStage::moveOf(nero);
    // Against 40 damage, 30 lives score 70, while 40 lives, equal to the damage, already get the
    // plain 40, as 50 lives do.
    struct Case {
        int lives, weight;
    } cases[] = {{30, 70}, {40, 40}, {50, 40}};
    eng::Object* e = enemy(st, 5, 6, 30);
    // The weight is not cleared between cases, so checkWeight has to replace the old score; adding
    // to it would give 110 in the second case.
    for (const Case& c : cases) {
        UnitStage::unitOf(e).lives = c.lives;
        m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(e)));
        EXPECT_EQ(me.weight, c.weight) << c.lives;
    }
    // Clears the 40 left by the last case, so that the place score is read from zero.
    me.weight = 0;
    m->send("placeWeight", eng::ObjectRef(st.tile(5, 7)));
    // The enemy on (5, 6) is next to (5, 7), and that one neighbour costs 40.
    EXPECT_EQ(me.weight, -40);
}

// What the killing blow brought down decides the chain: a castle never leaves its tiles, a house that
// falls leaves its tile free, a tomb stays on it.
TEST(NeroChain, TheCastleTheHouseAndTheTomb) {
    enum class Kind { Castle, House, Tomb };
    struct Case {
        Kind kind;
        bool chains;
    } cases[] = {{Kind::Castle, false}, {Kind::House, true}, {Kind::Tomb, false}};
    for (const Case& c : cases) {
        // Each case gets its own stage, since lives, tiles and the turn are all changed by the one
        // before.
        UnitStage st;
        eng::Object* nero = st.placeAt(Side::Red, "Nero", 4, 8);
        toy& me = UnitStage::unitOf(nero);
        me.damage = 40;
        me.firstLives = me.lives = 1000;
        eng::Object* next = enemy(st, 6, 4, 500); // a knight's move from (5, 6), none from (4, 8)
        eng::Object* target = nullptr;
        switch (c.kind) {
        case Kind::Castle:
            target = st.castlePart(Side::Blue, 5, 6);
            // Lives belong to the side's castle, not to the part that is aimed at, so the castle
            // is set low enough for one blow.
            st.castle(Side::Blue).lives = 30;
            break;
        case Kind::House: {
            // Created inactive, so that the tag and the lives are in place before the house
            // becomes active.
            eng::Object& h = st.world().createObject("house", st.tile(5, 6), false);
            h.setTag("blueHouse");
            HouseHub& house = h.addComponent<HouseHub>();
            house.firstLives = house.lives = 30;
            h.setActive(true);
            target = &h;
            break;
        }
        case Kind::Tomb: {
            eng::Object* jerome = st.placeAt(Side::Blue, "Jerome", 5, 6);
            // The blow takes his last lives, but he turns into a tomb that still occupies the
            // tile.
            UnitStage::unitOf(jerome).lives = 30;
            UnitStage::unitOf(jerome).attackFinish = true;
            target = UnitStage::moveOf(jerome);
            break;
        }
        }
        ASSERT_NE(target, nullptr);
        st.phase("red", 1);
        st.hub().ChangeTurn(); // red's attack phase: the target on (5, 6) is Nero's only one
        st.world().runUntil([&] { return st.hub().state().cycle.word() == "blue"; }, 12.f);
        const int kind = static_cast<int>(c.kind);
        EXPECT_TRUE(me.attackFinish) << kind;
        EXPECT_EQ(UnitStage::moveOf(nero)->parent(), st.tile(c.chains ? 5 : 4, c.chains ? 6 : 8)) << kind;
        // Only a chain can reach this enemy, so its lives show whether one happened: 460 after a
        // chain, an untouched 500 without.
        EXPECT_EQ(UnitStage::unitOf(next).lives, c.chains ? 460 : 500) << kind;
        EXPECT_FALSE(UnitStage::moveOf(nero)->getComponent<NeroToy>()->nextAttack) << kind;
        if (c.kind == Kind::Tomb) {
            EXPECT_NE(board::occupant(st.tile(5, 6)), nullptr);
        }
    }
}

} // namespace
