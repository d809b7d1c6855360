// Tile names, side codes, castle zones and placement halves of the 9 x 15 board.
#include <gtest/gtest.h>

#include "rules/board.h"

namespace tt {
namespace {

// The highest indices, not the counts: columns 0 to 8 and rows 0 to 14.
constexpr int kX = 8, kZ = 14;

// A name is one digit for x followed by z without padding, so "110" can only mean column 1, row
// 10.
TEST(HubBoard, TileNamesRoundTripAndRejectEverythingElse) {
    EXPECT_EQ(tileName(0, 7), "07");
    EXPECT_EQ(tileName(8, 14), "814");
    for (int x = 0; x <= kX; ++x)
        for (int z = 0; z <= kZ; ++z) {
            auto c = parseTileName(tileName(x, z), kX, kZ);
            ASSERT_TRUE(c.has_value());
            EXPECT_EQ(*c, (Cell{x, z}));
        }
    // "915" and "815" are one past the last column and the last row, "007" and "8015" pad the row
    // with a zero, and "1234" would be row 234.
    for (const char* bad : {"", "0", "915", "815", "8015", "a1", "1a", "007", "-11", "0 7", "1234"})
        EXPECT_FALSE(parseTileName(bad, kX, kZ).has_value()) << bad;
}

// Words are matched by case, so "Blue" is no side. Records and the hub number the sides
// differently, 11 and 12 against 4 and 3, and the codes must not be mixed.
TEST(HubBoard, SideWordsTagsAndCodes) {
    EXPECT_EQ(sideFromWord("red"), Side::Red);
    EXPECT_EQ(sideFromWord("Blue"), Side::None);
    EXPECT_EQ(sideOfTag("blueHouse"), Side::Blue);
    EXPECT_EQ(sideOfTag("Ground"), Side::None);
    EXPECT_EQ(sideOfRecordCode(11), Side::Red);
    EXPECT_EQ(sideOfRecordCode(12), Side::Blue);
    EXPECT_EQ(sideOfRecordCode(0), Side::None);
    EXPECT_EQ(sideOfHubCode(4), Side::Red);
    EXPECT_EQ(sideOfHubCode(3), Side::Blue);
    EXPECT_EQ(hubCodeOf(Side::Blue), 3);
    EXPECT_EQ(static_cast<int>(Side::Red), -1); // the unit's TeamDir
}

TEST(HubBoard, CastleZonesByRaceAndSide) {
    struct Case {
        std::string_view race;
        Side side;
        int start, end;
    };
    // The end row is exclusive. Red's 7 to 13 covers rows 7 to 12, and mirroring with 14 - z gives
    // rows 2 to 7, which is blue's 2 to 8. The Goblin zones mirror the same way, and the Undead
    // zone, rows 3 to 11, is its own mirror image.
    for (auto c : {Case{kHuman, Side::Red, 7, 13}, Case{kElf, Side::Blue, 2, 8},
                   Case{kGobline, Side::Red, 5, 13}, Case{kGobline, Side::Blue, 2, 10},
                   Case{kUndead, Side::Red, 3, 12}, Case{kUndead, Side::Blue, 3, 12}}) {
        auto z = castleZone(c.race, c.side, kZ);
        ASSERT_TRUE(z.has_value()) << c.race;
        EXPECT_EQ(z->startZ, c.start) << c.race;
        EXPECT_EQ(z->endZ, c.end) << c.race;
    }
    EXPECT_FALSE(castleZone("DWARF", Side::Red, kZ).has_value());
    EXPECT_FALSE(castleZone(kHuman, Side::None, kZ).has_value());
}

TEST(HubBoard, MapRaceOrderAndPlacementHalves) {
    EXPECT_EQ(dominantRace("ELF", "UNDEAD"), kUndead);
    EXPECT_EQ(dominantRace("HUMAN", "GOBLINE"), kGobline);
    EXPECT_EQ(dominantRace("HUMAN", "HUMAN"), kHuman);
    // Unknown names give an empty race instead of one of the two inputs.
    EXPECT_EQ(dominantRace("", "x"), "");
    // Row 7 is the middle of 0 to 14 and belongs to both halves; red loses the row below it and
    // blue the row above.
    EXPECT_TRUE(inPlacementHalf(Side::Red, 7, kZ));
    EXPECT_FALSE(inPlacementHalf(Side::Red, 6, kZ));
    EXPECT_TRUE(inPlacementHalf(Side::Blue, 7, kZ));
    EXPECT_FALSE(inPlacementHalf(Side::Blue, 8, kZ));
    EXPECT_FALSE(inPlacementHalf(Side::None, 7, kZ));
}

} // namespace
} // namespace tt
