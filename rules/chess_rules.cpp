#include "rules/chess_rules.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tt {

namespace {

bool contains(const std::vector<Cell>& cells, Cell c) {
    return std::find(cells.begin(), cells.end(), c) != cells.end();
}

// Pawn and king: rings of steps, each step costing one more `moveEnergy`; a tile keeps the price of
// the first step that reached it. The pawn's step goes one row forward with a sideways spread, the
// king's spreads in both axes; the spread of width d runs from -d to 2d-1.
std::vector<TileOffer> stepSearch(const MoverStats& u, Cell from, int energy, const BoardShape& board) {
    std::vector<TileOffer> offers;
    std::vector<Cell> opened;
    std::vector<Cell> frontier{from};
    const int lo = -u.moveDistance;
    const int hi = 2 * u.moveDistance - 1;
    for (int price = u.moveEnergy; energy >= price && !frontier.empty(); price += u.moveEnergy) {
        std::vector<Cell> next;
        auto consider = [&](int x, int z) {
            Cell c{x, z};
            if (!board.onBoard(x, z) || board.occupied(x, z) || contains(opened, c)) return;
            next.push_back(c);
            opened.push_back(c);
            offers.push_back({c, price});
        };
        for (Cell t : frontier) {
            if (u.kind == CHESS_TYPE::PAWN) {
                for (int j = lo; j <= hi; ++j)
                    consider(t.x + j, t.z + u.teamDir);
            } else {
                for (int i = lo; i <= hi; ++i)
                    for (int j = lo; j <= hi; ++j)
                        consider(t.x + i, t.z + j);
            }
        }
        frontier = std::move(next);
    }
    return offers;
}

std::vector<TileOffer> knightSearch(const MoverStats& u, Cell from, int energy, const BoardShape& board) {
    std::vector<TileOffer> offers;
    if (u.moveEnergy > energy) return offers;
    for (int i = 0; i < 8; ++i) {
        int x = from.x + kKnightDx[i];
        int z = from.z + kKnightDz[i];
        if (board.onBoard(x, z) && !board.occupied(x, z)) offers.push_back({{x, z}, u.moveEnergy});
    }
    return offers;
}

// Rook, bishop and queen: rays of up to 15 tiles that stop at the first occupied tile. A tile dearer
// than the energy left is passed over and the ray goes on (a later tile is never cheaper, so nothing
// further is offered either, but the search is kept in this shape for its order).
std::vector<TileOffer> raySearch(const MoverStats& u, Cell from, int energy, const BoardShape& board) {
    std::vector<TileOffer> offers;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            if (a == 0 && b == 0) continue;
            bool orthogonal = a == 0 || b == 0;
            if (u.kind == CHESS_TYPE::ROOK && !orthogonal) continue;
            if (u.kind == CHESS_TYPE::BISHOP && orthogonal) continue;
            for (int d = 1; d <= 15; ++d) {
                int x = from.x + d * a;
                int z = from.z + d * b;
                if (!board.onBoard(x, z)) continue;
                if (board.occupied(x, z)) break;
                int price = rayPrice(u.moveEnergy, u.moveDistance, d);
                if (price <= energy) offers.push_back({{x, z}, price});
            }
        }
    }
    return offers;
}

} // namespace

int rayPrice(int moveEnergy, int moveDistance, int d) {
    return moveEnergy * ((d - 1) / moveDistance + 1);
}

std::vector<TileOffer> reachableTiles(const MoverStats& unit, Cell from, int energy,
                                      const BoardShape& board) {
    if (unit.moveEnergy < 1 || unit.moveDistance < 1) return {};
    switch (unit.kind) {
    case CHESS_TYPE::PAWN:
    case CHESS_TYPE::KING:
        return stepSearch(unit, from, energy, board);
    case CHESS_TYPE::KNIGHT:
        return knightSearch(unit, from, energy, board);
    case CHESS_TYPE::ROOK:
    case CHESS_TYPE::BISHOP:
    case CHESS_TYPE::QUEEN:
        return raySearch(unit, from, energy, board);
    }
    return {};
}

std::vector<Cell> attackArea(CHESS_TYPE kind, Cell at, int attackDistance, int cubeX, int cubeZ) {
    std::vector<Cell> area;
    auto add = [&](int x, int z) {
        if (x >= 0 && x <= cubeX && z >= 0 && z <= cubeZ) area.push_back({x, z});
    };
    if (kind == CHESS_TYPE::KNIGHT) {
        for (int i = 0; i < 8; ++i)
            add(at.x + kKnightDx[i], at.z + kKnightDz[i]);
        return area;
    }
    for (int a = -attackDistance; a <= attackDistance; ++a)
        for (int b = -attackDistance; b <= attackDistance; ++b)
            add(at.x + a, at.z + b);
    return area;
}

int rangeDisplaySize(CHESS_TYPE kind, int attackDistance) {
    return kind == CHESS_TYPE::KNIGHT ? 5 : attackDistance;
}

std::vector<Cell> walkPath(Cell start, Cell target, const BoardShape& board) {
    static constexpr std::array<Cell, 8> kSteps{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
    if (!board.onBoard(start.x, start.z) || !board.onBoard(target.x, target.z)) return {target};
    const int w = board.cubeX + 1;
    const int h = board.cubeZ + 1;
    std::vector<int> cost(static_cast<size_t>(w * h), 0);
    std::vector<int> from(static_cast<size_t>(w * h), -1); // index of the tile each was reached from
    auto idx = [w](Cell c) { return c.z * w + c.x; };
    auto freeTile = [&](Cell c) { return c == target || !board.occupied(c.x, c.z); };

    // Best first over the open list in the order tiles were reached; with unit costs this is a breadth
    // first search whose ties go to the tile reached first.
    std::vector<Cell> open{start};
    std::vector<Cell> closed;
    while (!open.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (cost[idx(open[i])] < cost[idx(open[best])]) best = i;
        Cell centre = open[best];
        if (centre == target) break;
        open.erase(open.begin() + static_cast<long>(best));
        closed.push_back(centre);
        for (Cell s : kSteps) {
            Cell n{centre.x + s.x, centre.z + s.z};
            if (!board.onBoard(n.x, n.z) || !freeTile(n) || contains(open, n) || contains(closed, n))
                continue;
            cost[idx(n)] = cost[idx(centre)] + 1;
            from[idx(n)] = idx(centre);
            open.push_back(n);
        }
    }

    std::vector<Cell> path;
    Cell c = target;
    for (;;) {
        path.push_back(c);
        int prev = from[idx(c)];
        if (prev < 0 || prev == idx(start)) break;
        c = {prev % w, prev / w};
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace tt
