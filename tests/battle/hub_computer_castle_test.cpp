// The computer's castle decision at the start of its turn: red units in its castle zone (more than 8)
// make a Human, Undead or Goblin castle aim for 1.5-3.2 s, otherwise the computer deploys and moves 2 s
// in; its aim then runs through the per-frame input, fires, and the deployment follows 4.5 s later.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/toy.h"
#include "rules/board.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

// Stands in for the computer's planner on "BlueTeam": records when its deployment is asked for.
class RebirthLog : public eng::Component {
  public:
    std::vector<float> at;
    void blueRebirth() { at.push_back(world().time()); }
    TT_OPS(RebirthLog, eng::Component, TT_OP(blueRebirth))
};

struct Case {
    const char* race;
    int redInZone;
    bool aims;
};

// Runs a computer match up to the end of red's first move phase, puts `redInZone` red markers into the
// computer's castle zone (first child of a tile tagged "redTile", as a unit's move object is) and lets
// blue's turn begin.
struct ComputerCastle {
    MatchClient c;
    explicit ComputerCastle(const std::string& race, int redInZone, uint64_t seed = 9,
                            const std::function<void(BattleHub&)>& beforeBlue = {},
                            const std::function<void(BattleHub&)>& inPlacement = {})
        : c("aicastle", seed) {
        c.enterBattle(11, true, defaultDeck(), defaultDeck(race));
        rebirths = &hub().blueTeam->addComponent<RebirthLog>();
        hub().StartGame();
        if (inPlacement) {
            c.world().runUntil([&] { return hub().termStatue() == "all"; }, 10);
            inPlacement(hub());
        }
        c.world().runUntil([&] { return hub().termStatue() == "red"; }, 40);
        c.world().runFor(3);
        hub().countTerm->CloseTurn();
        c.world().step(); // the player's call takes effect at the next tick
        auto zone = castleZone(race, Side::Blue, hub().CubeZ);
        int placed = 0;
        for (int z = zone ? zone->startZ : 0; zone && z < zone->endZ && placed < redInZone; ++z)
            for (int x = 0; x <= hub().CubeX && placed < redInZone; ++x) {
                eng::Object* t = hub().tile({x, z});
                if (!t || t->childCount() != 0) continue;
                eng::Object& marker = c.world().createObject("marker");
                marker.setTag("redTile");
                marker.setParent(t);
                ++placed;
            }
        EXPECT_EQ(placed, redInZone);
        if (beforeBlue) beforeBlue(hub());
        c.world().runUntil([&] { return hub().termStatue() == "blue"; }, 10);
        blueStart = c.world().time();
    }
    RebirthLog* rebirths = nullptr;
    float blueStart = 0;
    BattleHub& hub() { return c.hub(); }
};

TEST(HubComputerCastle, AimsOnlyWithMoreThanEightRedUnitsInItsZone) {
    const Case cases[] = {
        {"HUMAN", 8, false},  {"HUMAN", 9, true},    {"UNDEAD", 9, true},
        {"GOBLINE", 9, true}, {"GOBLINE", 0, false}, {"ELF", 9, false}, // the Elf castle weighs its wounded
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.race) + " with " + std::to_string(k.redInZone));
        ComputerCastle m(k.race, k.redInZone);
        ASSERT_EQ(m.hub().termStatue(), "blue");
        if (k.aims) {
            EXPECT_GE(m.hub().arrowAiTimer, 1.5f);
            EXPECT_LE(m.hub().arrowAiTimer, 3.2f);
            // One second in, the computer takes the aim (24 energy is more than the castle skill's price).
            ASSERT_LT(m.hub().castle(Side::Blue)->arrowEnergy, m.hub().energyCount);
            m.c.world().runFor(1.05f);
            EXPECT_TRUE(m.hub().ArrowAi || m.hub().ArrowReady || m.hub().ArrowShot);
        } else {
            EXPECT_EQ(m.hub().arrowAiTimer, 0);
            m.c.world().runFor(1.05f);
            EXPECT_FALSE(m.hub().ArrowAi);
        }
    }
}

// Places blue units on free tiles of blue's Elf zone in the placement phase, one per deck slot.
void placeBlueInElfZone(BattleHub& hub) {
    auto zone = castleZone("ELF", Side::Blue, hub.CubeZ);
    int slot = 0;
    for (int z = zone->startZ; z < zone->endZ && slot < 8; ++z)
        for (int x = 0; x <= hub.CubeX && slot < 8; ++x)
            if (eng::Object* t = hub.tile({x, z}); t && t->childCount() == 0)
                hub.blueTeamSpawnAI(t->name(), slot++);
}

