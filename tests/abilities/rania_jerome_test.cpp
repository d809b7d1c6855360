// Rania's repeated shots in one attack phase; Jerome's tomb, revival and final fall.
#include "tests/battle/support/unit_stage.h"

#include "abilities/jerome_toy.h"
#include "abilities/rania_toy.h"
#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "engine/testing.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Checks two units whose abilities last beyond a single blow. RaniaBoard stands Rania before one
// to three enemies, lets the hub run red's attack phase and waits for the cycle to read blue; at
// 20 damage a shot, the lives lost tell how many shots landed. Jerome's tests need no phases: they
// kill him through attacked() and send termAct by hand in place of turn changes. What matters in
// both is that the attack or the death is settled exactly once.
struct RaniaBoard {
    UnitStage st;
    eng::Object* rania = nullptr;
    std::vector<eng::Object*> enemies;
    RaniaBoard(int count, int lives) {
        rania = st.placeAt(Side::Red, "Rania", 4, 8);
        UnitStage::unitOf(rania).damage = 20;
        UnitStage::unitOf(rania).firstLives = UnitStage::unitOf(rania).lives = 1000;
        // There are three places, so count must not be more than 3.
        const std::pair<int, int> at[] = {{4, 7}, {3, 7}, {5, 7}};
        for (int i = 0; i < count; ++i) {
            eng::Object* e = st.placeAt(Side::Blue, "Murphy", at[i].first, at[i].second);
            toy& t = UnitStage::unitOf(e);
            t.firstLives = t.lives = lives;
            // The enemies' own attacks count as finished from the start.
            t.attackFinish = true;
            enemies.push_back(e);
        }
    }
    // Red's move phase ends; the hub's attack phase sends Rania to her first target.
    void attackPhase() {
        st.phase("red", 1);
        st.hub().ChangeTurn();
    }
    bool blueTurnStarted() {
        return st.world().runUntil([&] { return st.hub().state().cycle.word() == "blue"; }, 20.f);
    }
    // Takes the lives the board was built with. The list holds plain pointers, so this is for
    // boards where no enemy has been removed; the test with a kill watches a reference instead.
    int damageDealt(int lives) {
        int sum = 0;
        for (eng::Object* e : enemies)
            sum += lives - UnitStage::unitOf(e).lives;
        return sum;
    }
};

TEST(RaniaShots, ThreeShotsInOnePhaseThenTheAttackEndsOnce) {
    RaniaBoard b(3, 500);
    b.attackPhase();
    ASSERT_TRUE(b.blueTurnStarted());
    // Three shots of 20: the first and the two extra ones.
    EXPECT_EQ(b.damageDealt(500), 60);
    EXPECT_TRUE(UnitStage::unitOf(b.rania).attackFinish);
    b.st.run(5.f);
    EXPECT_EQ(b.damageDealt(500), 60); // nothing more once the phase moved on

    // after the next turn changes she has her two extra shots again
    b.st.hub().ChangeTurn(); // blue's move phase ends: "termAct" resets her count
    ASSERT_TRUE(b.st.world().runUntil([&] { return b.st.hub().state().cycle.word() == "red"; }, 20.f));
    b.attackPhase();
    ASSERT_TRUE(b.blueTurnStarted());
    // The enemies' losses add up over both phases, 60 + 60, as nothing heals them in between.
    EXPECT_EQ(b.damageDealt(500), 120);
}

TEST(RaniaShots, AKillLeavingNothingInReachEndsTheAttackAfterOneShot) {
    // 15 lives are fewer than the 20 damage, so the first shot kills the only enemy and leaves the
    // two extra shots without a target.
    RaniaBoard b(1, 15);
    eng::ObjectRef victim(b.enemies[0]);
    b.attackPhase();
    ASSERT_TRUE(b.blueTurnStarted());
    EXPECT_TRUE(UnitStage::unitOf(b.rania).attackFinish);
    EXPECT_FALSE(victim); // killed by the one shot
}

TEST(RaniaShots, AnAttackLockBetweenShotsEndsTheChainAtTheLanding) {
    RaniaBoard b(3, 500);
    b.attackPhase();
    eng::Object* launcher = b.rania->findChild("Launcher");
    ASSERT_TRUE(b.st.world().runUntil([&] { return launcher->activeSelf(); }, 5.f)); // the shot is in the air
    // Set while the first shot is flying: that shot still lands for its 20, but no further one may
    // follow it.
    UnitStage::unitOf(b.rania).lockAttack = true;
    ASSERT_TRUE(b.blueTurnStarted());
    EXPECT_EQ(b.damageDealt(500), 20);
}

