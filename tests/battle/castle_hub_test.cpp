// The battle castle: levels clamped into the charts' range, the fall once, the drain of a side with no
// units left, and never two fallen castles.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy_magazine.h"
#include "records/records.h"
#include "records/saver.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

// Puts castles into a battle on a MatchClient and watches lives, the fallen state and how often
// the end canvas comes up. Damage arrives either directly through attacked or by the drain, which
// needs StartGame and then running world time. The deck built here keeps the default slots but
// sets the third value of each to zero, which leaves that side no units to place and so makes it
// the draining one.
DeckSpec emptyDeck(const std::string& race) {
    DeckSpec d = defaultDeck(race);
    for (auto& s : d.slots)
        std::get<2>(s) = 0;
    return d;
}

TEST(CastleHub, LevelsOutsideTheChartsAreClampedSoEveryCastleHasLives) {
    DeckSpec red = defaultDeck("ELF"), blue = defaultDeck("UNDEAD");
    red.castleLevel = 0;
    blue.castleLevel = 40;
    MatchClient c("clamp", 2);
    c.enterBattle(11, true, red, blue);
    auto castle = Vaultmere::Saver::of(c.world()).Load<Vaultmere::CastleSd>("CastleData");
    // Level 0 is read as 1 and level 40 as 10, hence the keys EcLi1 and UcLi10. A missing key
    // gives -1, which no castle with lives can equal.
    EXPECT_EQ(c.castle(Side::Red).firstLives, Vaultmere::getInt(castle, "EcLi1").valueOr(-1));
    EXPECT_EQ(c.castle(Side::Blue).firstLives, Vaultmere::getInt(castle, "UcLi10").valueOr(-1));
    EXPECT_GT(c.castle(Side::Red).lives, 0);
    EXPECT_GT(c.castle(Side::Blue).arrowEnergy, 0);
    EXPECT_EQ(c.hub().redCastle.get(), &c.castle(Side::Red));
}

TEST(CastleHub, AHitOfTheRemainingLivesFallsOnceAndLaterHitsAreIgnored) {
    MatchClient c("fall", 2);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    auto& castle = c.castle(Side::Red);
    const int full = castle.lives;
    castle.attacked(full - 1);
    EXPECT_EQ(castle.lives, 1);
    EXPECT_NEAR(castle.livePer, 1.f / static_cast<float>(full), 1e-6);
    EXPECT_FALSE(castle.fallen());
    castle.attacked(1);
    EXPECT_TRUE(castle.fallen());
    // A hit on a castle already at zero must neither push lives below zero nor bring up the end
    // canvas a second time.
    castle.attacked(50);
    c.world().runFor(3);
    EXPECT_EQ(castle.lives, 0);
    EXPECT_EQ(c.endCanvasActivations(), 1);
    EXPECT_TRUE(c.world().find("RedCastle")->child(0)->findChild("wreck")->activeSelf());
}

TEST(CastleHub, BothSidesOutOfUnitsDrainButOnlyOneCastleFalls) {
    MatchClient c("drain", 2);
    c.enterBattle(11, true, emptyDeck("HUMAN"), emptyDeck("HUMAN"));
    // The drain is decided at the next relayed call: here the start of the battle.
    c.hub().StartGame();
    c.world().runFor(4);
    const bool red = c.castle(Side::Red).fallen(), blue = c.castle(Side::Blue).fallen();
    // Unequal flags mean exactly one castle has fallen; two fallen or two standing would both
    // fail.
    EXPECT_NE(red, blue);
    EXPECT_TRUE(c.hub().state().cycle.ended());
    // Running on after the end gives the surviving castle time to fall if its drain had not
    // stopped, so the checks are repeated afterwards.
    c.world().runFor(3);
    EXPECT_EQ(c.endCanvasActivations(), 1);
    EXPECT_NE(c.castle(Side::Red).fallen(), c.castle(Side::Blue).fallen());
}

TEST(CastleHub, ASideWithUnitsStillToPlaceDoesNotDrain) {
    MatchClient c("nodrain", 2);
    c.enterBattle(11, true, defaultDeck(), emptyDeck("HUMAN"));
    c.hub().StartGame();
    c.world().runFor(3);
    EXPECT_TRUE(c.castle(Side::Blue).fallen());
    EXPECT_FALSE(c.castle(Side::Red).fallen());
    EXPECT_FALSE(c.castle(Side::Red).draining());
}

} // namespace
} // namespace tt::testing
