/*
 * Turns two races and a seed into the board cells that obstacles block. obstacleCells wraps one
 * seeded random source as the draw function and hands it to the big or the small layout, depending
 * on the dominant race; big blocks then become cells through their anchor and shape tables, while
 * a small block takes just its own tile. Every draw comes from that one source, so adding,
 * dropping or reordering a draw changes all that follows for the same seed.
 */
#include "rules/obstacle_layout.h"

#include <algorithm>

#include "engine/random.h"

namespace tt {

bool isBigSideWord(const std::string& s) {
    return bigAnchors(s) != nullptr;
}

const std::array<BigShape, kBigShapes>& bigShapes() {
    // Indexed by shape, then quarter turn. Each turn maps an offset (x, z) to (-z, x), so (1, 0)
    // goes to (0, 1), (-1, 0) and (0, -1).
    static const std::array<BigShape, kBigShapes> shapes = {{
        {{{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{0, 0}, {-1, 0}}, {{0, 0}, {0, -1}}}},
        {{{{0, 0}, {1, 0}, {2, 0}},
          {{0, 0}, {0, 1}, {0, 2}},
          {{0, 0}, {-1, 0}, {-2, 0}},
          {{0, 0}, {0, -1}, {0, -2}}}},
        {{{{0, 0}, {1, 0}, {0, 1}},
          {{0, 0}, {0, 1}, {-1, 0}},
          {{0, 0}, {-1, 0}, {0, -1}},
          {{0, 0}, {0, -1}, {1, 0}}}},
        {{{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
          {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}},
          {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}},
          {{0, 0}, {1, 0}, {0, -1}, {1, -1}}}},
    }};
    return shapes;
}

const std::array<std::string_view, kBigAnchors>* bigAnchors(std::string_view side) {
    static const std::array<std::string_view, kBigAnchors> leftBlue{"23", "24"}, rightBlue{"53", "54"},
        leftRed{"210", "211"}, rightRed{"510", "511"};
    if (side == "LeftBlue") return &leftBlue;
    if (side == "RightBlue") return &rightBlue;
    if (side == "LeftRed") return &leftRed;
    if (side == "RightRed") return &rightRed;
    return nullptr;
}

std::vector<Cell> bigBlockCells(const BigBlock& b, int cubeX, int cubeZ) {
    // The tables are indexed without further checks below, so out-of-range values must leave here.
    // The cells returned may still lie off the board; obstacleCells tests that.
    const auto* anchors = bigAnchors(b.side);
    if (!anchors || b.ranL < 0 || b.ranL >= kBigAnchors || b.ranT < 0 || b.ranT >= kBigShapes ||
        b.ranRot < 0 || b.ranRot > 3)
        return {};
    const auto anchor = parseTileName((*anchors)[static_cast<std::size_t>(b.ranL)], cubeX, cubeZ);
    if (!anchor) return {};
    std::vector<Cell> out;
    for (Cell p : bigShapes()[static_cast<std::size_t>(b.ranT)][static_cast<std::size_t>(b.ranRot)])
        out.push_back({anchor->x + p.x, anchor->z + p.z});
    return out;
}

int smallShapes(std::string_view race) {
    if (race == kGobline) return 5;
    if (race == kElf) return 6;
    return 0;
}

std::vector<BigBlock> drawBigBlocks(bool undead, const DrawFn& draw) {
    std::vector<BigBlock> out;
    int sharedRot = -1;
    auto half = [&](const char* left, const char* right) {
        for (const char* side : {left, right}) {
            BigBlock b;
            // The upper bound is included, so anchor 2 and shape 4 come up as misses. With uniform
            // draws a list hits with 2/3 * 4/5 = 8/15, and a half stays empty with 7/15 * 7/15,
            // about 22 percent.
            b.ranL = draw(0, kBigAnchors);
            b.ranT = draw(0, kBigShapes);
            if (!undead)
                b.ranRot = draw(0, 3);
            else {
                // Drawn even when the first blue try misses, and kept for the red half too.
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
                // cubeX is the last column's index, so 8 means nine tiles to count.
                for (int x = 0; x <= r.cubeX; ++x)
                    used += taken({x, row}) ? 1 : 0;
                // With maxLine 4, a row with three tiles taken is passed over, which costs one of
                // the row tries.
                if (used >= r.maxLine - 1 || used > r.cubeX) continue;
                for (int colTries = 0; colTries < r.maxTries; ++colTries) {
                    const int col = draw(0, r.cubeX);
                    if (taken({col, row})) continue;
                    // Braces evaluate left to right, so a block draws row, column, shape, then
                    // rotation.
                    SmallBlock b{draw(0, r.shapes - 1), col, row, 0};
                    b.ranRot = draw(0, 359);
                    out.push_back(b);
                    done = true;
                    break;
                }
            }
            // Leaves only this half; the other one is still laid.
            if (!done) return; // no room left on this half: keep what was drawn
        }
    };
    // With the default rules both halves include row 7, so red's draws there must count the blocks
    // blue already placed.
    half(r.blueFirstRow, r.blueLastRow);
    if (r.sumCount > 0) half(r.redFirstRow, r.redLastRow);
    return out;
}

std::vector<Cell> obstacleCells(std::string_view redRace, std::string_view blueRace, std::uint64_t seed,
                                int cubeX, int cubeZ, const std::function<bool(Cell)>& occupied) {
    const std::string_view race = dominantRace(redRace, blueRace);
    eng::Random random(seed);
    // DrawFn includes its upper bound while range stops before its own, hence the + 1.
    const DrawFn draw = [&random](int lo, int hi) { return random.range(lo, hi + 1); };
    std::vector<Cell> out;
    auto taken = [&](Cell c) {
        return !onBoard(c, cubeX, cubeZ) || occupied(c) || std::find(out.begin(), out.end(), c) != out.end();
    };
    if (race == kHuman || race == kUndead) {
        for (const BigBlock& b : drawBigBlocks(race == kUndead, draw)) {
            const std::vector<Cell> cells = bigBlockCells(b, cubeX, cubeZ);
            // One blocked or off-board cell drops the whole block, never a part of it.
            if (cells.empty() || std::any_of(cells.begin(), cells.end(), taken)) continue;
            out.insert(out.end(), cells.begin(), cells.end());
        }
    } else if (const int shapes = smallShapes(race); shapes > 0) {
        SmallLayoutRules rules;
        rules.shapes = shapes;
        rules.cubeX = cubeX;
        // All blocks are drawn before the first cell is added, so taken sees only the board's edge
        // and the occupied cells meanwhile.
        for (const SmallBlock& b : drawSmallBlocks(rules, taken, draw))
            out.push_back({b.ranTileX, b.ranTile});
    }
    return out;
}

} // namespace tt
