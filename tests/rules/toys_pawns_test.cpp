// Pawn toys on the battle state: Charlie's counter, Adam's house, Poco's death heal, Zaza's first hit.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "rules/toys/toy_ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

TEST(CharlieCounter, StrikesBackAtTheHitFrameOnTheUnitThatStartedIt) {
    BattleState s = stateFromText("blue Charlie e5 dmg=40; red Vudoz e6 dmg=10 lives=100; attacks red");
    const long hit = runUntil(s, EventKind::UnitHit);
    ASSERT_GE(hit, 0);
    Events seen;
    const long back = runUntil(s, seen, EventKind::UnitHit);
    EXPECT_EQ(back, hit + ticks::kCounterDelay) << s.dump();
    EXPECT_EQ(s.unitNamed("red1")->lives, 80); // half his damage
    // A counter ends no attack and does not hand the attack order on a second time.
    EXPECT_EQ(count(seen, EventKind::AttackEnded), 0);
}

TEST(CharlieCounter, SecondHitBeforeTheCounterLandsDoesNotMoveIt) {
    // Grace's volley ends her attack at once, so the Vudoz strikes next; her shot, still in the air,
    // lands on Charlie after the Vudoz's blow and before the counter that blow started.
    BattleState s = stateFromText("blue Charlie e5 dmg=40; red Grace d5 dmg=10 attd=1; "
                                  "red Vudoz e6 dmg=10; attacks red");
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AbilityUsed, "counter"), 0) << s.dump();
    const long counterAt = s.tick + ticks::kCounterDelay;
    ASSERT_GE(runUntil(s, seen, EventKind::ShotLanded), 0);
    ASSERT_LT(s.tick, counterAt) << "the volley must land before the counter for this case";
    s.advance(counterAt - s.tick + 1);
    EXPECT_EQ(s.unitNamed("red2")->lives, 80) << s.dump();  // the Vudoz took the counter
    EXPECT_EQ(s.unitNamed("red1")->lives, 100) << s.dump(); // Grace did not
}

TEST(CharlieCounter, WhoGetsAnswered) {
    struct Case {
        const char* name;
        const char* board;
        int attackerLivesAfter; // red1, the first to hit him
    };
    const Case cases[] = {
        {"adjacent enemy", "blue Charlie e5 dmg=40; red Vudoz e6; attacks red", 80},
        {"diagonal enemy", "blue Charlie e5 dmg=40; red Vudoz f6; attacks red", 80},
        {"two tiles away", "blue Charlie e5 dmg=40; red Davod e7 attd=2; attacks red", 100},
        {"Charlie locked", "blue Charlie e5 dmg=40 lockAttack; red Vudoz e6; attacks red", 100},
        {"a lethal hit", "blue Charlie e5 dmg=40 lives=10; red Vudoz e6; attacks red", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        s.advance(400);
        EXPECT_EQ(s.unitNamed("red1")->lives, c.attackerLivesAfter) << s.dump();
    }
}

TEST(CharlieCounter, OnceInARowAgainstTheSameAttackerUntilTheTurnChange) {
    // Walter strikes three times in one phase, all at Charlie: only the first is answered.
    BattleState s = stateFromText("blue Charlie e5 dmg=40 lives=500; red Walter e6 dmg=10; attacks red");
    s.advance(600);
    EXPECT_EQ(s.unitNamed("blue1")->lives, 470) << s.dump();
    EXPECT_EQ(s.unitNamed("red1")->lives, 80);
}

TEST(AdamHouse, RisesAtTheFirstTurnChangeOnly) {
    BattleState s = stateFromText("red Adam c3 lives=333; turn red");
    s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
    ASSERT_TRUE(s.cell({2, 3}).house.has_value()) << s.dump();
    EXPECT_EQ(s.cell({2, 3}).house->lives, 499);
    EXPECT_EQ(s.cell({2, 3}).house->side, Side::Red);
    EXPECT_FALSE(s.unitNamed("red1")->termAct);
    // An enemy beside him now attacks the house, not Adam.
    EXPECT_EQ(s.targetAt({2, 3}).kind, Target::Kind::House);
}

TEST(PocoDeath, HealsAndBuffsTheOtherLivingPocos) {
    BattleState s = stateFromText("blue Poco e5 dmg=50 lives=10; blue Poco a1 dmg=20 lives=100; "
                                  "blue Poco i1 dmg=20 lives=100; red Vudoz e6 dmg=30; attacks red");
    s.unitNamed("blue2")->lives = 40;
    s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Vudoz").hitFrame);
    ASSERT_EQ(s.unitNamed("blue1")->doing, Doing::Dying) << s.dump();
    for (const char* other : {"blue2", "blue3"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(s.unitNamed(other)->lives, 100);
        EXPECT_EQ(s.unitNamed(other)->damage, 50); // 20 + int(0.6 x 50)
    }
}

TEST(ZazaShield, FirstHitCostsNothingThenSheIsHitAsAnyUnit) {
    struct Case {
        const char* name;
        int blow;
        int livesAfterSecond;
    };
    const Case cases[] = {{"small blows", 30, 70}, {"a lethal first blow", 150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText("blue Zaza e5 lives=100; red Walter e6 dmg=" + std::to_string(c.blow) +
                                      "; attacks red");
        // Walter strikes up to three times: the first is free, the second hurts.
        s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Walter").hitFrame);
        EXPECT_EQ(s.unitNamed("blue1")->lives, 100) << s.dump();
        EXPECT_TRUE(s.unitNamed("blue1")->alive());
        s.advance(toys::ticks::followUpStrike("Walter"));
        EXPECT_EQ(std::max(0, s.unitNamed("blue1")->lives), c.livesAfterSecond) << s.dump();
    }
}

} // namespace
} // namespace tt
