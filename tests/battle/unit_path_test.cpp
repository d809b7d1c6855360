// The walker's path search over the board: shortest 8-neighbour paths, tie order, edges, enclosure.
#include "rules/chess_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace tt;

namespace {

// Checks walkPath cell by cell against a table of expected routes. Each kPaths row passes through
// the parameterised fixture into one test body, which builds a board from the row's blocked cells.
// An expected route begins after the start cell and ends on the target, and a target that cannot
// be reached gives the target alone.
struct PathCase {
    const char* name;
    Cell start;
    Cell target;
    std::set<std::pair<int, int>> blockers;
    std::vector<Cell> expected;
};

class WalkPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(WalkPath, FindsThisPath) {
    const PathCase& c = GetParam();
    // 8 and 14 are the highest x and z, both inclusive: the walk along x = 8 expects single steps
    // up to {8, 14}, not one jump.
    BoardShape board{8, 14, [&](int x, int z) { return c.blockers.count({x, z}) > 0; }};
    EXPECT_EQ(walkPath(c.start, c.target, board), c.expected);
}

// Skips only dx = dz = 0, so enclose(5, 5) blocks eight cells and leaves {5, 5} itself free.
std::set<std::pair<int, int>> enclose(int x, int z) {
    std::set<std::pair<int, int>> s;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz)
            if (dx || dz) s.insert({x + dx, z + dz});
    return s;
}

const PathCase kPaths[] = {
    {"TwoDiagonalSteps", {2, 2}, {4, 4}, {}, {{3, 3}, {4, 4}}},
    {"NeighbourInOneStep", {2, 2}, {3, 2}, {}, {{3, 2}}},
    {"TargetIsStart", {2, 2}, {2, 2}, {}, {{2, 2}}},
    // Equal length paths: the +x neighbour is expanded first, so the walk goes along x first.
    {"TieGoesToPlusXFirst", {0, 0}, {2, 1}, {}, {{1, 0}, {2, 1}}},
    {"AroundABlocker", {0, 0}, {2, 0}, {{1, 0}, {1, 1}}, {{0, 1}, {1, 2}, {2, 1}, {2, 0}}},
    {"ToTheFarCorner", {7, 13}, {8, 14}, {}, {{8, 14}}},
    {"AlongTheLastColumn", {8, 10}, {8, 14}, {}, {{8, 11}, {8, 12}, {8, 13}, {8, 14}}},
    {"EnclosedTargetIsAStraightWalk", {0, 0}, {5, 5}, enclose(5, 5), {{5, 5}}},
    {"OccupiedTargetStillReachable", {0, 0}, {2, 0}, {{2, 0}}, {{1, 0}, {2, 0}}},
    {"OffBoardTargetIsAStraightWalk", {0, 0}, {9, 0}, {}, {{9, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Table, WalkPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
