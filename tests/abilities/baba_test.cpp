// Baba's cage: who is caged, how long the captive stays locked, what opens the cage; his move score.
#include "tests/battle/support/unit_stage.h"

#include "abilities/baba_toy.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Baba stands on (4, 8) with 1000 lives, so the usual hits of 10 leave him alive. A failed
// assertion in SetUp keeps the test body from running with a null pointer.
class Cage : public ::testing::Test {
  protected:
    void SetUp() override {
        baba = st.placeAt(Side::Red, "Baba", 4, 8);
        ASSERT_NE(baba, nullptr);
        b = UnitStage::moveOf(baba)->getComponent<BabaToy>();
        ASSERT_NE(b, nullptr);
        me().firstLives = me().lives = 1000;
    }
    toy& me() { return UnitStage::unitOf(baba); }
    eng::Object* enemyAt(int x, int z) {
        eng::Object* e = st.placeAt(Side::Blue, "Adam", x, z);
        UnitStage::unitOf(e).firstLives = UnitStage::unitOf(e).lives = 500;
        return e;
    }
    void hitBy(eng::Object* attacker, int dmg = 10) { me().attacked(dmg, attacker); }

    UnitStage st;
    eng::Object* baba = nullptr;
    BabaToy* b = nullptr;
};

// Adjacent means at most one step in both directions: from (4, 8), the tile (5, 7) is one off in x
// and in z and counts, while (4, 6) and (6, 8) are two off in one of them. Each case gets its own
// stage, because a captive left from an earlier case would keep Baba from caging the next.
TEST(BabaCage, OnlyAnAttackerOnOneOfTheEightTilesAroundIsCaged) {
    struct Case {
        int x, z;
        bool caged;
    } cases[] = {{5, 7, true}, {3, 9, true}, {4, 7, true}, {4, 6, false}, {6, 8, false}};
    for (const Case& c : cases) {
        UnitStage fresh;
        eng::Object* bb = fresh.placeAt(Side::Red, "Baba", 4, 8);
        UnitStage::unitOf(bb).firstLives = UnitStage::unitOf(bb).lives = 1000;
        eng::Object* e = fresh.placeAt(Side::Blue, "Adam", c.x, c.z);
        UnitStage::unitOf(bb).attacked(10, e);
        toy& enemy = UnitStage::unitOf(e);
        EXPECT_EQ(enemy.lockAttack, c.caged) << c.x << "," << c.z;
        EXPECT_EQ(enemy.lockMove, c.caged) << c.x << "," << c.z;
        EXPECT_EQ(UnitStage::moveOf(bb)->getComponent<BabaToy>()->cage.get() != nullptr, c.caged);
    }
}

TEST_F(Cage, AHitWithoutAttackerOrFromAnAttackerSharingItsTileCagesNobody) {
    me().attacked(10, nullptr); // poison, castle shots: Baba's own body comes back
    EXPECT_FALSE(b->cage);
    eng::Object* e = enemyAt(5, 8);
    st.block(5, 8); // something else stands on the attacker's tile
    hitBy(e);
    EXPECT_FALSE(UnitStage::unitOf(e).lockAttack);
    EXPECT_FALSE(b->cage);
}

// The second attacker is adjacent too and goes free just because the cage is taken. cageTarget
// holds the captive's body, not its move object.
TEST_F(Cage, OneCageAtATimeAndTheCaptiveIsLockedAgainEveryFrame) {
    eng::Object* first = enemyAt(5, 8);
    eng::Object* second = enemyAt(3, 8);
    hitBy(first);
    hitBy(second);
    EXPECT_TRUE(UnitStage::unitOf(first).lockAttack);
    EXPECT_FALSE(UnitStage::unitOf(second).lockAttack);
    EXPECT_EQ(b->cageTarget.get(), first);

    UnitStage::unitOf(first).lockAttack = false; // something else frees it
    UnitStage::unitOf(first).lockMove = false;
    // One frame is enough to set both locks again, so other code that clears them cannot free the
    // captive while the cage stands.
    st.world().step();
    EXPECT_TRUE(UnitStage::unitOf(first).lockAttack);
    EXPECT_TRUE(UnitStage::unitOf(first).lockMove);
}

TEST_F(Cage, MovingAwayFreesTheCaptiveOnTheNextFrameBeforeTheBodyHasWalked) {
    eng::Object* e = enemyAt(5, 8);
    hitBy(e);
    // A copy of the reference is kept because b->cage is emptied on release; the copy shows later
    // that the cage object itself has gone.
    eng::ObjectRef cage = b->cage;
    ASSERT_TRUE(cage);
    // The release follows the move order, not the arrival: the goal is at x = 2, yet the captive
    // is free while the body is still beyond x = 3.
    UnitStage::moveOf(baba)->send("move", eng::ObjectRef(st.tile(2, 8)));
    st.world().step();
    EXPECT_FALSE(UnitStage::unitOf(e).lockAttack);
    EXPECT_FALSE(UnitStage::unitOf(e).lockMove);
    EXPECT_FALSE(b->cage);
    EXPECT_GT(baba->transform().position().x, 3.f); // still on its way
    st.run(1.f);
    EXPECT_FALSE(cage); // the cage's "Die" removed it

    // a later hit from beside cages again
    eng::Object* next = enemyAt(2, 7);
    st.run(2.f);
    hitBy(next);
    EXPECT_TRUE(UnitStage::unitOf(next).lockAttack);
}

// Destroying the captive's body must empty both references; a cage left set would block the next
// capture, which is tried here from (3, 7).
TEST_F(Cage, TheCaptivesDeathOpensTheCageAndBabaCanCageAgain) {
    eng::Object* e = enemyAt(5, 8);
    hitBy(e);
    st.world().destroy(*e);
    st.world().step();
    st.world().step();
    EXPECT_FALSE(b->cage);
    EXPECT_FALSE(b->cageTarget);
    eng::Object* next = enemyAt(3, 7);
    hitBy(next);
    EXPECT_TRUE(UnitStage::unitOf(next).lockAttack);
}

TEST_F(Cage, AHitThatKillsBabaCagesTheAttackerOnlyUntilTheNextFrame) {
    eng::Object* e = enemyAt(4, 9);
    // The damage equals his remaining lives, so this hit kills him. The attacker is locked all the
    // same, and the next frame has to undo it, or it would stay locked by a dead Baba.
    hitBy(e, me().lives);
    EXPECT_TRUE(UnitStage::unitOf(e).lockAttack); // "react" follows "death"
    st.world().step();
    EXPECT_FALSE(UnitStage::unitOf(e).lockAttack);
    EXPECT_FALSE(UnitStage::unitOf(e).lockMove);
    EXPECT_FALSE(b->cage);
}

TEST_F(Cage, ACagedBabaCagesNobody) {
    // The lock is set by hand in place of an enemy cage; it alone stops him from answering an
    // attacker on the next tile.
    me().lockAttack = true;
    eng::Object* e = enemyAt(5, 8);
    hitBy(e);
    EXPECT_FALSE(UnitStage::unitOf(e).lockAttack);
}

} // namespace
