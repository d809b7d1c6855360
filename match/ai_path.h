#pragma once
// The computer opponent's route search: a best-first search over the board tiles with one step table
// per piece kind, and the conversion of a route into the stops at which the unit ends one move and
// starts the next. It works on a plain occupancy grid of the board's own size (columns 0..cubeX, rows
// 0..cubeZ, last column and row included), so the planner and the tests share it.
//
// Every step covers one tile (a knight's step is its jump: only the landing tile is tested); sliding
// pieces search tile by tile and their longer moves come from the stop conversion, which splits a
// route at every change of direction and after every `moveRange` tiles in one direction. The search
// ranks reached tiles by the moves spent to get there, so straight runs are preferred for sliders
// and fewest steps for the others; a tile is taken once, from the first centre that reaches it.

#include "rules/board.h"
#include "rules/chess_kind.h"

#include <vector>

namespace tt {

struct AiStep {
    int dx = 0;
    int dz = 0;
};

// The step table of a piece kind; a pawn's by its side (blue +1 goes to higher rows, red -1 lower).
const std::vector<AiStep>& aiSteps(CHESS_TYPE kind, int teamDir);

// Occupancy of the board as the search sees it: a blocked tile has something on it, a reserved tile
// is another unit's destination in this planning pass. Both are impassable.
class AiGrid {
  public:
    AiGrid() = default;
    AiGrid(int cubeX, int cubeZ) { reset(cubeX, cubeZ); }
    void reset(int cubeX, int cubeZ);
    int cubeX() const { return cubeX_; }
    int cubeZ() const { return cubeZ_; }
    bool onBoard(Cell c) const { return c.x >= 0 && c.z >= 0 && c.x <= cubeX_ && c.z <= cubeZ_; }
    int index(Cell c) const { return c.x * (cubeZ_ + 1) + c.z; }
    int size() const { return (cubeX_ + 1) * (cubeZ_ + 1); }
    void setBlocked(Cell c, bool on) { blocked_[index(c)] = on; }
    void setReserved(Cell c, bool on) { reserved_[index(c)] = on; }
    void clearReserved() { reserved_.assign(reserved_.size(), 0); }
    bool blocked(Cell c) const { return blocked_[index(c)] != 0; }
    bool reserved(Cell c) const { return reserved_[index(c)] != 0; }
    bool passable(Cell c) const { return onBoard(c) && !blocked(c) && !reserved(c); }

  private:
    int cubeX_ = -1, cubeZ_ = -1;
    std::vector<unsigned char> blocked_, reserved_;
};

// What the search needs of the unit.
struct AiMover {
    CHESS_TYPE kind = CHESS_TYPE::PAWN;
    int teamDir = 1;
    int moveRange = 1; // tiles per move of a sliding piece (its moveDistance; below 1 counts as 1)
};

// One search from a start tile. search() explores every tile the unit can get to; route() and stops()
// then answer for any destination without searching again (the tree of first arrivals does not depend
// on the destination). checkRoad() is the single-destination form the planner's steps use.
class AiPathSearch {
  public:
    // Explores from `start` over passable tiles of `grid`.
    void search(const AiGrid& grid, Cell start, const AiMover& mover);
    // Whether the last search reached `target` (never the start itself).
    bool reached(Cell target) const;
    // The route to `target`: the first tile after the start, ..., `target`; empty when not reached.
    std::vector<Cell> route(Cell target) const;
    // The stops of the route to `target`, in order; empty when not reached.
    std::vector<Cell> stops(Cell target) const;
    // 1 with a route from start to target, else 0 (also for the start itself or a blocked target).
    int checkRoad(const AiGrid& grid, Cell start, Cell target, const AiMover& mover);

    // Stops of a route given with the step index (into the kind's table) that entered each tile.
    static std::vector<Cell> PathHighligh(const std::vector<Cell>& route, const std::vector<int>& stepIndex,
                                          CHESS_TYPE kind, int moveRange);

  private:
    struct Node {
        int from = -1;           // index of the tile it was reached from; -2 for the start
        int dir = -1;            // step index that reached it
        int moves = 0;           // moves spent to stand here
        int run = 0;             // tiles of the current straight move
        unsigned char state = 0; // 0 unseen, 1 open, 2 closed
    };
    Cell cellOf(int i) const { return {i / (cubeZ_ + 1), i % (cubeZ_ + 1)}; }
    bool sliding() const;

    std::vector<Node> nodes_;
    std::vector<int> open_;
    int cubeX_ = -1, cubeZ_ = -1;
    int start_ = -1;
    AiMover mover_;
};

} // namespace tt
