// The ability protocol as the shared walker and slider handlers answer it: target, attack, hit frame,
// landing, move and scores; each attack ends exactly once.
#include "tests/battle/support/unit_stage.h"

#include "abilities/unit_behaviour.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/path_walk.h"
#include "battle/ranged_shot.h"
#include "battle/toy.h"
#include "engine/animator.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Sends one unit the ability messages and checks what each step does to the target, the attack
// flags and the board. The fixture stands a red Adam next to a blue Baba with his attack open, and
// order() notes the attackTimes count before it sends the target and the attack, so ends() tells
// how often that attack ended. Tests then run the world up to the hit frame or send further
// messages by hand. The ranged tests build their own stages, because there the hit comes from a
// launcher's landing and not from the hit frame.
class Protocol : public ::testing::Test {
  protected:
    void SetUp() override {
        red = st.place(Side::Red, "Adam", 4, 8);
        blue = st.place(Side::Blue, "Baba", 4, 7);
        ASSERT_TRUE(red && blue);
        me = &UnitStage::unitOf(red);
        me->attackFinish = false;
        move = UnitStage::moveOf(red);
    }
    void order(eng::Object* target) {
        // Must come before the messages: an attack without a target ends inside the send itself
        // and would otherwise be missed.
        calls0 = st.attackTimes().calls;
        move->send("nullTarget");
        move->send("saveTarget", eng::ObjectRef(target));
        move->send("attack");
    }
    int ends() { return st.attackTimes().calls - calls0; }

    UnitStage st;
    eng::Object* red = nullptr;
    eng::Object* blue = nullptr;
    eng::Object* move = nullptr;
    toy* me = nullptr;
    int calls0 = 0;
};

TEST_F(Protocol, AnAttackWithoutTargetEndsAtOnceWithoutAnimation) {
    order(nullptr);
    // The world has not run since the order, so the end came from the attack message and not from
    // a clip.
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(ends(), 1);
    EXPECT_FALSE(red->getComponent<eng::Animator>()->triggerSet("Attack"));
}

TEST_F(Protocol, TheHitFrameStrikesTheTargetAndEndsTheAttackOnce) {
    toy& enemy = UnitStage::unitOf(blue);
    const int before = enemy.lives;
    order(UnitStage::moveOf(blue));
    EXPECT_EQ(me->enemyName, "blue1");
    // The order only opens the attack; lives and flag change at the hit frame.
    EXPECT_FALSE(me->attackFinish);
    EXPECT_TRUE(me->LookTarget);
    st.run(1.2f); // the attack clip reaches its hit frame
    EXPECT_EQ(enemy.lives, before - me->damage);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(ends(), 1);
    EXPECT_FALSE(me->LookTarget);
    // a stray hit frame with no attack open does nothing
    move->send("animAttack");
    EXPECT_EQ(enemy.lives, before - me->damage);
    EXPECT_EQ(ends(), 1);
}

TEST_F(Protocol, ATargetGoneBeforeTheHitFrameTakesNothingAndTheAttackStillEnds) {
    order(UnitStage::moveOf(blue));
    // The saved target is gone while the clip is still playing. The hit frame has nothing to
    // strike but must still close the attack, or attackFinish would stay false.
    st.world().destroy(*blue);
    st.run(1.2f);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(ends(), 1);
}

TEST_F(Protocol, AUnitKilledDuringItsAttackHandsThePhaseOnOnlyOnce) {
    order(UnitStage::moveOf(blue));
    me->attacked(me->lives, blue); // killed before its hit frame: that ends its attack
    // The end is counted as soon as the death is dealt, before the world runs; the late hit frame
    // must not add a second one.
    EXPECT_EQ(ends(), 1);
    move->send("animAttack"); // the hit frame still comes
    EXPECT_EQ(ends(), 1);
}

TEST_F(Protocol, AnyCastlePartStrikesTheOneEnemyCastle) {
    eng::Object* part = st.castlePart(Side::Blue, 5, 7);
    CastleHub& castle = st.castle(Side::Blue);
    const int before = castle.lives;
    order(part);
    EXPECT_EQ(me->enemyName, "Castle");
    st.run(1.2f);
    // The part only serves as the thing to aim at; the loss shows on the side's single CastleHub.
    EXPECT_EQ(castle.lives, before - me->damage);
    EXPECT_EQ(ends(), 1);
}

