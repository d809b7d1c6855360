// A unit's move offers join into one outline: the border between two neighbouring signs of the same
// unit goes on both; borders towards other units' offers, tiles without a sign and the outside stay.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "battle/battle_hub.h"
#include "battle/tile_cell.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct Offer {
    int x, z;
    std::string toy;
    bool sign; // whether the search drew a move sign here
};

// Which border pieces of the sign on (x, z) are still shown, as "LRUD" letters.
std::string borders(BattleHub& hub, int x, int z) {
    TileCell* c = hub.cell({x, z});
    if (!c || !c->hasMoveSign()) return "none";
    std::string out;
    for (const char* side : {"Left", "Right", "Up", "Down"}) {
        eng::Object* b = c->statueTo->findChild(std::string("EnergyNum/") + side);
        if (b && b->activeSelf()) out += side[0];
    }
    return out;
}

TEST(HubMoveSign, NeighbouringOffersOfOneUnitShareOneOutline) {
    MatchClient c("movesign", 7);
    c.enterBattle(11, true, defaultDeck(), defaultDeck());
    BattleHub& hub = c.hub();
    // Left is x+1, Right x-1, Up z-1, Down z+1. In search order:
    const Offer offers[] = {
        {3, 5, "pawnA", true},  {4, 5, "pawnA", true},
        {4, 6, "pawnA", true},  {2, 5, "pawnB", true}, // another unit's offer beside (3, 5)
        {3, 4, "pawnA", false},                   // marked for the unit but without a sign (an occupied tile)
        {6, 8, "", true},       {7, 8, "", true}, // no unit named: nothing joins
    };
    for (const Offer& o : offers) {
        TileCell* cell = hub.cell({o.x, o.z});
        ASSERT_NE(cell, nullptr);
        cell->toy = o.toy;
        cell->useEnergy = 3 + o.x;
    }
    for (const Offer& o : offers)
        if (o.sign) hub.cell({o.x, o.z})->MoveSign(nullptr);

    const std::map<std::pair<int, int>, std::string> want = {
        {{3, 5}, "RUD"}, // joined to (4, 5) on its left
        {{4, 5}, "LU"},  // joined to (3, 5) and (4, 6)
        {{4, 6}, "LRD"}, // joined to (4, 5) above
        {{2, 5}, "LRUD"}, {{3, 4}, "none"}, {{6, 8}, "LRUD"}, {{7, 8}, "LRUD"},
    };
    for (auto& [at, b] : want)
        EXPECT_EQ(borders(hub, at.first, at.second), b) << at.first << "," << at.second;

    // Each sign shows its price (not its foot or square) and is visible.
    TileCell* a = hub.cell({4, 5});
    ASSERT_NE(a->statueTo->findChild("EnergyNum/Text"), nullptr);
    EXPECT_TRUE(a->statueTo->activeSelf());
    EXPECT_FALSE(a->statueTo->findChild("foot")->activeSelf());
    EXPECT_FALSE(a->statueTo->findChild("Square")->activeSelf());
}

} // namespace
} // namespace tt::testing
