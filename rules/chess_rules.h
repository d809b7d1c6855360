#pragma once
// The board rules of the six piece kinds, apart from any scene: which tiles a unit may move to and at
// what price, which tiles it attacks, and the best-score draw among attack candidates. The chess
// components (battle/chess.h) apply these to the real board; the tests and the computer opponent can
// use them on a plain occupancy grid.

#include "rules/board.h"
#include "rules/chess_kind.h"

#include <functional>
#include <vector>

namespace tt {

// The board's extent (last column and row index, 8 and 14 on the battle board) and what stands where.
struct BoardShape {
    int cubeX = 8;
    int cubeZ = 14;
    std::function<bool(int x, int z)> occupied; // a tile with any child
    bool onBoard(int x, int z) const { return tt::onBoard(Cell{x, z}, cubeX, cubeZ); }
};

struct TileOffer {
    Cell cell;
    int price = 0;
    friend bool operator==(const TileOffer&, const TileOffer&) = default;
};

// What a unit needs to know about itself to move.
struct MoverStats {
    CHESS_TYPE kind = CHESS_TYPE::PAWN;
    int teamDir = -1; // -1 red (advances toward row 0), +1 blue
    int moveEnergy = 1;
    int moveDistance = 1;
};

// Every tile the unit standing on `from` may enter with `energy` left, each with its price, in the
// order the search offers them. A unit with a move energy or move distance below 1 is offered
// nothing: such stats come only from a record that failed to load, and a free move would follow.
std::vector<TileOffer> reachableTiles(const MoverStats& unit, Cell from, int energy, const BoardShape& board);

// Price of a ray tile at distance d (1 …) along its ray.
int rayPrice(int moveEnergy, int moveDistance, int d);

// The knight's eight jumps, in search order.
inline constexpr int kKnightDx[8] = {-1, -2, -2, -1, 1, 2, 1, 2};
inline constexpr int kKnightDz[8] = {-2, -1, 1, 2, -2, -1, 2, 1};

// The on-board tiles a unit standing on `at` attacks, in the order they are examined: the square of
// radius attackDistance (its own tile included) column by column, or the knight's jump tiles.
std::vector<Cell> attackArea(CHESS_TYPE kind, Cell at, int attackDistance, int cubeX, int cubeZ);

// Size shown by the attack range display: the attack distance, or 5 for the knight's jump pattern.
int rangeDisplaySize(CHESS_TYPE kind, int attackDistance);

// Keeps the candidates of the best score seen so far; the score starts at 0, so a candidate below 0
// is never kept and a 0 only while nothing scores above 0.
template <class T> class BestTargets {
  public:
    void offer(const T& candidate, int score) {
        if (score > best_) {
            kept_.clear();
            kept_.push_back(candidate);
            best_ = score;
        } else if (score == best_) {
            kept_.push_back(candidate);
        }
    }
    bool empty() const { return kept_.empty(); }
    int size() const { return static_cast<int>(kept_.size()); }
    int bestScore() const { return best_; }
    const std::vector<T>& kept() const { return kept_; }
    // Draws one kept candidate with `draw(count)` returning an index in [0, count).
    const T& pick(const std::function<int(int)>& draw) const { return kept_.at(draw(size())); }

  private:
    std::vector<T> kept_;
    int best_ = 0;
};

// The 8-neighbour shortest path from `start` to `target` over free tiles, every step costing 1 and ties
// going to the neighbour order (+x, −x, +z, −z, +x+z, −x+z, +x−z, −x−z). The target counts as free and
// the start is never tested. Returns the tiles to walk, first step first, target last, start excluded;
// [target] when the target cannot be reached (a straight walk) or equals the start.
std::vector<Cell> walkPath(Cell start, Cell target, const BoardShape& board);

} // namespace tt
