// Rudolph's leaps: the attack leap's stomp over the block around the target, the return landing that
// ends the attack once, the move leap; his scores; his tomb.
#include "tests/abilities/support/ability_orders.h"

#include "abilities/rudolph_toy.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::order;
using tt::testing::UnitStage;

namespace {

// Orders reach Rudolph through his move object while the world steps his body through the air, so
// comparing the two positions tells whether a leap has come to rest. The leap attacks clear
// attackFinish before the order, and their tests compare attackTimes().calls before and after,
// because the attack must be handed on exactly once whether he lands, loses his target or falls.
// Scores and the tomb's countdown are driven by direct sends, without an attack.
TEST(RudolphLeap, TheStompHitsTheBlockAndTheCastleOnceAndTheReturnEndsTheAttack) {
    UnitStage st;
    eng::Object* r = st.placeAt(Side::Red, "Rudolph", 4, 5);
    toy& me = UnitStage::unitOf(r);
    // Must be false before the order, or the runUntil below could return before he has landed.
    me.attackFinish = false;
    me.damage = 40;
    eng::Object* target = st.placeAt(Side::Blue, "Murphy", 6, 3);
    eng::Object* beside = st.placeAt(Side::Blue, "Murphy", 7, 2);
    eng::Object* ally = st.placeAt(Side::Red, "Murphy", 5, 3);
    // Both parts lie in the block x 5 to 7, z 2 to 4 around (6, 3), so a hit per part would cost
    // the castle 80 instead of 40.
    st.castlePart(Side::Blue, 5, 2);
    st.castlePart(Side::Blue, 6, 2);
    // 500 lives outlast a blow of 40, so nobody dies and a single hit reads as exactly 460.
    for (eng::Object* u : {target, beside, ally})
        UnitStage::unitOf(u).firstLives = UnitStage::unitOf(u).lives = 500;
    const int castle = st.castle(Side::Blue).lives, calls = st.attackTimes().calls;
    order(r, UnitStage::moveOf(target));
    auto* b = UnitStage::moveOf(r)->getComponent<RudolphToy>();
    EXPECT_TRUE(b->leaping());
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 6.f));
    EXPECT_EQ(UnitStage::unitOf(target).lives, 460);
    EXPECT_EQ(UnitStage::unitOf(beside).lives, 460);
    EXPECT_EQ(UnitStage::unitOf(ally).lives, 500);
    EXPECT_EQ(st.castle(Side::Blue).lives, castle - 40);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_TRUE(eng::nearlyEqual(r->transform().position(), UnitStage::moveOf(r)->transform().position()));
    EXPECT_NEAR(r->transform().eulerAngles().y, 180.f, 0.5f); // a red Rudolph rests facing the blue side
}