TEST(RaniaShots, KilledBetweenShotsSheHandsThePhaseOnOnce) {
    RaniaBoard b(3, 500);
    b.attackPhase();
    // Waits for the first landing, so that she dies with extra shots still to come.
    ASSERT_TRUE(b.st.world().runUntil([&] { return b.damageDealt(500) > 0; }, 8.f));
    toy& me = UnitStage::unitOf(b.rania);
    me.attacked(me.lives, nullptr);
    ASSERT_TRUE(b.blueTurnStarted());
    b.st.run(3.f);
    EXPECT_EQ(b.damageDealt(500), 20);
    EXPECT_EQ(b.st.hub().state().cycle.word(), "blue"); // handed on once: blue's turn, not a second start
}

TEST(JeromeTomb, HalfLivesTombThenRevivalWithSevenTenthsAtTheThirdTurnChange) {
    UnitStage st;
    eng::Object* jerome = st.placeAt(Side::Blue, "Jerome", 4, 4);
    toy& me = UnitStage::unitOf(jerome);
    auto* j = UnitStage::moveOf(jerome)->getComponent<JeromeToy>();
    me.firstLives = me.lives = 150;
    // The ability keeps its own copies of the tomb's lives and the full lives, so they have to be
    // set along with the toy's.
    j->TbLives = 75;
    j->firstLives = 150;
    me.attacked(500, nullptr);
    eng::Object* m = UnitStage::moveOf(jerome);
    ASSERT_TRUE(j->Tb);
    // The tomb starts with its full 75 whatever the blow was; the excess of 500 over 150 does not
    // carry over.
    EXPECT_EQ(me.lives, 75);
    EXPECT_EQ(me.firstLives, 75);
    EXPECT_TRUE(me.tomb && me.lockAttack && me.termAct && me.react);
    EXPECT_EQ(m->tag(), "blueTile"); // enemies can aim at the tomb
    EXPECT_FALSE(jerome->findChild("Jerome")->activeSelf());
    st.run(3.f);
    EXPECT_TRUE(jerome->activeInHierarchy()); // no death clip ran
    m->send("termAct");
    m->send("termAct");
    // Two turn changes leave the tomb standing; only the third revives him.
    EXPECT_TRUE(j->Tb);
    m->send("termAct");
    EXPECT_FALSE(j->Tb);
    // Seven tenths of 150 is 105, and firstLives goes back from the tomb's 75 to 150, so livePer
    // reads 0.7.
    EXPECT_EQ(me.lives, 105);
    EXPECT_EQ(me.firstLives, 150);
    EXPECT_FLOAT_EQ(me.livePer, 0.7f);
    EXPECT_FALSE(me.tomb || me.lockAttack || me.termAct || me.react);
    EXPECT_TRUE(jerome->findChild("Jerome")->activeSelf());

    // The revival can be repeated: dying again raises another tomb instead of removing him.
    me.attacked(500, nullptr); // a new tomb, the same lives
    EXPECT_TRUE(j->Tb);
    EXPECT_EQ(me.lives, 75);
}

TEST(JeromeTomb, ATombBroughtDownRemovesHimForGoodOnce) {
    UnitStage st;
    eng::Object* jerome = st.placeAt(Side::Red, "Jerome", 4, 10);
    toy& me = UnitStage::unitOf(jerome);
    me.attacked(me.lives, nullptr);
    eng::ObjectRef body(jerome), move(UnitStage::moveOf(jerome));
    // Counted after the first death: the tomb is still a unit in movePot, and only its own fall
    // takes it out.
    const size_t units = st.hub().movePot.size();
    const int errors = eng::testkit::errorCount(st.world());
    me.attacked(me.lives, nullptr);
    // He leaves the hub's list at once, while the objects themselves are gone only after the world
    // has run.
    EXPECT_EQ(st.hub().movePot.size(), units - 1);
    st.run(1.f);
    EXPECT_FALSE(body);
    EXPECT_FALSE(move);
    EXPECT_EQ(eng::testkit::errorCount(st.world()), errors);
    int puffs = 0;
    for (auto* r : st.world().roots())
        puffs += r->name() == "TombPuff(Clone)";
    // The loop adds one for each matching root object, so a fall handled twice would show as two
    // puffs.
    EXPECT_LE(puffs, 1);
}

} // namespace
