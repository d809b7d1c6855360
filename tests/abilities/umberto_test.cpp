// Umberto's chain lightning (a flood over neighbouring enemies, houses and castle points), its
// link-to-link estimate and his destination score.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/umberto_toy.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/unit_markers.h"
#include "engine/world.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Puts a red Umberto with a damage of 10 on a stage, sets targets around chosen tiles and checks
// what one attack does to their lives. strikeAt gives the order and then sends "animAttack" by
// hand, so the hit can be checked without running the clock up to it. "checkWeight" takes a target
// too, but leaves a score in me->weight. Both leave the reached targets in u->elected. Enemies
// start with 100 lives unless a test says otherwise, so 90 means struck once and 100 means missed.
struct Umberto : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Umberto", 0, 9);
        ASSERT_TRUE(body);
        u = UnitStage::moveOf(body)->getComponent<UmbertoToy>();
        ASSERT_NE(u, nullptr);
        me = &UnitStage::unitOf(body);
        me->damage = 10;
    }
    toy& enemy(int x, int z, int lives = 100) {
        toy& t = UnitStage::unitOf(st.placeAt(Side::Blue, "Vudoz", x, z));
        t.lives = lives;
        return t;
    }
    // Gives the tile's first child, the object that orders and scores take as their target, or
    // null on an empty tile.
    eng::Object* moveAt(int x, int z) {
        return st.tile(x, z)->childCount() ? st.tile(x, z)->child(0) : nullptr;
    }
    HouseHub& house(int x, int z, int lives = 100) {
        // Created inactive, so the tag and both life values are set before the house is switched
        // on.
        eng::Object& h = st.world().createObject("house", st.tile(x, z), false);
        h.setTag("blueHouse");
        HouseHub& hh = h.addComponent<HouseHub>();
        hh.firstLives = hh.lives = lives;
        h.setActive(true);
        return hh;
    }
    // The hub's order on the target, then the hit frame.
    void strikeAt(eng::Object* target) {
        tt::testing::orderAttack(body, target);
        UnitStage::moveOf(body)->send("animAttack");
    }
    // Counts active root objects named after the last part of the path plus "(Clone)". A path
    // without a slash is used whole, because npos + 1 wraps round to 0.
    size_t effects(const std::string& path) {
        size_t n = 0;
        const std::string name = path.substr(path.rfind('/') + 1) + "(Clone)";
        for (eng::Object* o : st.world().roots())
            n += o->name() == name && o->activeInHierarchy() ? 1 : 0;
        return n;
    }
    UnitStage st;
    eng::Object* body = nullptr;
    UmbertoToy* u = nullptr;
    toy* me = nullptr;
};

TEST_F(Umberto, ALoneTargetTakesOneStrikeAndTheAttackEndsOnce) {
    toy& t = enemy(4, 4);
    enemy(4, 6); // two cells away: out of the chain
    // Read before the strike, so the differences below count this attack's reports alone.
    const int calls = st.attackTimes().calls;
    strikeAt(moveAt(4, 4));
    EXPECT_EQ(t.lives, 90);
    EXPECT_EQ(u->elected.size(), 1u);
    EXPECT_EQ(effects(u->lightningS), 1u);
    EXPECT_EQ(effects(u->lightningSide), 1u);
    EXPECT_EQ(effects(u->lightningSideOther), 0u);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    // a second hit frame with no attack open does nothing
    UnitStage::moveOf(body)->send("animAttack");
    EXPECT_EQ(t.lives, 90);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST_F(Umberto, TheChainRunsDownARowAndAroundCornersButNotThroughGapsOrOwnUnits) {
    std::vector<toy*> row;
    for (int x = 2; x <= 6; ++x)
        row.push_back(&enemy(x, 4));
    toy& diagonal = enemy(7, 5);                             // a diagonal step on from the row's end
    toy& pastGap = enemy(2, 6);                              // an empty cell between it and the row
    UnitStage::unitOf(st.placeAt(Side::Red, "Vudoz", 1, 2)); // an own unit
    toy& behindOwn = enemy(0, 1);                            // reachable only through the own unit
    strikeAt(moveAt(2, 4));
    for (toy* t : row)
        EXPECT_EQ(t->lives, 90); // once each, full damage
    EXPECT_EQ(diagonal.lives, 90);
    EXPECT_EQ(pastGap.lives, 100);
    EXPECT_EQ(behindOwn.lives, 100);
    EXPECT_EQ(u->elected.size(), 6u);
    // Six struck units are joined by five links, 6 - 1 = 5, which is why the lone target above has
    // none. lightningSide counts the targets themselves, six here.
    EXPECT_EQ(effects(u->lightningSideOther), 5u);
    EXPECT_EQ(effects(u->lightningSide), 6u);
}

TEST_F(Umberto, AKilledLinkStillPassesTheChainOn) {
    toy& weak = enemy(4, 4, 5);
    toy& beyond = enemy(5, 5);
    // A damage of 10 against 5 lives kills the first link, yet its diagonal neighbour must still
    // drop from 100 to 90.
    strikeAt(moveAt(4, 4));
    EXPECT_LE(weak.lives, 0);
    EXPECT_EQ(beyond.lives, 90);
}

TEST_F(Umberto, TheCastleTakesTheDamageOnceButTheEstimateCountsEveryPoint) {
    CastleHub& castle = st.castle(Side::Blue);
    castle.lives = 100;
    for (int x = 3; x <= 5; ++x)
        st.castlePart(Side::Blue, x, 0);
    toy& beside = enemy(6, 1); // a castle point passes the chain on
    eng::Object* first = moveAt(3, 0);
    ASSERT_NE(first, nullptr);
    me->weight = 0;
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(first));
    // Three castle points at 10 each and the enemy at 10 make 40, although the strike below takes
    // 10 from the castle's shared lives just once.
    EXPECT_EQ(me->weight, 3 * 10 + 10);
    strikeAt(first);
    EXPECT_EQ(castle.lives, 90);
    EXPECT_EQ(beside.lives, 90);
}

