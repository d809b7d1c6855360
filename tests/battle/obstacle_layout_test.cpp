// The race obstacles' draws: big blocks per half, small blocks with their row limit, and bounded loops.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

#include "rules/obstacle_layout.h"

namespace tt {
namespace {

// Replays a script of draws, then a fixed value.
struct Script {
    std::deque<int> values;
    int rest = 0;
    DrawFn fn() {
        return [this](int lo, int hi) {
            int v = values.empty() ? rest : values.front();
            if (!values.empty()) values.pop_front();
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
            return v;
        };
    }
};

TEST(ObstacleLayout, BigBlocksHitLeftThenRightOrNone) {
    Script s{{1, 3, 2, /* red left misses */ 2, 0, 1, /* red right */ 0, 2, 3}};
    auto blocks = drawBigBlocks(false, s.fn());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].side, "LeftBlue");
    EXPECT_EQ(blocks[0].ranT, 3);
    EXPECT_EQ(blocks[1].side, "RightRed");
    EXPECT_EQ(blocks[1].ranRot, 3);
    Script none{{2, 0, 0, 0, 4, 0, 2, 4, 0, 1, 4, 1}};
    EXPECT_TRUE(drawBigBlocks(false, none.fn()).empty());
}

TEST(ObstacleLayout, UndeadBlocksShareOneRotation) {
    // blue L, T, rot(2) miss; blue L, T hit; red L, T hit: three draws fewer than the Human map.
    Script s{{2, 1, 2, 0, 1, 1, 0}};
    auto blocks = drawBigBlocks(true, s.fn());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].side, "RightBlue");
    EXPECT_EQ(blocks[0].ranRot, 2);
    EXPECT_EQ(blocks[1].side, "LeftRed");
    EXPECT_EQ(blocks[1].ranRot, 2);
    EXPECT_TRUE(s.values.empty());
}

TEST(ObstacleLayout, SmallBlocksFillEachHalfOnFreeTiles) {
    std::mt19937 gen(7);
    DrawFn draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    SmallLayoutRules rules;
    rules.sumCount = 3;
    auto occupied = [](Cell c) { return c.x == 4; }; // a column already taken
    auto blocks = drawSmallBlocks(rules, occupied, draw);
    ASSERT_EQ(blocks.size(), 6u);
    std::set<std::pair<int, int>> cells;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& b = blocks[i];
        EXPECT_NE(b.ranTileX, 4);
        EXPECT_TRUE(cells.insert({b.ranTileX, b.ranTile}).second);
        if (i < 3)
            EXPECT_TRUE(b.ranTile >= 2 && b.ranTile <= 7);
        else
            EXPECT_TRUE(b.ranTile >= 7 && b.ranTile <= 12);
        EXPECT_TRUE(b.ranScope >= 0 && b.ranScope < rules.shapes);
        EXPECT_TRUE(b.ranRot >= 0 && b.ranRot <= 359);
    }
}

TEST(ObstacleLayout, SmallBlocksStopWhenTheBoardHasNoRoom) {
    Script s{{}, 7}; // a row of both halves
    SmallLayoutRules rules;
    rules.maxTries = 20;
    auto full = [](Cell) { return true; };
    EXPECT_TRUE(drawSmallBlocks(rules, full, s.fn()).empty());
    rules.maxLine = 20; // a limit above the row's width would let a full row qualify
    EXPECT_TRUE(drawSmallBlocks(rules, full, s.fn()).empty());
}

} // namespace
} // namespace tt
