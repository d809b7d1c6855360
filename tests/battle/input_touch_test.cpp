// The battle's touch input through the engine's ray picker, against the computer: placement halves and
// their warning, selecting an own unit, a move by touch, the enemy's details and the castle warnings.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

struct Touch : ::testing::Test {
    MatchClient c{"touch", 4};
    void SetUp() override {
        c.enterBattle(11, true, defaultDeck(), defaultDeck());
        c.world().runUntil([&] { return !c.hub().zoom().MainCameraMove; }, 10);
        c.hub().StartGame();
        c.world().step();
    }
    void tap(eng::Vec3 p) {
        c.press(p);
        c.world().step();
        c.release();
        c.world().step();
    }
    void tapTile(int x, int z) { tap(c.tile(x, z)->transform().position()); }
    int notices(const std::string& name) {
        int n = 0;
        auto* canvas = c.hub().Canvas.get();
        for (int i = 0; i < canvas->childCount(); ++i)
            n += canvas->child(i)->name() == name + "(Clone)";
        return n;
    }
};

TEST_F(Touch, PlacementHalvesSelectionMovesAndDetails) {
    tapTile(4, 6);
    tapTile(3, 6);
    EXPECT_EQ(notices("RestrictArea"), 1); // once while shown
    EXPECT_EQ(c.hub().team(Side::Red)->childCount(), 0);
    tapTile(4, 7); // the middle row belongs to both halves
    ASSERT_EQ(c.hub().team(Side::Red)->childCount(), 1);
    EXPECT_EQ(c.tile(4, 7)->child(0)->name(), "red1");
    c.hub().blueTeamSpawnAI("45", 0);
    ASSERT_EQ(c.hub().team(Side::Blue)->childCount(), 1);

    // Selecting an own unit during the placement selects nothing.
    tapTile(4, 7);
    EXPECT_NE(c.tile(4, 8)->tag(), "pointTile");

    ASSERT_TRUE(c.world().runUntil([&] { return c.hub().state().cycle.word() == "red"; }, 40));
    tapTile(4, 7);
    int offered = 0;
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z)
            offered += c.tile(x, z)->tag() == "pointTile";
    EXPECT_GT(offered, 0);
    ASSERT_EQ(c.tile(4, 6)->tag(), "pointTile");
    const int price = c.tile(4, 6)->getComponent<TileCell>()->useEnergy;
    tapTile(4, 6);
    c.world().runFor(1);
    EXPECT_EQ(c.hub().state().energy, 24 - price);
    EXPECT_EQ(c.tile(4, 6)->childCount(), 1);
    EXPECT_EQ(c.tile(4, 8)->tag(), "Ground");

    // The enemy unit's details.
    c.press(c.tile(4, 5)->transform().position());
    c.world().step();
    EXPECT_EQ(c.hub().DashBoardHub->PointingToy.get(), c.hub().team(Side::Blue)->child(0));
    EXPECT_TRUE(c.hub().DashBoardHub->openToyInfo);
    c.release();
    c.world().step();
    EXPECT_FALSE(c.hub().DashBoardHub->openToyInfo);
}

TEST_F(Touch, HoldingTheOwnCastleWithoutTargetsWarnsOnce) {
    ASSERT_TRUE(c.world().runUntil([&] { return c.hub().state().cycle.word() == "red"; }, 40));
    auto* point = c.tile(4, 14)->child(0);
    c.press(point->transform().position() + eng::Vec3{0, 0.9f, 0});
    c.world().runFor(1);
    EXPECT_EQ(notices("notarget"), 1);
    EXPECT_FALSE(c.hub().aim.ArrowReady);
    c.release();
    c.world().runFor(0.2f);
    EXPECT_EQ(c.hub().state().energy, 24); // nothing fired, nothing paid
}

} // namespace
} // namespace tt::testing
