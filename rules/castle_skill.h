#pragma once
// The castle skills' board arithmetic: which cells a race's skill may aim at this turn (targetLine) and
// how an aim step edits the list of aimed cells. Pure functions over what stands first on each tile, so
// both clients, given the same board, compute the same lists.

#include <functional>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace tt {

// What stands first on a tile, as the castle skills judge it (by the occupant's tag).
enum class Occupant { Empty, Unit, House, Castle, Other };
struct CellContent {
    Occupant kind = Occupant::Empty;
    Side side = Side::None;
};
using OccupancyFn = std::function<CellContent(Cell)>;

// The Human castle never aims more than this many cells (3 per enemy cell found in the zone).
constexpr int kMaxBowCount = 14;
constexpr int kUndeadAimCap = 5;
constexpr int kGoblineAimCap = 1;

struct TargetLine {
    std::vector<Cell> cells; // targetLinePot: duplicates weigh the draw
    int bowCount = 0;
};

// Candidate cells of `race`'s skill for `side` over the zone; an unknown race or side gives none.
TargetLine targetLine(std::string_view race, Side side, Zone zone, int cubeX, int cubeZ,
                      const OccupancyFn& at);

// One aim step on the aimed-cell list (oldest first) with the skill's cap. A cell already aimed leaves
// the list as it is. A castle cell is refused; a refused castle cell arriving at a full list still
// drops the oldest entry, as a new cell does. Returns the cells whose sign must go (dropped) and
// whether `c` was added (its sign must be drawn).
struct AimStep {
    bool added = false;
    std::vector<Cell> dropped;
};
AimStep aimCell(std::vector<Cell>& arrowSpot, Cell c, int cap, bool castleCell);

// The cells an Undead lightning strikes, in the order struck: the aimed cell, when `enemyAt` it; then
// every enemy cell of the 3 x 3 block around each cell struck so far (in the order struck; columns
// -1..1, within each rows -1..1) that was not struck yet. Empty when the aimed cell holds no enemy.
// `enemyAt` answers false off the board. Each link names the cell it jumped from (the first: itself).
struct ChainLink {
    Cell at, from;
};
std::vector<ChainLink> lightningChain(Cell aimed, const std::function<bool(Cell)>& enemyAt);

// Rows the Elf heal and its mark reach for a side: red's own half without the middle row, or blue's.
struct RowRange {
    int first = 0;
    int last = -1; // inclusive; first > last means none
};
RowRange elfHealRows(Side side, int cubeZ);

} // namespace tt
