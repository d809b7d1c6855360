// Knight toys on the battle state: Hunter's pack, Justin's sweep, Matthew's afterimages.
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::count;
using testing::runUntil;

// Hunter stands between two enemies that hit him one after the other; the second blow lands while the
// dogs sent at the first are still in the air.
constexpr const char* kTwoHitsOnHunter = "blue Hunter e5 dmg=100 lives=300; red Vudoz e6 dmg=10 lives=500; "
                                         "red Vudoz d6 dmg=10 lives=500; attacks red";

TEST(HunterPack, SecondHitWhileTheDogsFlyBitesOncePerLeap) {
    BattleState s = stateFromText(kTwoHitsOnHunter);
    Events seen;
    ASSERT_GE(runUntil(s, seen, EventKind::AbilityUsed, "dogLeap"), 0) << s.dump();
    // The second enemy's blow comes before the first bites.
    ASSERT_GE(runUntil(s, seen, EventKind::ShieldAbsorbed), 0);
    EXPECT_EQ(count(seen, EventKind::AbilityUsed, "bite"), 0) << s.dump();
    s.advance(600);
    Events rest = s.advance(1);
    seen.insert(seen.end(), rest.begin(), rest.end());

    // Three dogs leapt at the first attacker, bit once each; the two still in the pack leapt at the
    // second once home, and bit once each too.
    const int bite = 40;
    EXPECT_EQ(s.unitNamed("red1")->lives, 500 - 3 * bite) << s.dump();
    EXPECT_EQ(s.unitNamed("red2")->lives, 500 - 2 * bite);
    const Unit& hunter = *s.unitNamed("blue1");
    EXPECT_EQ(hunter.lives, 300);
    EXPECT_TRUE(hunter.shield);
    EXPECT_TRUE(s.settled()) << s.dump(); // the dogs are home, the two sent first are dead
}

TEST(HunterPack, CopiesRunAtDifferentStepsStayEqual) {
    // One copy ticks one at a time, the other in uneven strides: the dogs' flights are records with
    // their due ticks, so both copies see every bite on the same tick.
    BattleState fine = stateFromText(kTwoHitsOnHunter);
    BattleState coarse = fine;
    const long strides[] = {7, 50, 1, 33, 90, 13, 200, 3, 400};
    for (long n : strides) {
        coarse.advance(n);
        for (long i = 0; i < n; ++i)
            fine.advance(1);
        ASSERT_EQ(fine.hash(), coarse.hash()) << "after " << fine.tick << "\n"
                                              << fine.dump() << coarse.dump();
    }
    EXPECT_TRUE(fine == coarse);
}

TEST(HunterPack, EachHitCostsADogUntilThePackIsGone) {
    struct Case {
        const char* name;
        const char* board;
        int hunterLivesAfter; // the pack absorbs three hits and the fourth; the fifth deals damage
    };
    // Five enemies hit him in turn. The fifth blow finds no protection any more.
    const Case cases[] = {
        {"enemy units",
         "blue Hunter e5 dmg=10 lives=300; red Vudoz e6 dmg=7; red Vudoz d6 dmg=7; "
         "red Vudoz f6 dmg=7; red Vudoz d5 dmg=7; red Vudoz f5 dmg=7; attacks red",
         293},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        s.advance(2000);
        EXPECT_EQ(s.unitNamed("blue1")->lives, c.hunterLivesAfter) << s.dump();
        EXPECT_FALSE(s.unitNamed("blue1")->react);
    }
}

TEST(JustinSweep, ThreeTilesTowardTheTargetsCorner) {
    // Justin at e5 may jump at f7 or d7; the sweep toward f7 (f7, f6, g6) is worth more, and takes all
    // three. Nothing else is touched.
    BattleState s = stateFromText("blue Justin e5 dmg=30; red Vudoz f7; red Vudoz f6; red Vudoz g6; "
                                  "red Vudoz d7; attacks blue");
    s.advance(ticks::kAttackDelay + ticks::clipTicksOf("Justin").hitFrame);
    for (const char* hit : {"red1", "red2", "red3"})
        EXPECT_EQ(s.unitNamed(hit)->lives, 70) << hit << "\n" << s.dump();
    EXPECT_EQ(s.unitNamed("red4")->lives, 100);
}

TEST(MatthewAfterimage, StandsOnTheLeftTileHalfASecondLater) {
    BattleState s = stateFromText("red Mattew e9 mve=1 mvd=2 dmg=30; turn red; energy 20");
    // A call takes effect at the start of the tick after the one the state has run: the scene's frame
    // of that tick starts the half second.
    const long moved = s.tick + 1;
    Events ev = s.apply(testing::moveCall(s, "red1", {5, 7}));
    ASSERT_EQ(count(ev, EventKind::Refused), 0) << ev.front().text;
    const long at = runUntil(s, EventKind::UnitSpawned, "afterimage");
    EXPECT_EQ(at, moved + 30) << s.dump();
    const Unit& image = s.units.back();
    EXPECT_EQ(image.at, (Cell{4, 9}));
    EXPECT_EQ(image.lives, 50);
    EXPECT_EQ(image.damage, 30);
    EXPECT_TRUE(image.lockMove);
}

} // namespace
} // namespace tt
