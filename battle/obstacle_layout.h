#pragma once
// The race obstacles' random layout, drawn on the red client only and relayed block by block. Pure
// draws over a random source and the board's occupancy, so a test can replay them and the generators
// stay thin. Every loop is bounded: a board without room ends the layout with what was drawn instead of
// hanging the battle's start.

#include <functional>
#include <string>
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
// Blue half then red half; `occupied` says whether a tile already holds something (castle points,
// houses); blocks placed by this layout count as occupied too.
std::vector<SmallBlock> drawSmallBlocks(const SmallLayoutRules& rules,
                                        const std::function<bool(Cell)>& occupied, const DrawFn& draw);

} // namespace tt