// Takes `missing` lives, in all, from the blue units standing in blue's Elf zone (rows 2 to 7), none
// below 1 life; returns how many it could take.
int woundBlueInElfZone(BattleHub& hub, int missing) {
    auto zone = castleZone("ELF", Side::Blue, hub.CubeZ);
    int taken = 0;
    for (int z = zone->startZ; z < zone->endZ; ++z)
        for (int x = 0; x <= hub.CubeX && taken < missing; ++x) {
            eng::Object* t = hub.tile({x, z});
            if (!t || t->childCount() == 0 || t->child(0)->tag() != "blueTile") continue;
            tt::toy* u = hub.unitOf(hub.bodyOf(*t->child(0)));
            if (!u) continue;
            const int take = std::min(missing - taken, u->firstLives - 1);
            u->lives = u->firstLives - take;
            taken += take;
        }
    return taken;
}

TEST(HubComputerCastle, TheElfCastleHealsWhenItsUnitsInTheZoneMissMoreThan300Lives) {
    for (const int missing : {300, 301}) {
        SCOPED_TRACE(missing);
        int taken = -1;
        ComputerCastle m(
            "ELF", 0, 9, [&](BattleHub& h) { taken = woundBlueInElfZone(h, missing); }, placeBlueInElfZone);
        ASSERT_EQ(taken, missing) << "the computer's placement left too few units in its zone";
        ASSERT_EQ(m.hub().termStatue(), "blue");
        if (missing > 300) {
            EXPECT_EQ(m.hub().arrowAiTimer, 0.5f);
            m.c.world().runFor(1.05f);
            EXPECT_TRUE(m.hub().ArrowAi || m.hub().ArrowReady || m.hub().ArrowShot);
            EXPECT_TRUE(m.rebirths->at.empty()) << "the deployment waits for the heal";
        } else {
            EXPECT_EQ(m.hub().arrowAiTimer, 0);
            m.c.world().runFor(2.1f);
            EXPECT_FALSE(m.hub().ArrowAi);
            EXPECT_EQ(m.rebirths->at.size(), 1u);
        }
    }
}

TEST(HubComputerCastle, TheAimFiresOnceAndTheTurnStateClearsAtTheNextTurn) {
    ComputerCastle m("HUMAN", 9);
    ASSERT_GT(m.hub().arrowAiTimer, 0);
    const int before = m.hub().energyCount;
    // Aiming time (at most 3.2 s) after the 1 s wait: the shot has fired and the castle's price is paid.
    m.c.world().runFor(4.5f);
    EXPECT_FALSE(m.hub().ArrowAi);
    EXPECT_LE(m.hub().energyCount, before - m.hub().castle(Side::Blue)->arrowEnergy);
    // The next turn starts with no aim left over.
    ASSERT_TRUE(m.c.world().runUntil([&] { return m.hub().termStatue() == "red"; }, 60));
    EXPECT_FALSE(m.hub().ArrowAi);
    EXPECT_FALSE(m.hub().ArrowReady);
    EXPECT_EQ(m.hub().arrowAiTimer, 0);
}

TEST(HubComputerCastle, AShotDueWithTenSecondsLeftFallsBackToTheDeploymentWhichDoesNothing) {
    ComputerCastle m("HUMAN", 9);
    m.hub().countTerm->timeLeft = 10;
    m.c.world().runFor(1.05f);
    EXPECT_FALSE(m.hub().ArrowAi);
    EXPECT_FALSE(m.hub().ArrowShot);
    EXPECT_TRUE(m.rebirths->at.empty());
}

TEST(HubComputerCastle, TheDeploymentFollowsTwoSecondsInOrFourAndAHalfSecondsAfterTheShot) {
    {
        ComputerCastle m("HUMAN", 0);
        m.c.world().runFor(3);
        ASSERT_EQ(m.rebirths->at.size(), 1u);
        EXPECT_NEAR(m.rebirths->at[0] - m.blueStart, 2, 0.05f);
    }
    {
        ComputerCastle m("HUMAN", 9);
        const float aim = m.hub().arrowAiTimer;
        m.c.world().runFor(12);
        ASSERT_EQ(m.rebirths->at.size(), 1u);
        // 1 s to the aim, the aiming time (counted down frame by frame), then 4.5 s after the shot.
        EXPECT_NEAR(m.rebirths->at[0] - m.blueStart, 1 + aim + 4.5f, 0.1f);
    }
}

} // namespace
} // namespace tt::testing
