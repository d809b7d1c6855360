// Walter's follow-up strikes (three at most per attack phase, one search on the driving client) and
// his destination score.
#include "tests/abilities/support/ability_stage.h"

#include "abilities/walter_toy.h"
#include "battle/castle_hub.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Stands a red Walter at (4, 9) and checks his attacks and his destination score separately. The
// attack tests count blows with a probe, either through a whole attack phase or after a single
// order, and compare them with w->attackCount and the finish flag. The score tests send
// "placeWeight" with a goal tile and read the result from me->weight.
struct Walter : ::testing::Test {
    void SetUp() override {
        body = st.place(Side::Red, "Walter", 4, 9);
        ASSERT_TRUE(body);
        w = UnitStage::moveOf(body)->getComponent<WalterToy>();
        ASSERT_NE(w, nullptr);
        me = &UnitStage::unitOf(body);
    }
    // An enemy beside Walter that one blow kills (or not).
    eng::Object* enemyAt(int x, int z, int lives) {
        eng::Object* e = st.placeAt(Side::Blue, "Vudoz", x, z);
        UnitStage::unitOf(e).lives = lives;
        return e;
    }
    UnitStage st;
    eng::Object* body = nullptr;
    WalterToy* w = nullptr;
    toy* me = nullptr;
};

TEST_F(Walter, StrikesThreeTimesInOneAttackPhaseThenHandsItOn) {
    ASSERT_TRUE(me->termAct);
    auto& probe = st.probe(body);
    // Held as references because killed enemies may be removed during the phase; an empty one
    // counts as fallen in the loop below.
    std::vector<eng::ObjectRef> enemies;
    for (int x : {3, 4, 5})
        enemies.push_back(enemyAt(x, 8, 1)->ref());
    enemies.push_back(enemyAt(5, 9, 1)->ref()); // a fourth in reach stays standing
    tt::testing::attackPhase(st, "red", 1, 12.f);
    EXPECT_EQ(probe.attacks, 3);
    int standing = 0;
    for (auto& e : enemies)
        standing += e && UnitStage::unitOf(e.get()).lives > 0 ? 1 : 0;
    EXPECT_EQ(standing, 1);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(st.hub().state().cycle.word(), "blue"); // the phase went on to the next turn
    // The opening strike is not counted: three strikes leave 2, and a single strike leaves 0.
    EXPECT_EQ(w->attackCount, 2);
    // the next turn change starts his count afresh
    st.hub().ChangeTurn();
    st.run(0.1f);
    EXPECT_EQ(w->attackCount, 0);
}

TEST_F(Walter, AttackLockedAfterHisStrikeHeDoesNotFollowUp) {
    // With 500 lives the enemy outlasts the blow and stays in reach, so the lock is what holds
    // back a second strike.
    eng::Object* e = enemyAt(4, 8, 500);
    auto& probe = st.probe(body);
    const int calls = st.attackTimes().calls;
    tt::testing::orderAttack(body, UnitStage::moveOf(e));
    me->lockAttack = true; // the struck unit's reaction can lock him
    st.run(1.5f);
    EXPECT_EQ(probe.attacks, 1);
    EXPECT_TRUE(me->attackFinish);
    EXPECT_EQ(st.attackTimes().calls - calls, 1);
    EXPECT_EQ(w->attackCount, 0);
}

TEST_F(Walter, DestinationScoreBooksHitsUpToThree) {
    me->damage = 10;
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int>> enemies; // dx, dz, lives
        bool castle;
        int gain;
    };
    // With a damage of 10, 5 lives book one hit, worth 10. 35 lives would need four hits but are
    // capped at three, worth 30; the second enemy then finds no hits left and costs 20, leaving
    // 10. 100 castle lives are capped at three hits as well.
    const std::vector<Case> cases{
        {"one enemy killed at a blow", {{0, 1, 5}}, false, 10},
        {"a tough one books three, the next costs 20", {{-1, -1, 35}, {1, 1, 5}}, false, 30 - 20},
        {"a castle part with 100 lives books three", {}, true, 30},
    };
    for (const Case& c : cases) {
        // A fresh stage for each case keeps units and castle parts of the case before out of the
        // score.
        UnitStage s;
        eng::Object* wb = s.place(Side::Red, "Walter", 4, 9);
        toy& m = UnitStage::unitOf(wb);
        m.damage = 10;
        const int gx = 4, gz = 4;
        for (auto [dx, dz, lives] : c.enemies)
            UnitStage::unitOf(s.placeAt(Side::Blue, "Vudoz", gx + dx, gz + dz)).lives = lives;
        if (c.castle) {
            s.castlePart(Side::Blue, gx + 1, gz);
            s.castle(Side::Blue).lives = 100;
        }
        m.weight = 0;
        UnitStage::moveOf(wb)->send("placeWeight", eng::ObjectRef(s.tile(gx, gz)));
        EXPECT_EQ(m.weight, c.gain) << c.what;
    }
}

TEST_F(Walter, ADamageOfZeroBooksNoHitsInsteadOfDividing) {
    me->damage = 0;
    UnitStage::unitOf(st.placeAt(Side::Blue, "Vudoz", 4, 5)).lives = 35;
    me->weight = 3;
    UnitStage::moveOf(body)->send("placeWeight", eng::ObjectRef(st.tile(4, 4)));
    // Dividing 35 lives by a damage of 0 would be undefined; with no hits booked, the weight of 3
    // set beforehand stays as it was.
    EXPECT_EQ(me->weight, 3);
}

} // namespace