TEST_F(Protocol, ACollapsedHouseTakesNoFurtherHit) {
    eng::Object& h = st.world().createObject("house", st.tile(3, 7), false);
    h.setTag("blueHouse");
    HouseHub& house = h.addComponent<HouseHub>();
    house.firstLives = house.lives = me->damage; // one blow brings it down
    h.setActive(true);
    order(&h);
    EXPECT_EQ(me->enemyName, "House");
    st.run(1.2f);
    EXPECT_TRUE(house.collapsed());
    // A fallen house leaves its tile at once, but the object is still there to be ordered against
    // below.
    EXPECT_EQ(st.tile(3, 7)->childCount(), 0);
    EXPECT_EQ(ends(), 1);

    // Opens a second attack. order() takes a new count, so ends() is 1 again and not 2.
    me->attackFinish = false;
    order(&h); // a remembered house, already down
    st.run(1.2f);
    // The lives stay at 0 and do not drop below it by another blow.
    EXPECT_EQ(house.lives, 0);
    EXPECT_EQ(ends(), 1);
}

TEST_F(Protocol, AWalkersMoveStandsOnTheNewTileAtOnceAndWalksFromTheOldOne) {
    eng::Object* from = st.tile(4, 8);
    // The body is off its tile while the move object still stands on (4, 8); the walk has to start
    // from the move object's place.
    red->transform().setPosition({4.4f, 0, 8.3f}); // mid-way in an earlier walk
    move->send("move", eng::ObjectRef(st.tile(6, 10)));
    // The board position changes within the message, before the body has walked there, so tile
    // checks already see the unit on its goal.
    EXPECT_EQ(move->parent(), st.tile(6, 10));
    EXPECT_EQ(move->transform().position(), (eng::Vec3{6, 0.02f, 10}));
    EXPECT_EQ(move->getComponent<movingTile>()->beforeTile.get(), from);
    // it jumped to where its move object stood, and the walk's first step is already under way
    EXPECT_LT(eng::distance(red->transform().position(), {4, 0, 8}), 0.05f);
    st.run(3.f);
    EXPECT_EQ(red->transform().position(), move->transform().position());
}

TEST_F(Protocol, AMoveToSomethingThatIsNoBoardTileIsRefused) {
    eng::Object& stray = st.world().createObject("stray");
    stray.transform().setPosition({40, 0, 40});
    move->send("move", eng::ObjectRef(&stray));
    // A refused move leaves the unit where it was and writes to the log.
    EXPECT_EQ(move->parent(), st.tile(4, 8));
    EXPECT_TRUE(st.world().log().contains("no board tile"));
}

TEST_F(Protocol, ScoreForms) {
    // zero form (Adam): every candidate 0
    me->weight = 5;
    move->send("checkWeight", eng::ObjectRef(UnitStage::moveOf(blue)));
    // The weight was 5 beforehand, so this 0 was written by the message and not just left over.
    EXPECT_EQ(me->weight, 0);
    // Adam's place score is his damage alone
    move->send("placeWeight", eng::ObjectRef(st.tile(4, 7)));
    EXPECT_EQ(me->weight, me->damage);

    // the walker's shared place score: damage less 10 for each enemy around the goal
    eng::Object* vudoz = st.place(Side::Red, "Vudoz", 0, 14);
    toy& v = UnitStage::unitOf(vudoz);
    st.placeAt(Side::Blue, "Baba", 1, 13);
    st.placeAt(Side::Blue, "Baba", 0, 12);
    UnitStage::moveOf(vudoz)->send("placeWeight", eng::ObjectRef(st.tile(0, 13)));
    // Both Babas, on (1, 13) and (0, 12), are next to the goal (0, 13): two neighbours at 10 each
    // take off 20.
    EXPECT_EQ(v.weight, v.damage - 20);

    // the slider's shared target score (Farrell): the lives the hit would take
    eng::Object* farrell = st.placeAt(Side::Blue, "Farrell", 6, 2);
    toy& f = UnitStage::unitOf(farrell);
    eng::Object* part = st.castlePart(Side::Red, 8, 8);
    // The score is the smaller of the target's lives and the damage: a castle with 3 lives gives
    // 3, a unit with 40 more than the damage gives the damage, and one with 2 lives gives 2.
    st.castle(Side::Red).lives = 3;
    UnitStage::moveOf(farrell)->send("checkWeight", eng::ObjectRef(part));
    EXPECT_EQ(f.weight, 3);
    me->lives = f.damage + 40;
    UnitStage::moveOf(farrell)->send("checkWeight", eng::ObjectRef(move));
    EXPECT_EQ(f.weight, f.damage);
    me->lives = 2;
    UnitStage::moveOf(farrell)->send("checkWeight", eng::ObjectRef(move));
    EXPECT_EQ(f.weight, 2);
    // Baba keeps the zero form: every target alike
    UnitStage::moveOf(blue)->send("checkWeight", eng::ObjectRef(move));
    EXPECT_EQ(UnitStage::unitOf(blue).weight, 0);
}

