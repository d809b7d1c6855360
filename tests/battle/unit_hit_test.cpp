// Hits, shields, heals and deaths of a unit; its health bar, its floating damage number and the hooks
// it sends to its behaviour.
#include "tests/battle/support/unit_stage.h"

#include "battle/battle_hub.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/animator.h"
#include "engine/testing.h"

#include <functional>

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// Counts "death" on a move object into a number that outlives it.
struct DeathCount : eng::Component {
    int* n = nullptr;
    void death() { ++*n; }
    TT_OPS(DeathCount, eng::Component, TT_OP(death))
};

class UnitHit : public ::testing::Test {
  protected:
    void SetUp() override {
        red = st.place(Side::Red, "Adam", 3, 8);
        blue = st.place(Side::Blue, "Baba", 3, 6);
        ASSERT_TRUE(red && blue);
        u = &UnitStage::unitOf(red);
        u->firstLives = u->lives = 50;
        u->attackFinish = false;
        probe = &st.probe(red);
        calls0 = st.attackTimes().calls;
    }
    int attackTimes() { return st.attackTimes().calls - calls0; }
    eng::Object* number() { return st.world().find("damageBox(Clone)"); }
    bool hitTriggered() {
        auto* a = red->getComponent<eng::Animator>();
        return a->triggerSet("Hit");
    }

    UnitStage st;
    eng::Object* red = nullptr;
    eng::Object* blue = nullptr;
    toy* u = nullptr;
    tt::testing::UnitProbe* probe = nullptr;
    int calls0 = 0;
};

TEST_F(UnitHit, AHitBelowTheLivesLeavesTheRest) {
    u->attacked(49, blue);
    EXPECT_EQ(u->lives, 1);
    EXPECT_FLOAT_EQ(u->livePer, 1.f / 50);
    EXPECT_EQ(UnitStage::moveOf(red)->tag(), "redTile");
    EXPECT_EQ(probe->deaths, 0);
    EXPECT_TRUE(hitTriggered());
    EXPECT_EQ(attackTimes(), 0);
}

TEST_F(UnitHit, AHitOfTheLivesIsLethalAndHandsTheAttackOnOnce) {
    u->attacked(50, blue);
    EXPECT_EQ(u->lives, 0);
    EXPECT_FLOAT_EQ(u->livePer, 0.f);
    EXPECT_EQ(UnitStage::moveOf(red)->tag(), "death");
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_TRUE(u->attackFinish);
    EXPECT_EQ(attackTimes(), 1);
    EXPECT_FALSE(hitTriggered()); // a lethal hit neither turns the body nor plays "Hit"
    EXPECT_EQ(number(), nullptr);

    // later hits change nothing; a unit that had already attacked calls nothing
    u->attacked(10, blue);
    EXPECT_EQ(u->lives, 0);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(attackTimes(), 1);
}

TEST_F(UnitHit, ALethalHitOnAUnitThatHasAttackedCallsNothing) {
    u->attackFinish = true;
    u->attacked(80, nullptr);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(attackTimes(), 0);
}

TEST_F(UnitHit, TheShieldAbsorbsAnyHitForOneLife) {
    struct Case {
        int lives, hit, livesAfter;
        bool dies;
    };
    // lethal or not, a shield costs one life; a shield that takes the last life leaves a dead unit
    for (Case c : {Case{50, 20, 49, false}, Case{50, 80, 49, false}, Case{2, 5, 1, false},
                   Case{1, 30, 0, true}, Case{1, 0, 0, true}}) {
        UnitStage fresh;
        eng::Object* r = fresh.place(Side::Red, "Adam", 3, 8);
        toy& t = UnitStage::unitOf(r);
        auto& p = fresh.probe(r);
        t.firstLives = 50;
        t.lives = c.lives;
        t.shield = true;
        t.attacked(c.hit, nullptr);
        EXPECT_EQ(t.lives, c.livesAfter) << c.lives << "/" << c.hit;
        EXPECT_FALSE(t.shield);
        EXPECT_EQ(p.deaths, c.dies ? 1 : 0) << c.lives << "/" << c.hit;
        EXPECT_EQ(fresh.world().find("damageBox(Clone)"), nullptr);
        EXPECT_FALSE(r->getComponent<eng::Animator>()->triggerSet("Hit"));
        if (c.dies) {
            EXPECT_EQ(UnitStage::moveOf(r)->tag(), "death");
        } else {
            EXPECT_FLOAT_EQ(looks::fill(t.healthColor.get()), 1.f); // no bar change
        }
    }
}

TEST_F(UnitHit, ReactFollowsEveryHitWithTheAttackerOrTheUnitItself) {
    u->react = true;
    u->attacked(5, blue);
    u->attacked(5, nullptr);
    u->attacked(100, blue); // lethal: react still comes, after "death"
    u->attacked(1, blue);   // already dead: still react
    ASSERT_EQ(probe->reacts, 4);
    EXPECT_EQ(probe->reactedTo[0].get(), blue);
    EXPECT_EQ(probe->reactedTo[1].get(), red);
    EXPECT_EQ(probe->reactedTo[2].get(), blue);
    EXPECT_EQ(probe->deaths, 1);
}

TEST_F(UnitHit, TheDamageNumberStandsAboveTheTileAndReadsTheHit) {
    red->transform().setPosition({3.6f, 0, 7.2f});
    u->attacked(25, nullptr);
    eng::Object* box = number();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->transform().position(), (eng::Vec3{3, 1.47f, 7}));
    EXPECT_EQ(looks::text(box->findChild("damageNum")), "-25");
    EXPECT_TRUE(box->activeSelf());
    st.run(1.5f); // it removes itself
    EXPECT_EQ(number(), nullptr);
}