TEST(RudolphLeap, KilledInTheAirTheAttackIsHandedOnOnlyOnce) {
    UnitStage st;
    eng::Object* r = st.placeAt(Side::Red, "Rudolph", 4, 5);
    toy& me = UnitStage::unitOf(r);
    me.attackFinish = false;
    eng::Object* target = st.placeAt(Side::Blue, "Murphy", 6, 3);
    const int calls = st.attackTimes().calls;
    order(r, UnitStage::moveOf(target));
    // Short enough that the lethal hit catches him in mid-leap.
    st.run(0.2f);
    me.attacked(me.lives, nullptr); // the tomb rises; his attack ended with the lethal hit
    // Runs past the time a full attack needs, so a second hand-on from the interrupted leap would
    // be counted.
    st.run(5.f);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

// A tomb keeps lives: the attack its lethal hit ended must not count as under way until he rises, or
// every relayed call waits the longest hold for a board that never settles.
TEST(TombRiser, KilledInHisOwnAttackTheBoardSettles) {
    // Each toy gets a stage of its own, so nothing left from the first can unsettle the second
    // one's board.
    for (const char* name : {"Rudolph", "Jerome"}) {
        SCOPED_TRACE(name);
        UnitStage st;
        eng::Object* r = st.placeAt(Side::Red, name, 4, 5);
        toy& me = UnitStage::unitOf(r);
        me.attackFinish = false;
        eng::Object* target = st.placeAt(Side::Blue, "Murphy", 4, 3);
        UnitStage::unitOf(target).firstLives = UnitStage::unitOf(target).lives = 500;
        order(r, UnitStage::moveOf(target));
        st.run(0.1f);
        // Without this check the test would also pass if the attack had never begun, since the
        // board would be settled all along.
        ASSERT_FALSE(st.hub().boardSettled()) << "his attack is under way";
        me.attacked(me.lives, nullptr);
        ASSERT_TRUE(me.tomb);
        st.run(0.5f);
        EXPECT_TRUE(st.hub().boardSettled());
        EXPECT_TRUE(me.attackFinish);
    }
}

TEST(RudolphLeap, ATargetGoneBeforeTheLandingTakesNothingAndTheAttackEnds) {
    UnitStage st;
    eng::Object* r = st.placeAt(Side::Red, "Rudolph", 4, 5);
    toy& me = UnitStage::unitOf(r);
    me.attackFinish = false;
    eng::Object* target = st.placeAt(Side::Blue, "Murphy", 6, 3);
    eng::Object* beside = st.placeAt(Side::Blue, "Murphy", 6, 2);
    const int lives = UnitStage::unitOf(beside).lives, calls = st.attackTimes().calls;
    order(r, UnitStage::moveOf(target));
    // The move object is looked up through the body, so it has to go first.
    st.world().destroy(*UnitStage::moveOf(target));
    st.world().destroy(*target);
    ASSERT_TRUE(st.world().runUntil([&] { return me.attackFinish; }, 6.f));
    // (6, 2) is inside the block around the lost target, so unchanged lives show that the whole
    // stomp is dropped, not just the hit on the target.
    EXPECT_EQ(UnitStage::unitOf(beside).lives, lives);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST(RudolphLeap, TheMoveLeapLandsOnTheTileAndShowsTheRange) {
    UnitStage st;
    eng::Object* r = st.place(Side::Red, "Rudolph", 4, 11);
    auto& probe = st.probe(r);
    eng::Object* m = UnitStage::moveOf(r);
    m->send("move", eng::ObjectRef(st.tile(6, 9)));
    // The move object changes tile within the send, before the world steps; the body catches up
    // during the run below.
    EXPECT_EQ(m->parent(), st.tile(6, 9));
    st.run(3.f);
    EXPECT_TRUE(eng::nearlyEqual(r->transform().position(), m->transform().position()));
    EXPECT_EQ(probe.ranges, 1);
}

TEST(RudolphScore, TheCandidateTwiceAndItsBlock) {
    UnitStage st;
    eng::Object* r = st.placeAt(Side::Red, "Rudolph", 4, 8);
    toy& me = UnitStage::unitOf(r);
    me.damage = 40;
    eng::Object* a = st.placeAt(Side::Blue, "Murphy", 6, 6);
    UnitStage::unitOf(a).lives = 30;
    eng::Object* m = UnitStage::moveOf(r);
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(a)));
    // A hit counts for no more than the lives it can take: min(40, 30) = 30, once for the
    // candidate and once more as part of its block.
    EXPECT_EQ(me.weight, 60);
    eng::Object* b = st.placeAt(Side::Blue, "Murphy", 7, 6);
    UnitStage::unitOf(b).lives = 50;
    // The score is worked out afresh, not added to the 60: 30 twice, plus the full 40 for the unit
    // on (7, 6) with its 50 lives, gives 100.
    m->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(a)));
    EXPECT_EQ(me.weight, 100);
    // Zeroed so that the result is the destination's change alone; both enemies stand next to (6,
    // 7).
    me.weight = 0;
    m->send("placeWeight", eng::ObjectRef(st.tile(6, 7)));
    EXPECT_EQ(me.weight, -80);
}

TEST(RudolphTomb, RisesAgainAtTheThirdTurnChange) {
    UnitStage st;
    eng::Object* r = st.placeAt(Side::Blue, "Rudolph", 4, 4);
    toy& me = UnitStage::unitOf(r);
    auto* b = UnitStage::moveOf(r)->getComponent<RudolphToy>();
    const int full = b->firstLives;
    // The excess damage does not carry into the tomb, which starts at half the full lives, rounded
    // down: 101 would give 50.
    me.attacked(me.lives * 3, nullptr);
    ASSERT_TRUE(b->Tb);
    EXPECT_EQ(me.lives, full / 2);
    // Passes whether the child is gone or only inactive.
    EXPECT_FALSE(r->findChild("Rudolph") && r->findChild("Rudolph")->activeSelf());
    for (int i = 0; i < 3; ++i)
        UnitStage::moveOf(r)->send("termAct");
    EXPECT_FALSE(b->Tb);
    // The cast drops the fraction, so full lives of 101 would give 70, not 71.
    EXPECT_EQ(me.lives, static_cast<int>(0.7f * static_cast<float>(full)));
}

} // namespace
