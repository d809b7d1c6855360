// The base unit behaviour on the battle state: melee and ranged attacks in the attack order, their
// hit frames and landings on the ticks the clips show, hits, shields, deaths and the order going on.
#include "engine/random.h"
#include "rules/ability.h"
#include "rules/ballistic.h"
#include "rules/battle_state.h"
#include "rules/chess_rules.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "tests/rules/support/state_events.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tt {
namespace {

using testing::tickOf;

// These cases are about the template behaviour: the toys they place fight without their abilities.
const bool kPlain = testing::plainBehaviour({"Adam", "Baba", "Charlie", "Davod", "Eve", "Gili"});

TEST(UnitAttack, MeleeBlowLandsAtTheHitFrame) {
    BattleState s = stateFromText("red Adam c3 dmg=30; blue Charlie c2 lives=100; attacks red");
    const long closed = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::AttackStarted), closed + ticks::kAttackDelay) << s.dump();
    const long started = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::UnitHit), started + ticks::clipTicksOf("Adam").hitFrame) << s.dump();
    EXPECT_EQ(s.unitNamed("blue1")->lives, 70);
    EXPECT_TRUE(s.unitNamed("red1")->attackFinish);
}

TEST(UnitAttack, RangedShotLandsAfterItsFlight) {
    BattleState s = stateFromText("red Davod c5 dmg=25 attd=2; blue Vudoz c3; attacks red");
    ASSERT_GE(tickOf(s, EventKind::AttackStarted), 0);
    const long started = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::ShotFired), started + ticks::clipTicksOf("Davod").hitFrame);
    const long fired = s.tick;
    // Nothing is hit while the shot flies, and the attack stays open.
    EXPECT_EQ(s.unitNamed("blue1")->lives, 100);
    EXPECT_FALSE(s.unitNamed("red1")->attackFinish);
    EXPECT_EQ(tickOf(s, EventKind::UnitHit), fired + ticks::kLauncherShotFlight);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 75);
}

// The scene's shot from a toy's launcher (one unit above the body, its arc topped 2.5 above the board,
// flown at twice real time) lands on the tick the state lands it, whatever the distance: a shot that
// landed later on the state let the scene's battle go on differently from the server's.
TEST(UnitAttack, LauncherShotLandsOnTheScenesTick) {
    for (const eng::Vec3 to : {eng::Vec3{1, 0, 1}, eng::Vec3{3, 0, 3}, eng::Vec3{0, 0, 6}}) {
        const BallisticArc arc = aimArc({0, 1, 0}, to, 2.5f);
        float elapsed = 0;
        long steps = 0;
        while (arc.at(elapsed).y > BallisticArc::kLandingHeight) {
            elapsed += 2.f / static_cast<float>(ticks::kPerSecond);
            ++steps;
        }
        EXPECT_EQ(steps + 1, ticks::kLauncherShotFlight) << to.x << "," << to.z;
    }
}

TEST(UnitAttack, ShotInFlightStrikesAfterItsArchersDeath) {
    BattleState s = stateFromText("red Davod c5 dmg=25 attd=2; blue Adam c3; attacks red");
    ASSERT_GE(tickOf(s, EventKind::ShotFired), 0);
    Events ev;
    Step step{s, ev};
    step.hitUnit(s.unitNamed("red1")->id, 1000, -1);
    ASSERT_EQ(s.unitNamed("red1")->doing, Doing::Dying);
    EXPECT_GE(tickOf(s, EventKind::ShotLanded), 0);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 75);
}

TEST(UnitAttack, HitsFollowLivesAndShield) {
    struct Case {
        const char* name;
        const char* target; // the blue unit's options
        int damage;
        int livesAfter;
        bool dies;
    };
    const Case cases[] = {
        {"one below lethal leaves one life", "lives=31", 30, 1, false},
        {"equal to lives is lethal", "lives=30", 30, 0, true},
        {"shield takes one life of a lethal blow", "lives=30 shield", 50, 29, false},
        {"shield takes one life of a small blow", "lives=100 shield", 5, 99, false},
        {"shield with one life leaves none, on the board", "lives=1 shield", 50, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(std::string("red Adam c3 dmg=") + std::to_string(c.damage) +
                                      "; blue Charlie c2 " + c.target + "; attacks red");
        s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Adam").hitFrame);
        const Unit& blue = *s.unitNamed("blue1");
        EXPECT_EQ(blue.lives, c.livesAfter) << s.dump();
        EXPECT_EQ(blue.doing == Doing::Dying, c.dies);
        EXPECT_FALSE(blue.shield);
    }
}

TEST(UnitAttack, DeadUnitLeavesAfterItsDeathClipAndTheOrderGoesOn) {
    BattleState s = stateFromText("red Adam c3 dmg=50; red Eve g3 dmg=10; blue Charlie c2 lives=40; "
                                  "blue Gili g2 lives=100; attacks red");
    s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Adam").hitFrame);
    ASSERT_EQ(s.unitNamed("blue1")->doing, Doing::Dying) << s.dump();
    // The next red unit's attack starts on the tick the first one ended.
    EXPECT_EQ(s.attacker, s.unitNamed("red2")->id);
    const long died = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::UnitRemoved), died + ticks::clipTicksOf("Charlie").death);
    EXPECT_EQ(s.unitNamed("blue1")->doing, Doing::Gone);
    EXPECT_EQ(s.unitNamed("blue2")->lives, 90);
}