TEST_F(Umberto, AHouseTargetTakesTheHitAndTheChainGoesOnToTheUnitsBesideIt) {
    HouseHub& h = house(4, 4);
    toy& a = enemy(4, 5);
    toy& b = enemy(3, 3);
    strikeAt(moveAt(4, 4));
    EXPECT_EQ(h.lives, 90);
    EXPECT_EQ(a.lives, 90);
    EXPECT_EQ(b.lives, 90);
}

TEST_F(Umberto, TheEstimateWalksLinkToLinkAndCapsEachLinkAtTheDamage) {
    enemy(4, 4, 3);  // worth 3
    enemy(5, 4, 50); // worth 10
    enemy(6, 4, 50); // worth 10
    me->weight = 0;
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(moveAt(4, 4)));
    // The sum of the smaller of lives and damage: min(3, 10) + min(50, 10) + min(50, 10) = 23.
    EXPECT_EQ(me->weight, 23);
    EXPECT_EQ(u->elected.size(), 3u);
    // a damage of 0 scores nothing
    me->damage = 0;
    UnitStage::moveOf(body)->send("checkWeight", eng::ObjectRef(moveAt(4, 4)));
    // The weight still held 23 before this call, so 0 shows that the score replaces the old value
    // instead of adding to it.
    EXPECT_EQ(me->weight, 0);
}

TEST_F(Umberto, AGoneTargetAtTheHitFrameStrikesNothingButEndsTheAttack) {
    toy& t = enemy(4, 4);
    toy& n = enemy(4, 5);
    eng::Object* target = moveAt(4, 4);
    const int calls = st.attackTimes().calls;
    tt::testing::orderAttack(body, target);
    st.world().destroy(*target);
    // A short step lets the removal take effect while the order is still open, so the hit frame
    // finds its target gone.
    st.run(0.01f);
    UnitStage::moveOf(body)->send("animAttack");
    EXPECT_EQ(t.lives, 100);
    EXPECT_EQ(n.lives, 100);
    EXPECT_EQ(effects(u->lightningS), 0u);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST_F(Umberto, NoTargetEndsTheAttackAtOnce) {
    const int calls = st.attackTimes().calls;
    // No "animAttack" follows here: the order itself has to close the attack, or the phase would
    // wait for a hit that never comes.
    tt::testing::orderAttack(body, nullptr);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
}

TEST_F(Umberto, EffectInstancesRemoveThemselves) {
    enemy(4, 4);
    enemy(4, 5);
    strikeAt(moveAt(4, 4));
    // Without this check the zeros below would also pass if no effect had ever appeared.
    ASSERT_GT(effects(u->lightningSide), 0u);
    st.run(3.f);
    EXPECT_EQ(effects(u->lightningS), 0u);
    EXPECT_EQ(effects(u->lightningSide), 0u);
    EXPECT_EQ(effects(u->lightningSideOther), 0u);
}

} // namespace
