/*
 * Works out where a castle skill may aim, how the aimed list changes, and which cells lightning or
 * healing reaches. The board is seen only through the callbacks passed in, and the one thing
 * modified is the caller's arrowSpot list. Scan order is fixed, columns before rows, so equal
 * boards give equally ordered lists.
 */
#include "rules/castle_skill.h"

namespace tt {
namespace {

bool contains(const std::vector<Cell>& v, Cell c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

bool holdsSideTarget(const CellContent& cc, Side side) {
    return (cc.kind == Occupant::Unit || cc.kind == Occupant::House) && cc.side == side;
}

} // namespace

TargetLine targetLine(std::string_view race, Side side, Zone zone, int cubeX, int cubeZ,
                      const OccupancyFn& at) {
    TargetLine out;
    if (side == Side::None) return out;
    const Side enemy = otherSide(side);
    // Clamps the zone to the board so that `at` is asked only about existing rows.
    const int firstZ = std::max(zone.startZ, 0);
    const int lastZ = std::min(zone.endZ, cubeZ + 1); // exclusive
    if (race == kHuman) {
        for (int x = 0; x <= cubeX; ++x)
            for (int z = firstZ; z < lastZ; ++z) {
                if (!holdsSideTarget(at({x, z}), enemy)) continue;
                const Cell self{x, z};
                // Repeats are weights. A lone enemy away from the edges gives 12 entries: itself
                // four times and its eight neighbours once each. Neighbours may lie outside the
                // zone and may be empty.
                out.cells.insert(out.cells.end(), 3, self); // its block visit adds a fourth entry
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const Cell c{x + dx, z + dz};
                        if (!onBoard(c, cubeX, cubeZ)) continue;
                        if (!contains(out.cells, c) || c == self) out.cells.push_back(c);
                    }
                // Grows 3, 6, 9, 12, then stops at 14.
                out.bowCount = std::min(out.bowCount + 3, kMaxBowCount);
            }
        return out;
    }
    auto collect = [&](int x0, int x1, Side whose) {
        for (int x = x0; x <= x1; ++x)
            for (int z = firstZ; z < lastZ; ++z) {
                const Cell c{x, z};
                if (holdsSideTarget(at(c), whose) && !contains(out.cells, c)) out.cells.push_back(c);
            }
    };
    if (race == kGobline)
        collect(1, cubeX - 1, enemy); // the edge columns are never cannon targets
    else if (race == kUndead)
        collect(0, cubeX, enemy);
    else if (race == kElf)
        collect(0, cubeX, side);
    return out;
}

AimStep aimCell(std::vector<Cell>& arrowSpot, Cell c, int cap, bool castleCell) {
    AimStep step;
    if (contains(arrowSpot, c)) return step; // aiming again at an aimed cell changes nothing
    // Size before the push: with cap 5, a sixth cell is appended and the oldest dropped, leaving
    // five. The check for zero below keeps a refused castle cell from erasing out of an empty
    // list.
    const std::size_t before = arrowSpot.size();
    if (!castleCell) {
        arrowSpot.push_back(c);
        step.added = true;
    }
    if (before > 0 && static_cast<int>(before) >= cap) {
        step.dropped.push_back(arrowSpot.front());
        arrowSpot.erase(arrowSpot.begin());
    }
    return step;
}

std::vector<ChainLink> lightningChain(Cell aimed, const std::function<bool(Cell)>& enemyAt) {
    std::vector<ChainLink> chain;
    if (!enemyAt(aimed)) return chain;
    chain.push_back({aimed, aimed});
    std::vector<Cell> struck{aimed};
    // Each cell struck passes the lightning on in its turn, so the list grows while it is read.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // A copy, because the push_back below may reallocate chain and leave a reference dangling.
        const Cell from = chain[i].at;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const Cell c{from.x + dx, from.z + dz};
                if (contains(struck, c) || !enemyAt(c)) continue;
                // Marked as soon as it is found, so a cell next to several struck ones is listed
                // once, linked to the first that reached it.
                struck.push_back(c);
                chain.push_back({c, from});
            }
    }
    return chain;
}

// With cubeZ 14, red gets rows 8 to 14 and blue 0 to 6; row 7 belongs to neither. No side gives
// the default empty range.
RowRange elfHealRows(Side side, int cubeZ) {
    if (side == Side::Red) return {cubeZ / 2 + 1, cubeZ};
    if (side == Side::Blue) return {0, cubeZ / 2 - 1};
    return {};
}

} // namespace tt