TEST(RangedProtocol, TheLandingStrikesAndEndsTheAttack) {
    UnitStage st;
    eng::Object* red = st.place(Side::Red, "Baxter", 4, 9);
    eng::Object* blue = st.place(Side::Blue, "Baba", 4, 6);
    toy& me = UnitStage::unitOf(red);
    toy& enemy = UnitStage::unitOf(blue);
    me.attackFinish = false;
    auto& probe = st.probe(red);
    const int calls = st.attackTimes().calls;
    eng::Object* move = UnitStage::moveOf(red);
    move->send("nullTarget");
    move->send("saveTarget", eng::ObjectRef(UnitStage::moveOf(blue)));
    move->send("attack");
    const int before = enemy.lives;
    st.run(0.6f); // hit frame: the launcher fires
    eng::Object* launcher = red->findChild("Launcher");
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->activeSelf());
    // At the hit frame the shot has only left; damage and the end of the attack wait for the
    // landing.
    EXPECT_EQ(enemy.lives, before);
    EXPECT_FALSE(me.attackFinish);
    st.run(3.f);
    EXPECT_EQ(probe.hits, 1);
    EXPECT_EQ(enemy.lives, before - me.damage);
    EXPECT_TRUE(me.attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_FALSE(launcher->activeSelf());
}

TEST(RangedShot, FlightNumbersAndADeactivatedLauncherSendsNothing) {
    UnitStage st;
    eng::World& w = st.world();
    eng::Object& owner = w.createObject("owner");
    auto& probe = owner.addComponent<tt::testing::UnitProbe>();
    eng::Object& projectile = w.createObject("shot", nullptr, false);
    eng::Object& target = w.createObject("target");
    target.transform().setPosition({4, 0, 0});
    // The launcher stays inactive until its fields are set, because activating it works out the
    // flight and fires at once.
    eng::Object& l = w.createObject("launcher", nullptr, false);
    l.transform().setPosition({0, 1, 0});
    shooter& s = l.addComponent<shooter>();
    s.max_height = 3;
    s.shootJecter = projectile;
    s.owner = owner;
    s.target = target;
    l.setActive(true);
    // The shot rises 2, from height 1 to max_height 3: the square root of 2 * 9.8 * 2 is 6.261.
    EXPECT_NEAR(s.ty, 6.261f, 1e-3f);
    // Rising takes 6.261 / 9.8 = 0.639 s and falling 3 to the target's height 0.782 s, together
    // 1.421 s; the distance of 4 over that time is 2.814.
    EXPECT_NEAR(s.tx, 2.814f, 1e-3f);
    ASSERT_TRUE(s.shootJect);
    float t0 = w.time();
    ASSERT_TRUE(w.runUntil([&] { return probe.hits > 0; }, 3.f));
    // Half of the 1.421 s computed flight is 0.711 s.
    EXPECT_NEAR(w.time() - t0, 0.711f, 0.05f); // flight time runs twice as fast
    EXPECT_FALSE(l.activeSelf());

    l.setActive(true);
    w.step();
    ASSERT_TRUE(s.shootJect);
    eng::ObjectRef flying = s.shootJect;
    l.setActive(false); // the owner died in flight
    // Two seconds are well beyond the 0.711 s flight, so a shot that outlived its launcher would
    // have landed by now and raised the hits to 2.
    w.runFor(2.f);
    EXPECT_FALSE(flying);
    EXPECT_EQ(probe.hits, 1);
}

} // namespace