TEST_F(UnitHit, TheBarDrainsTowardTheLivesAndStops) {
    u->attacked(25, blue); // livePer 0.5: the bar falls by 0.5 a second
    st.world().step(0.1f);
    float f = looks::fill(u->healthColor.get());
    EXPECT_LT(f, 1.f);
    EXPECT_GT(f, 0.5f);
    st.run(1.5f);
    f = looks::fill(u->healthColor.get());
    EXPECT_LE(f, 0.5f);
    EXPECT_GT(f, 0.45f);
    EXPECT_EQ(u->runningRoutines(), 0);
}

TEST_F(UnitHit, AHealCapsAtFullLivesAndTheBarRisesToIt) {
    u->attacked(40, blue);
    st.run(2.f);
    u->healed(100);
    EXPECT_EQ(u->lives, 50);
    EXPECT_EQ(u->livePer, 1.f);
    st.run(10.f);
    EXPECT_GE(looks::fill(u->healthColor.get()), 1.f - 1e-3f);
    u->attacked(20, blue);
    u->healed(5);
    EXPECT_EQ(u->lives, 35);
    EXPECT_FLOAT_EQ(u->livePer, 0.7f);
}

// At a match's end the teams are put away while the last hits, heals and shots still land: a unit off
// the board takes them without starting a routine (which its inactive object cannot run) and its bar
// reads its lives at once.
TEST_F(UnitHit, AUnitPutAwayTakesHitsAndHealsWithoutRoutines) {
    st.world().log().clear(); // the stage's own set-up is not what this looks at
    u->LookTarget = UnitStage::moveOf(blue);
    red->setActive(false);
    struct Case {
        const char* what;
        std::function<void()> act;
        float fill;
    } cases[] = {
        {"a hit", [&] { u->attacked(25, blue); }, 0.5f},
        {"a heal", [&] { u->healed(10); }, 0.7f},
        {"a turn to the target", [&] { u->AttackRotation(); }, 0.7f},
        {"a lethal hit", [&] { u->attacked(50, blue); }, 0.f},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(u->runningRoutines(), 0) << c.what;
        EXPECT_NEAR(looks::fill(u->healthColor.get()), c.fill, 1e-4f) << c.what;
    }
    for (const std::string& m : eng::testkit::logMessages(st.world(), eng::LogKind::Error))
        ADD_FAILURE() << m;
}

TEST_F(UnitHit, FacingTheTargetUntilTheHitFrame) {
    u->LookTarget = UnitStage::moveOf(blue);
    u->AttackRotation();
    blue->transform().setPosition({6, 0, 8});
    UnitStage::moveOf(blue)->transform().setPosition({6, 0.02f, 8});
    st.world().step(0.05f);
    eng::Vec3 fwd = red->transform().forward();
    EXPECT_NEAR(fwd.x, 1.f, 1e-3f); // it turned to keep facing the target, which moved to its right
    u->animAttack();
    EXPECT_FALSE(u->LookTarget);
}

TEST_F(UnitHit, DeathClipRemovesTheUnitOnceAndItsBehaviourHearsOfItOnce) {
    eng::Object* move = UnitStage::moveOf(red);
    u->attacked(60, blue);
    ASSERT_EQ(probe->deaths, 1);
    int deathsSeen = 0;
    move->addComponent<DeathCount>().n = &deathsSeen;
    eng::ObjectRef moveRef = move;
    st.run(1.4f); // the death clip ends with deathEffect
    EXPECT_TRUE(st.hub().movePot.size() == 1);
    EXPECT_EQ(st.world().find("red1"), nullptr);
    EXPECT_NE(st.world().find("redDeath(Clone)"), nullptr);
    EXPECT_EQ(st.tile(3, 8)->childCount(), 0);
    EXPECT_FALSE(moveRef); // both objects are gone
    EXPECT_EQ(deathsSeen, 0) << "no second death when the body goes";
    EXPECT_EQ(st.world().find("redDeath(Clone)")->transform().position().y, 0.3f);
}

TEST_F(UnitHit, ABodyRemovedWhileAliveTellsItsMoveObject) {
    eng::Object* move = UnitStage::moveOf(red);
    int deaths = 0;
    move->addComponent<DeathCount>().n = &deaths;
    st.world().destroy(*red);
    st.world().step();
    EXPECT_EQ(deaths, 1);
    st.world().step();
    EXPECT_EQ(st.tile(3, 8)->childCount(), 0);
}

TEST_F(UnitHit, ABodyRemovedAfterALethalHitSendsNoSecondDeath) {
    eng::Object* move = UnitStage::moveOf(red);
    int deaths = 0;
    move->addComponent<DeathCount>().n = &deaths;
    eng::ObjectRef moveRef = move;
    u->attacked(60, blue);
    ASSERT_EQ(deaths, 1);
    st.world().destroy(*red); // not by its death clip: the move object still stands
    st.world().step();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(moveRef); // it goes with the body
}

TEST_F(UnitHit, AUnitLeftWithoutLivesByItsRecordDiesAtTheFirstHit) {
    u->firstLives = u->lives = 0;
    u->attacked(1, blue);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(UnitStage::moveOf(red)->tag(), "death");
    EXPECT_FLOAT_EQ(u->livePer, 0.f);
}

} // namespace