TEST(UnitAttack, NothingInReachEndsTheAttackAtOnceAndTheTurnPasses) {
    BattleState s = stateFromText("red Adam c3; blue Charlie h12; attacks red");
    const long closed = s.tick;
    EXPECT_EQ(tickOf(s, EventKind::NoTarget), closed + ticks::kAttackDelay);
    EXPECT_TRUE(s.unitNamed("red1")->attackFinish);
    EXPECT_EQ(tickOf(s, EventKind::TurnStarted), closed + ticks::kAttackDelay + ticks::kNextTurnDelay);
    EXPECT_EQ(s.cycle.inTurn(), Side::Blue);
    EXPECT_EQ(s.energy, s.energyPerTurn);
}

TEST(UnitAttack, UnitsWithOneLifeOrLockedAreSkipped) {
    BattleState s =
        stateFromText("red Adam c3 lives=1; red Eve e3 lockAttack; blue Charlie c2; blue Gili e2; "
                      "attacks red");
    EXPECT_GE(tickOf(s, EventKind::TurnEnded), 0);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 100);
    EXPECT_EQ(s.unitNamed("blue2")->lives, 100);
}

TEST(UnitAttack, SliderScoresTheLivesItWouldTake) {
    // A slider picks the candidate its blow takes most from; a walker draws among all in reach.
    BattleState s = stateFromText("red Baba c3 dmg=60 attd=1; blue Vudoz c2 lives=20; blue Eve d2 lives=200; "
                                  "attacks red");
    const Ability& slider = abilityOf("Baba");
    const Unit& baba = *s.unitNamed("red1");
    EXPECT_EQ(slider.targetScore(s, baba.id, s.targetAt({2, 2})), 20);
    EXPECT_EQ(slider.targetScore(s, baba.id, s.targetAt({3, 2})), 60);
    s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Baba").hitFrame);
    EXPECT_EQ(s.unitNamed("blue2")->lives, 140) << s.dump();
    EXPECT_EQ(abilityOf("Adam").targetScore(s, s.unitNamed("blue1")->id, s.targetAt({2, 3})), 0);
}

TEST(UnitAttack, EqualTargetsAreDrawnAsTheSceneDrawsThem) {
    // Among equal candidates, in the order of the attack area's cells, each attacker takes the next
    // number of the engine's generator seeded with the battle's seed: the scene's own draw, so the
    // state and both clients' scenes strike the same unit.
    const std::string board =
        "red Adam c5; blue Charlie b4; blue Charlie d4; blue Charlie b6; blue Charlie d6; "
        "red Adam g10; blue Charlie f11; blue Charlie h11; attacks red; seed ";
    std::set<int> firstPicks;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BattleState s = stateFromText(board + std::to_string(seed));
        eng::Random scene(seed);
        for (int n = 0; n < 2; ++n) {
            Events ev;
            for (int i = 0; i < 2000 && !testing::findEvent(ev, EventKind::AttackStarted); ++i)
                ev = s.advance(1);
            const Event* started = testing::findEvent(ev, EventKind::AttackStarted);
            ASSERT_NE(started, nullptr) << s.dump();
            const Unit& attacker = s.units[static_cast<std::size_t>(started->unit)];
            std::vector<int> candidates;
            for (Cell c : attackArea(attacker.kind, attacker.at, attacker.attackDistance, s.cubeX, s.cubeZ))
                if (const Unit* u = s.unitAt(c); u && u->side == Side::Blue) candidates.push_back(u->id);
            const int pick = scene.range(0, static_cast<int>(candidates.size()));
            EXPECT_EQ(started->other, candidates[static_cast<std::size_t>(pick)]);
            if (n == 0) firstPicks.insert(started->other);
        }
    }
    EXPECT_GE(firstPicks.size(), 2u); // the seed decides, not the order alone
}

TEST(UnitAttack, MeleeOnACastleAndAHouse) {
    // A house is what an attack on its cell hits, before the unit standing there.
    BattleState s = stateFromText("red Adam c3 dmg=30; blue Eve c2; house blue c2 50; attacks red");
    s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Adam").hitFrame);
    ASSERT_TRUE(s.cell({2, 2}).house);
    EXPECT_EQ(s.cell({2, 2}).house->lives, 20);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 100);
    // Any part of the enemy castle takes the blow for the whole castle.
    BattleState c = stateFromText("castle blue 500; red Adam e1 dmg=30; attacks red");
    c.advance(ticks::kAttackDelay + ticks::clipTicksOf("Adam").hitFrame);
    EXPECT_EQ(c.castle(Side::Blue).lives, 470) << c.dump();
    EXPECT_EQ(c.castle(Side::Red).lives, 1000);
}

} // namespace
} // namespace tt
