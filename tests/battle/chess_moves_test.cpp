// Reachable tiles and prices of the six piece kinds, on an empty board, with blockers and at the edges.
#include "rules/chess_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

using namespace tt;

namespace {

using Prices = std::map<std::pair<int, int>, int>;

// Runs reachableTiles over a table of positions and compares the offered tiles and prices with
// maps written out or computed by small helpers. Each case goes through offersOf, which marks the
// unit's own tile as taken and turns the offers into a map from tile to price. Since a map forgets
// order, a separate test looks at the raw offer list, and another checks the price formula for
// rays alone.
struct Board {
    std::set<std::pair<int, int>> taken;
    BoardShape shape() const {
        // 8 and 14 are the highest indexes, not sizes. The lambda reads this board through its
        // pointer, so the shape must not outlive it.
        return {8, 14, [this](int x, int z) { return taken.count({x, z}) > 0; }};
    }
};

// The board is taken by value, so marking the unit's tile leaves the caller's blockers alone.
Prices offersOf(const MoverStats& u, Cell from, int energy, Board board) {
    board.taken.insert({from.x, from.z}); // the unit stands on its own tile
    Prices p;
    for (const TileOffer& o : reachableTiles(u, from, energy, board.shape())) {
        // emplace fails on a tile already present, which catches a double offer that the finished
        // map would hide.
        EXPECT_TRUE(p.emplace(std::make_pair(o.cell.x, o.cell.z), o.price).second)
            << "tile offered twice: " << o.cell.x << "," << o.cell.z;
    }
    return p;
}

// Both ends are included: row(9, 3, 5, 3) prices columns 3, 4 and 5 of row 9 at 3.
Prices row(int z, int x0, int x1, int price) {
    Prices p;
    for (int x = x0; x <= x1; ++x)
        p[{x, z}] = price;
    return p;
}

Prices merge(std::initializer_list<Prices> parts) {
    Prices all;
    // insert keeps the price already there, so if two parts share a tile the earlier part wins.
    for (const Prices& p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

// The unit is given as piece kind, forward direction along z, move energy and move distance; -1
// walks towards row 0. Expected must name the full set of offers, since the maps are compared
// whole.
struct MoveCase {
    const char* name;
    MoverStats unit;
    Cell from;
    int energy;
    std::set<std::pair<int, int>> blockers;
    Prices expected;
};

class PieceMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PieceMoves, OffersExactlyTheseTilesAtThesePrices) {
    const MoveCase& c = GetParam();
    EXPECT_EQ(offersOf(c.unit, c.from, c.energy, Board{c.blockers}), c.expected);
}

Prices kingRings() {
    // King on (4,7), move energy 2, distance 1, 4 energy: its eight neighbours at 2, the ring of 16
    // around them at 4.
    Prices p;
    for (int x = 2; x <= 6; ++x)
        for (int z = 5; z <= 9; ++z) {
            // The ring is the larger of the two axis distances: (6,8) is 2 columns and 1 row away,
            // so ring 2 and price 4. The king's own tile is ring 0 and is left out.
            int ring = std::max(std::abs(x - 4), std::abs(z - 7));
            if (ring > 0) p[{x, z}] = 2 * ring;
        }
    return p;
}

Prices knightAll(int me) {
    Prices p;
    // All eight jumps cost one move energy, however far the landing tile lies.
    for (int i = 0; i < 8; ++i)
        p[{4 + kKnightDx[i], 7 + kKnightDz[i]}] = me;
    return p;
}

std::set<std::pair<int, int>> ringAround(int x, int z) {
    std::set<std::pair<int, int>> s;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) s.insert({x + dx, z + dz});
    return s;
}

// Pawn prices rise per step: with 7 energy at 3 a step, rows 9 and 8 cost 3 and 6, and row 7 would
// need 9. The spread widens by the move distance, from columns 3 to 5 out to 2 to 6. Ray pieces
// pay per band instead: the rook with distance 3 and price 2 pays 2 for tiles 1 to 3, 4 for 4 to 6
// and 6 for 7 to 9, so 6 energy ends its downward ray at row 5.
const MoveCase kCases[] = {
    {"RedPawnTwoSteps",
     {CHESS_TYPE::PAWN, -1, 3, 1},
     {4, 10},
     7,
     {},
     merge({row(9, 3, 5, 3), row(8, 2, 6, 6)})},
    {"RedPawnOutflanksBlocker",
     {CHESS_TYPE::PAWN, -1, 3, 1},
     {4, 10},
     7,
     {{4, 9}},
     merge({{{{3, 9}, 3}, {{5, 9}, 3}}, row(8, 2, 6, 6)})},
    {"PawnOnItsLastRowGetsNothing", {CHESS_TYPE::PAWN, -1, 3, 1}, {4, 0}, 24, {}, {}},
    {"BluePawnAdvancesUp", {CHESS_TYPE::PAWN, 1, 4, 1}, {0, 3}, 4, {}, row(4, 0, 1, 4)},
    {"PawnWideSpreadIsMinus2ToPlus3", {CHESS_TYPE::PAWN, -1, 5, 2}, {4, 10}, 5, {}, row(9, 2, 7, 5)},
    {"EnergyEqualToPriceIsEnough", {CHESS_TYPE::PAWN, -1, 6, 1}, {4, 10}, 6, {}, row(9, 3, 5, 6)},
    {"EnergyBelowPriceGivesNothing", {CHESS_TYPE::PAWN, -1, 6, 1}, {4, 10}, 5, {}, {}},
    {"KingSpreadsInBothAxes", {CHESS_TYPE::KING, 1, 2, 1}, {4, 7}, 4, {}, kingRings()},
    {"KingInCorner", {CHESS_TYPE::KING, 1, 2, 1}, {0, 0}, 2, {}, {{{1, 0}, 2}, {{0, 1}, 2}, {{1, 1}, 2}}},
    {"KnightJumpsOverAWallButNeverChains",
     {CHESS_TYPE::KNIGHT, -1, 3, 1},
     {4, 7},
     100,
     ringAround(4, 7),
     knightAll(3)},
    {"KnightSkipsOccupiedLanding",
     {CHESS_TYPE::KNIGHT, -1, 3, 1},
     {4, 7},
     3,
     {{3, 5}},
     [] {
         Prices p = knightAll(3);
         // The blocker stands on the landing tile one column left and two rows down from (4,7);
         // the other seven jumps remain.
         p.erase({3, 5});
         return p;
     }()},
    {"KnightInCornerKeepsOnBoardJumps",
     {CHESS_TYPE::KNIGHT, 1, 2, 1},
     {0, 0},
     9,
     {},
     {{{1, 2}, 2}, {{2, 1}, 2}}},
    {"KnightWithoutEnergy", {CHESS_TYPE::KNIGHT, 1, 4, 1}, {4, 7}, 3, {}, {}},
    {"RookPricesByDistanceBands",
     {CHESS_TYPE::ROOK, -1, 2, 3},
     {0, 14},
     6,
     {},
     merge({{{{1, 14}, 2},
             {{2, 14}, 2},
             {{3, 14}, 2},
             {{4, 14}, 4},
             {{5, 14}, 4},
             {{6, 14}, 4},
             {{7, 14}, 6},
             {{8, 14}, 6}},
            {{{0, 13}, 2},
             {{0, 12}, 2},
             {{0, 11}, 2},
             {{0, 10}, 4},
             {{0, 9}, 4},
             {{0, 8}, 4},
             {{0, 7}, 6},
             {{0, 6}, 6},
             {{0, 5}, 6}}})},
    {"RookRayStopsBeforeFirstOccupiedTile",
     {CHESS_TYPE::ROOK, 1, 1, 15},
     {4, 0},
     1,
     {{4, 3}, {2, 0}},
     merge({{{{4, 1}, 1}, {{4, 2}, 1}, {{3, 0}, 1}}, row(0, 5, 8, 1)})},
    {"BishopDiagonalsOnly",
     {CHESS_TYPE::BISHOP, 1, 1, 15},
     {1, 1},
     1,
     {{3, 3}},
     {{{0, 0}, 1}, {{2, 2}, 1}, {{0, 2}, 1}, {{2, 0}, 1}}},
    {"QueenDiagonalPastBlockedNeighbour",
     {CHESS_TYPE::QUEEN, -1, 1, 15},
     {0, 14},
     1,
     {{1, 14}, {0, 13}},
     [] {
         Prices p;
         // The diagonal runs from (1,13) to (8,6), where the columns end. The taken tiles at
         // (1,14) and (0,13) close the straight rays but not the one between them.
         for (int d = 1; d <= 8; ++d)
             p[{d, 14 - d}] = 1;
         return p;
     }()},
    {"QueenDearerTilesNotOffered",
     {CHESS_TYPE::QUEEN, -1, 3, 1},
     {8, 14},
     6,
     {},
     {{{7, 14}, 3}, {{6, 14}, 6}, {{8, 13}, 3}, {{8, 12}, 6}, {{7, 13}, 3}, {{6, 12}, 6}}},
    {"ZeroMoveEnergyOffersNothing", {CHESS_TYPE::PAWN, -1, 0, 1}, {4, 10}, 24, {}, {}},
    {"ZeroMoveDistanceOffersNothing", {CHESS_TYPE::ROOK, -1, 2, 0}, {4, 10}, 24, {}, {}},
};

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, PieceMoves, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PieceMoves, PawnOffersInStepOrderWithFirstReachPrice) {
    Board b;
    b.taken.insert({4, 10});
    auto offers = reachableTiles({CHESS_TYPE::PAWN, -1, 3, 1}, {4, 10}, 9, b.shape());
    // A fatal check, because the indexing below would run past the end of a shorter list.
    ASSERT_GE(offers.size(), 3u);
    // the first three come from the first step, left to right
    EXPECT_EQ(offers[0], (TileOffer{{3, 9}, 3}));
    EXPECT_EQ(offers[1], (TileOffer{{4, 9}, 3}));
    EXPECT_EQ(offers[2], (TileOffer{{5, 9}, 3}));
    int last = 0;
    for (const TileOffer& o : offers) {
        EXPECT_GE(o.price, last) << "prices never fall along the search";
        last = o.price;
        // The price follows from the row alone: row 9 costs 3, row 8 costs 6, and row 7 costs 9,
        // which uses up the energy.
        EXPECT_EQ(o.price, 3 * (10 - o.cell.z));
    }
}

TEST(RayPrice, BandsOfMoveDistance) {
    // The arguments are move energy, move distance and tiles travelled. Distance is divided by
    // move distance and rounded up: 3 tiles at 2 per band are 2 bands, so 6, and 6 tiles are 3
    // bands, so 9.
    EXPECT_EQ(rayPrice(3, 2, 1), 3);
    EXPECT_EQ(rayPrice(3, 2, 2), 3);
    EXPECT_EQ(rayPrice(3, 2, 3), 6);
    EXPECT_EQ(rayPrice(3, 2, 6), 9);
}

} // namespace
