/*
 * Finds ways over the board for the computer opponent, counted in moves rather than tiles. One
 * search floods outward from the start and leaves in each tile it reaches a link to the tile
 * before, the step taken and the moves used; the queries then only read those nodes. So a search
 * must come before any query, and it answers every target until the next search replaces it. Grid
 * changes show only after searching again.
 */
#include "rules/computer/ai_path.h"

#include <algorithm>

namespace tt {

// The position in the list is what the search stores as a node's direction, so equal indices on
// neighbouring steps mean a straight line. List order also settles ties. Any teamDir other than 1
// gets the red pawn's steps.
const std::vector<AiStep>& aiSteps(CHESS_TYPE kind, int teamDir) {
    static const std::vector<AiStep> basic{{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                           {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static const std::vector<AiStep> redPawn{{0, -1}, {1, -1}, {-1, -1}};
    static const std::vector<AiStep> bluePawn{{0, 1}, {1, 1}, {-1, 1}};
    static const std::vector<AiStep> bishop{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static const std::vector<AiStep> rook{{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const std::vector<AiStep> knight{{2, 1},  {1, 2},  {-2, -1}, {-1, -2},
                                            {-2, 1}, {-1, 2}, {2, -1},  {1, -2}};
    switch (kind) {
    case CHESS_TYPE::PAWN:
        return teamDir == 1 ? bluePawn : redPawn;
    case CHESS_TYPE::BISHOP:
        return bishop;
    case CHESS_TYPE::ROOK:
        return rook;
    case CHESS_TYPE::KNIGHT:
        return knight;
    case CHESS_TYPE::QUEEN:
    case CHESS_TYPE::KING:
        return basic;
    }
    return basic;
}

// Clears blocks and reservations alike, so callers fill the grid after this.
void AiGrid::reset(int cubeX, int cubeZ) {
    cubeX_ = std::max(cubeX, -1);
    cubeZ_ = std::max(cubeZ, -1);
    const auto n = static_cast<size_t>(std::max(0, size()));
    blocked_.assign(n, 0);
    reserved_.assign(n, 0);
}

bool AiPathSearch::sliding() const {
    return mover_.kind == CHESS_TYPE::BISHOP || mover_.kind == CHESS_TYPE::ROOK ||
           mover_.kind == CHESS_TYPE::QUEEN;
}

void AiPathSearch::search(const AiGrid& grid, Cell start, const AiMover& mover) {
    cubeX_ = grid.cubeX();
    cubeZ_ = grid.cubeZ();
    mover_ = mover;
    mover_.moveRange = std::max(1, mover.moveRange);
    nodes_.assign(static_cast<size_t>(std::max(0, grid.size())), Node{});
    open_.clear();
    start_ = -1;
    if (!grid.onBoard(start)) return;
    start_ = grid.index(start);
    // Any negative link marks a tile without a predecessor; the start has none.
    nodes_[start_].from = -2;
    nodes_[start_].state = 1;
    open_.push_back(start_);
    const auto& steps = aiSteps(mover_.kind, mover_.teamDir);
    const bool slide = sliding();
    while (!open_.empty()) {
        // The open tile with the fewest moves; the earliest reached among equals.
        size_t best = 0;
        for (size_t i = 1; i < open_.size(); ++i)
            if (nodes_[open_[i]].moves < nodes_[open_[best]].moves) best = i;
        const int c = open_[best];
        // Erasing in place keeps the order of arrival, on which the tie rule rests.
        open_.erase(open_.begin() + static_cast<long>(best));
        Node& centre = nodes_[c];
        centre.state = 2;
        const Cell cc = cellOf(c);
        for (int d = 0; d < static_cast<int>(steps.size()); ++d) {
            const Cell n{cc.x + steps[d].dx, cc.z + steps[d].dz};
            if (!grid.passable(n)) continue;
            Node& nn = nodes_[grid.index(n)];
            // State 0 is unseen, 1 open, 2 closed. A tile keeps the first way that reached it.
            if (nn.state != 0) continue;
            nn.from = c;
            nn.dir = d;
            const Node& cen = nodes_[c];
            // A slider going straight on stays in the same move until its run is full: with
            // moveRange 3, four tiles in line cost 1, 1, 1, 2 moves. The first step always opens a
            // move.
            if (slide && c != start_ && cen.dir == d && cen.run < mover_.moveRange) {
                nn.moves = cen.moves;
                nn.run = cen.run + 1;
            } else {
                nn.moves = cen.moves + 1;
                nn.run = 1;
            }
            nn.state = 1;
            open_.push_back(grid.index(n));
        }
    }
}

bool AiPathSearch::reached(Cell target) const {
    if (start_ < 0 || target.x < 0 || target.z < 0 || target.x > cubeX_ || target.z > cubeZ_) return false;
    // Must number tiles as grid.index does, since the nodes were filled through it.
    const int i = target.x * (cubeZ_ + 1) + target.z;
    return i != start_ && nodes_[i].from >= 0;
}

std::vector<Cell> AiPathSearch::route(Cell target) const {
    std::vector<Cell> path;
    if (!reached(target)) return path;
    for (int i = target.x * (cubeZ_ + 1) + target.z; i != start_; i = nodes_[i].from)
        path.push_back(cellOf(i));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<Cell> AiPathSearch::stops(Cell target) const {
    std::vector<Cell> path;
    std::vector<int> dirs;
    if (!reached(target)) return path;
    for (int i = target.x * (cubeZ_ + 1) + target.z; i != start_; i = nodes_[i].from) {
        path.push_back(cellOf(i));
        dirs.push_back(nodes_[i].dir);
    }
    std::reverse(path.begin(), path.end());
    std::reverse(dirs.begin(), dirs.end());
    return PathHighligh(path, dirs, mover_.kind, mover_.moveRange);
}

int AiPathSearch::checkRoad(const AiGrid& grid, Cell start, Cell target, const AiMover& mover) {
    search(grid, start, mover);
    return reached(target) ? 1 : 0;
}

// Cuts a slider's route into the tiles where its moves end: before each turn, after moveRange
// straight steps, and at the target. With moveRange 3, five tiles in line give stops at the third
// and fifth. Other kinds stop on every tile.
std::vector<Cell> AiPathSearch::PathHighligh(const std::vector<Cell>& route,
                                             const std::vector<int>& stepIndex, CHESS_TYPE kind,
                                             int moveRange) {
    const bool slide = kind == CHESS_TYPE::BISHOP || kind == CHESS_TYPE::ROOK || kind == CHESS_TYPE::QUEEN;
    if (!slide || route.empty() || stepIndex.size() != route.size()) return route;
    moveRange = std::max(1, moveRange);
    std::vector<Cell> out;
    int s = 0;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        if (stepIndex[i + 1] == stepIndex[i]) {
            if (++s >= moveRange) {
                out.push_back(route[i]);
                s = 0;
            }
        } else {
            out.push_back(route[i]);
            s = 0;
        }
    }
    out.push_back(route.back());
    return out;
}

} // namespace tt
