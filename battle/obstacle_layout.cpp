#include "battle/obstacle_layout.h"

#include <algorithm>

namespace tt {

bool isBigSideWord(const std::string& s) {
    return s == "LeftBlue" || s == "RightBlue" || s == "LeftRed" || s == "RightRed";
}

std::vector<BigBlock> drawBigBlocks(bool undead, const DrawFn& draw) {
    std::vector<BigBlock> out;
    int sharedRot = -1;
    auto half = [&](const char* left, const char* right) {
        for (const char* side : {left, right}) {
            BigBlock b;
            b.ranL = draw(0, kBigAnchors);
            b.ranT = draw(0, kBigShapes);
            if (!undead)
                b.ranRot = draw(0, 3);
            else {
                if (sharedRot < 0) sharedRot = draw(0, 3);
                b.ranRot = sharedRot;
            }
            if (b.ranL < kBigAnchors && b.ranT < kBigShapes) {
                b.side = side;
                out.push_back(b);
                return;
            }
        }
    };
    half("LeftBlue", "RightBlue");
    half("LeftRed", "RightRed");
    return out;
}

std::vector<SmallBlock> drawSmallBlocks(const SmallLayoutRules& r, const std::function<bool(Cell)>& occupied,
                                        const DrawFn& draw) {
    std::vector<SmallBlock> out;
    auto taken = [&](Cell c) {
        return occupied(c) || std::any_of(out.begin(), out.end(), [&](const SmallBlock& b) {
                   return b.ranTileX == c.x && b.ranTile == c.z;
               });
    };
    auto half = [&](int firstRow, int lastRow) {
        for (int placed = 0; placed < r.sumCount; ++placed) {
            bool done = false;
            for (int tries = 0; tries < r.maxTries && !done; ++tries) {
                const int row = draw(firstRow, lastRow);
                int used = 0;
                for (int x = 0; x <= r.cubeX; ++x)
                    used += taken({x, row}) ? 1 : 0;
                if (used >= r.maxLine - 1 || used > r.cubeX) continue;
                for (int colTries = 0; colTries < r.maxTries; ++colTries) {
                    const int col = draw(0, r.cubeX);
                    if (taken({col, row})) continue;
                    SmallBlock b{draw(0, r.shapes - 1), col, row, 0};
                    b.ranRot = draw(0, 359);
                    out.push_back(b);
                    done = true;
                    break;
                }
            }
            if (!done) return; // no room left on this half: keep what was drawn
        }
    };
    half(r.blueFirstRow, r.blueLastRow);
    if (r.sumCount > 0) half(r.redFirstRow, r.redLastRow);
    return out;
}

} // namespace tt
