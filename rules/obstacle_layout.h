#pragma once
// The race obstacles: their shapes and anchors (the one table the scene's generators and the battle
// state both read) and their random layout, drawn on the red client only and relayed block by block.
// Pure draws over a random source and the board's occupancy, so a test can replay them, the generators
// stay thin and a headless replay lays the same obstacles without a scene. Every loop is bounded: a
// board without room ends the layout with what was drawn instead of hanging the battle's start.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace tt {

// Uniform whole number in lo..hi, both included.
using DrawFn = std::function<int(int lo, int hi)>;

// A large block: shape ranT (0..3) at anchor ranL (0..1) of the anchor list `side` ("LeftBlue",
// "RightBlue", "LeftRed", "RightRed"), quarter turns ranRot (0..3).
struct BigBlock {
    int ranL = 0;
    int ranT = 0;
    int ranRot = 0;
    std::string side;
};
constexpr int kBigShapes = 4;
constexpr int kBigAnchors = 2;
bool isBigSideWord(const std::string& side);
// A large block's shape: the cells it covers in each of its four quarter turns, as (column, row)
// offsets from its anchor tile.
using BigShape = std::array<std::vector<Cell>, 4>;
const std::array<BigShape, kBigShapes>& bigShapes();
// The anchor tiles of an anchor list ("LeftBlue", ...), or nullptr for another word. The anchors keep
// every shape on the board and off the castle rows.
const std::array<std::string_view, kBigAnchors>* bigAnchors(std::string_view side);
// The cells a block covers, or none when a value is out of range.
std::vector<Cell> bigBlockCells(const BigBlock& block, int cubeX, int cubeZ);

// At most one block per half, blue half first. Each half draws once on its left anchor list and, when
// that misses (anchor 2 or shape 4), once more on its right list. The Undead map turns every block of
// the match by the one rotation drawn with the first blue draw.
std::vector<BigBlock> drawBigBlocks(bool undead, const DrawFn& draw);

// A small block: shape ranScope on the tile (ranTileX, ranTile), turned ranRot degrees.
struct SmallBlock {
    int ranScope = 0;
    int ranTileX = 0;
    int ranTile = 0;
    int ranRot = 0;
};
struct SmallLayoutRules {
    int shapes = 5;   // templates to choose from (Gobline 5, Elf 6)
    int sumCount = 3; // blocks per half
    int maxLine = 4;  // a row takes another block while fewer than maxLine - 1 of its tiles are taken
    int cubeX = 8;
    int blueFirstRow = 2, blueLastRow = 7;
    int redFirstRow = 7, redLastRow = 12;
    int maxTries = 200; // row and column draws per block before the half gives up
};
// The small blocks' shapes to choose from on a race's map: Gobline 5, Elf 6; 0 for a map of big blocks.
int smallShapes(std::string_view race);

// Blue half then red half; `occupied` says whether a tile already holds something (castle points,
// houses); blocks placed by this layout count as occupied too.
std::vector<SmallBlock> drawSmallBlocks(const SmallLayoutRules& rules,
                                        const std::function<bool(Cell)>& occupied, const DrawFn& draw);

// The cells the map's obstacles block for the whole match, laid as the red client lays them: the map
// of the dominant race's generator, drawn from a fresh random source seeded with the battle's seed, each
// block on free cells only (`occupied`: the castle parts). A block that does not fit is left out, as
// the scene leaves it out on both boards. Nothing for a map without obstacles.
std::vector<Cell> obstacleCells(std::string_view redRace, std::string_view blueRace, std::uint64_t seed,
                                int cubeX, int cubeZ, const std::function<bool(Cell)>& occupied);

} // namespace tt
