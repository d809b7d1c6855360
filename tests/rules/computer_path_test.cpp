// The computer's route search per piece kind on the 9 x 15 board: blockers, reserved destinations, the
// last column and row, and the conversion of routes into stops (one straight move of at most
// `moveRange` tiles per stop for sliders, one tile or jump per stop for the others).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rules/computer/ai_path.h"

namespace tt {
namespace {

// Whether each stop is one legal move from the one before (start first) over passable tiles.
std::string illegalMove(const AiGrid& g, Cell start, const std::vector<Cell>& stops, const AiMover& m) {
    // Each stop is judged from the one before it, so a bad stop is reported with the tile it was
    // reached from. The result is empty if the whole list is legal.
    Cell at = start;
    for (Cell s : stops) {
        const int dx = s.x - at.x, dz = s.z - at.z;
        // The longer of the two distances is the number of tiles a straight or diagonal move
        // covers; 0 would mean staying in place, which is not a move.
        const int n = std::max(std::abs(dx), std::abs(dz));
        const bool straight = dx == 0 || dz == 0, diagonal = std::abs(dx) == std::abs(dz);
        bool ok = g.passable(s) && n > 0;
        switch (m.kind) {
        case CHESS_TYPE::KNIGHT:
            ok = ok && ((std::abs(dx) == 1 && std::abs(dz) == 2) || (std::abs(dx) == 2 && std::abs(dz) == 1));
            break;
        // Sideways movement is left open, so a pawn may also step diagonally forward: from (4, 0)
        // with direction 1 to (3, 1), (4, 1) or (5, 1).
        case CHESS_TYPE::PAWN:
            ok = ok && n == 1 && dz == m.teamDir;
            break;
        case CHESS_TYPE::KING:
            ok = ok && n == 1;
            break;
        default: {
            const bool dirOk = m.kind == CHESS_TYPE::ROOK     ? straight
                               : m.kind == CHESS_TYPE::BISHOP ? diagonal
                                                              : straight || diagonal;
            ok = ok && dirOk && n <= m.moveRange;
            // Checks the tiles between the ends, as a slider cannot jump. From (0, 0) to (0, 3)
            // these are (0, 1) and (0, 2); the end itself was checked above.
            for (int k = 1; ok && k < n; ++k)
                ok = g.passable({at.x + k * (dx > 0) - k * (dx < 0), at.z + k * (dz > 0) - k * (dz < 0)});
        }
        }
        if (!ok)
            return "(" + std::to_string(at.x) + "," + std::to_string(at.z) + ")->(" + std::to_string(s.x) +
                   "," + std::to_string(s.z) + ")";
        at = s;
    }
    return {};
}

// One search with its expected outcome. `moves` is exact where the shortest count is plain;
// otherwise it is -1 and `maxMoves` gives an upper bound.
struct Case {
    const char* name;
    // Piece kind, forward direction along z (1 for blue, -1 for red) and the longest slide in
    // tiles.
    AiMover mover;
    Cell start, target;
    std::vector<Cell> blockers;
    bool reachable;
    int moves; // expected move count when reachable; -1: at most `maxMoves`
    int maxMoves = 0;
};

TEST(AiPath, RoutesPerPieceKind) {
    using K = CHESS_TYPE;
    std::vector<Cell> ring; // every neighbour of (4, 4)
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) ring.push_back({4 + dx, 4 + dz});
    // Some counts by hand: a rook going 5 tiles at 2 a move needs 2 + 2 + 1, so 3 moves. The king
    // at (4, 12) passes the wall by (3, 12), (2, 13), (3, 14) and (4, 14), so 4. The bishop cannot
    // reach (1, 0) because a diagonal step keeps x + z even or odd.
    const Case cases[] = {
        {"rook straight, 2 a move", {K::ROOK, 1, 2}, {0, 0}, {0, 5}, {}, true, 3},
        {"rook to the last column and row", {K::ROOK, 1, 20}, {0, 0}, {8, 14}, {}, true, 2},
        {"rook goes round a unit", {K::ROOK, 1, 4}, {0, 0}, {0, 5}, {{0, 3}}, true, -1, 4},
        {"rook walled in", {K::ROOK, 1, 4}, {0, 0}, {5, 5}, {{1, 0}, {0, 1}}, false, 0},
        {"rook cannot pass a unit in a corridor",
         {K::ROOK, 1, 9},
         {0, 0},
         {0, 5},
         {{0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}},
         false,
         0},
        {"bishop on its colour", {K::BISHOP, 1, 3}, {0, 0}, {8, 14}, {}, true, -1, 6},
        {"bishop never on the other colour", {K::BISHOP, 1, 3}, {0, 0}, {1, 0}, {}, false, 0},
        {"queen diagonal then straight", {K::QUEEN, 1, 3}, {0, 0}, {8, 14}, {}, true, -1, 5},
        {"knight jumps a wall", {K::KNIGHT, 1, 2}, {4, 4}, {5, 6}, ring, true, 1},
        {"knight to the far corner", {K::KNIGHT, 1, 2}, {0, 0}, {8, 14}, {}, true, -1, 9},
        {"king three tiles", {K::KING, 1, 3}, {0, 0}, {3, 0}, {}, true, 3},
        {"king round a wall to the last row",
         {K::KING, 1, 1},
         {4, 12},
         {4, 14},
         {{3, 13}, {4, 13}, {5, 13}},
         true,
         4},
        {"king boxed in", {K::KING, 1, 1}, {4, 4}, {6, 6}, ring, false, 0},
        {"blue pawn up to the last row", {K::PAWN, 1, 1}, {8, 0}, {8, 14}, {}, true, 14},
        {"blue pawn round a unit", {K::PAWN, 1, 1}, {4, 0}, {4, 3}, {{4, 1}}, true, 3},
        {"blue pawn never down", {K::PAWN, 1, 1}, {4, 5}, {4, 4}, {}, false, 0},
        {"red pawn down to row 0", {K::PAWN, -1, 1}, {0, 14}, {0, 0}, {}, true, 14},
        {"red pawn never up", {K::PAWN, -1, 1}, {4, 5}, {4, 6}, {}, false, 0},
        {"occupied destination", {K::QUEEN, 1, 3}, {0, 0}, {5, 5}, {{5, 5}}, false, 0},
        {"route to itself", {K::QUEEN, 1, 3}, {2, 2}, {2, 2}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the last column and row, not sizes: 8 and 14 make the 9 x 15 board.
        AiGrid g(8, 14);
        for (Cell b : c.blockers)
            g.setBlocked(b, true);
        AiPathSearch s;
        ASSERT_EQ(s.checkRoad(g, c.start, c.target, c.mover), c.reachable ? 1 : 0);
        // Asked for even when the search failed, since an unreachable target has to give an empty
        // list and not a partial route.
        const auto stops = s.stops(c.target);
        if (!c.reachable) {
            EXPECT_TRUE(stops.empty());
            continue;
        }
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(stops.back(), c.target);
        if (c.moves >= 0)
            EXPECT_EQ(static_cast<int>(stops.size()), c.moves);
        else
            EXPECT_LE(static_cast<int>(stops.size()), c.maxMoves);
        // The count alone could hide a jump over a unit or a slide that is too long, so the moves
        // are checked one by one.
        EXPECT_EQ(illegalMove(g, c.start, stops, c.mover), "");
        // The route lists the tiles passed as well as the stops, so this also catches a slider
        // running through a blocker.
        for (Cell b : c.blockers)
            for (Cell r : s.route(c.target))
                EXPECT_FALSE(r == b);
    }
}

TEST(AiPath, ReservedDestinationsAreImpassable) {
    AiGrid g(8, 14);
    AiPathSearch s;
    // A reserved tile holds no unit yet, but counts as blocked both as a target and on the way.
    g.setReserved({3, 3}, true);
    EXPECT_EQ(s.checkRoad(g, {0, 0}, {3, 3}, {CHESS_TYPE::KING, 1, 1}), 0);
    // With a range of 8 the bishop could go straight to (6, 6) if (3, 3) were free; now it has to
    // turn off the diagonal and come back.
    ASSERT_EQ(s.checkRoad(g, {0, 0}, {6, 6}, {CHESS_TYPE::BISHOP, 1, 8}), 1);
    for (Cell r : s.route({6, 6}))
        EXPECT_FALSE(r == (Cell{3, 3}));
    // The same search that failed above succeeds once the reservation is gone.
    g.clearReserved();
    EXPECT_EQ(s.checkRoad(g, {0, 0}, {3, 3}, {CHESS_TYPE::KING, 1, 1}), 1);
}

TEST(AiPath, OneSearchAnswersEveryDestination) {
    AiGrid g(8, 14);
    g.setBlocked({2, 2}, true);
    AiPathSearch all, one;
    // Without a target the search covers the board, and stops() can then be asked for any tile.
    all.search(g, {0, 0}, {CHESS_TYPE::QUEEN, 1, 3});
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 14; ++z) {
            // Compares all 135 tiles, including the start and the blocked (2, 2). `one` is reused,
            // so a result left from the search before would show up as well.
            one.checkRoad(g, {0, 0}, {x, z}, {CHESS_TYPE::QUEEN, 1, 3});
            EXPECT_EQ(all.stops({x, z}), one.stops({x, z})) << x << "," << z;
        }
}

TEST(AiPath, SmallerBoardsUseTheirOwnEdges) {
    // Columns 0 to 3 and rows 0 to 4.
    AiGrid g(3, 4);
    AiPathSearch s;
    EXPECT_EQ(s.checkRoad(g, {0, 0}, {3, 4}, {CHESS_TYPE::QUEEN, 1, 3}), 1);
    // Column 4 exists on the full board but lies just outside this one, so a fixed edge in the
    // search would show here.
    EXPECT_EQ(s.checkRoad(g, {0, 0}, {4, 4}, {CHESS_TYPE::QUEEN, 1, 3}), 0);
    EXPECT_EQ(s.checkRoad(g, {0, 0}, {8, 14}, {CHESS_TYPE::QUEEN, 1, 3}), 0);
}

TEST(AiPath, StopConversion) {
    using K = CHESS_TYPE;
    struct C {
        const char* name;
        K kind;
        int range;
        // The tiles after the start, in order, with `dirs` giving the direction index of the step
        // into each one.
        std::vector<Cell> route;
        std::vector<int> dirs;
        std::vector<Cell> stops;
    };
    // A move ends where the direction changes or the range is used up. The rook's five tiles at 2
    // a move stop at the 2nd, 4th and 5th. The queen stops at (1, 1), where direction 4 turns to
    // 2, and then covers three tiles in one move. For the king and the knight the range plays no
    // part.
    const C cases[] = {
        {"rook 5 straight, 2 a move",
         K::ROOK,
         2,
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}},
         {2, 2, 2, 2, 2},
         {{0, 2}, {0, 4}, {0, 5}}},
        {"queen turns, then 3 straight",
         K::QUEEN,
         3,
         {{1, 1}, {1, 2}, {1, 3}, {1, 4}},
         {4, 2, 2, 2},
         {{1, 1}, {1, 4}}},
        {"bishop 1 a move", K::BISHOP, 1, {{1, 1}, {2, 2}, {3, 3}}, {0, 0, 0}, {{1, 1}, {2, 2}, {3, 3}}},
        {"range below 1 counts as 1", K::ROOK, 0, {{1, 0}, {2, 0}}, {0, 0}, {{1, 0}, {2, 0}}},
        {"king: every tile", K::KING, 3, {{1, 0}, {2, 0}, {3, 0}}, {0, 0, 0}, {{1, 0}, {2, 0}, {3, 0}}},
        {"knight: every jump", K::KNIGHT, 2, {{2, 1}, {4, 2}}, {0, 0}, {{2, 1}, {4, 2}}},
    };
    for (const C& c : cases)
        EXPECT_EQ(AiPathSearch::PathHighligh(c.route, c.dirs, c.kind, c.range), c.stops) << c.name;
}

} // namespace
} // namespace tt
