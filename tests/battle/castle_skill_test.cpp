// Candidate cells and aim steps of the four castle skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "rules/castle_skill.h"

namespace tt {
namespace {

// Checks which cells a castle skill may target and how the list of aimed cells grows and shrinks.
// The targetLine tests place occupants on a small map-backed board and pass its lookup function
// in; the aimCell tests need no board and follow one list that the calls change in place. Both
// limits are the highest valid indexes, so the board has 9 columns and 15 rows.
constexpr int kX = 8, kZ = 14;

struct Board {
    std::map<std::pair<int, int>, CellContent> cells;
    void put(int x, int z, Occupant k, Side s) { cells[{x, z}] = {k, s}; }
    // The returned function keeps a pointer to this board: the board must outlive it, and later
    // put calls show through it. A cell never put reads as a default CellContent.
    OccupancyFn fn() const {
        return [this](Cell c) {
            auto it = cells.find({c.x, c.z});
            return it == cells.end() ? CellContent{} : it->second;
        };
    }
};

int countOf(const std::vector<Cell>& v, Cell c) {
    return static_cast<int>(std::count(v.begin(), v.end(), c));
}

TEST(CastleSkillTargetLine, HumanWeighsTheEnemyCellFourTimesAndItsBlockOnce) {
    Board b;
    b.put(4, 9, Occupant::Unit, Side::Blue);
    auto line = targetLine(kHuman, Side::Red, {7, 13}, kX, kZ, b.fn());
    // The 3 by 3 block gives 9 entries, and the enemy's own cell is listed three more times,
    // making 12.
    EXPECT_EQ(line.cells.size(), 12u);
    EXPECT_EQ(countOf(line.cells, {4, 9}), 4);
    EXPECT_EQ(countOf(line.cells, {3, 8}), 1);
    EXPECT_EQ(countOf(line.cells, {5, 10}), 1);
    EXPECT_EQ(line.bowCount, 3);
}

TEST(CastleSkillTargetLine, HumanBlockIsClippedAtTheEdge) {
    Board b;
    b.put(0, 9, Occupant::House, Side::Blue);
    auto line = targetLine(kHuman, Side::Red, {7, 13}, kX, kZ, b.fn());
    // At column 0 the block loses its left column: 6 cells remain, and the three extra entries for
    // the enemy's cell make 9.
    EXPECT_EQ(line.cells.size(), 9u);
    EXPECT_EQ(countOf(line.cells, {0, 9}), 4);
}

TEST(CastleSkillTargetLine, HumanAdjacentEnemiesAndTheArrowCap) {
    Board b;
    b.put(4, 9, Occupant::Unit, Side::Blue);
    b.put(4, 10, Occupant::Unit, Side::Blue);
    auto two = targetLine(kHuman, Side::Red, {7, 13}, kX, kZ, b.fn());
    EXPECT_EQ(countOf(two.cells, {4, 9}), 4);
    // The two counts differ: (4,10) has its own four plus one as a neighbour of (4,9), while (4,9)
    // gains nothing from (4,10).
    EXPECT_EQ(countOf(two.cells, {4, 10}), 5);
    EXPECT_EQ(two.bowCount, 6);
    // Own units and cells outside the zone do not count; the count stops at 14.
    b.put(2, 12, Occupant::Unit, Side::Red);
    b.put(6, 3, Occupant::Unit, Side::Blue);
    for (int x = 0; x <= kX; x += 2)
        b.put(x, 11, Occupant::Unit, Side::Blue);
    // Seven blue units now stand in the zone; at three arrows each they would give 21, so the cap
    // decides the result.
    EXPECT_EQ(targetLine(kHuman, Side::Red, {7, 13}, kX, kZ, b.fn()).bowCount, kMaxBowCount);
}

TEST(CastleSkillTargetLine, OtherRacesListEachCellOnce) {
    Board b;
    b.put(0, 9, Occupant::Unit, Side::Blue);
    b.put(8, 10, Occupant::House, Side::Blue);
    b.put(3, 9, Occupant::Unit, Side::Red);
    b.put(5, 9, Occupant::Castle, Side::Blue);
    EXPECT_TRUE(targetLine(kGobline, Side::Red, {5, 13}, kX, kZ, b.fn()).cells.empty()); // edge columns only
    auto undead = targetLine(kUndead, Side::Red, {3, 12}, kX, kZ, b.fn());
    // Units and houses of the enemy are listed, but neither the castle at (5,9) nor red's own
    // unit. The Elf line below turns this round and lists just the own unit.
    EXPECT_EQ(undead.cells, (std::vector<Cell>{{0, 9}, {8, 10}}));
    EXPECT_EQ(undead.bowCount, 0);
    EXPECT_EQ(targetLine(kElf, Side::Red, {7, 13}, kX, kZ, b.fn()).cells, (std::vector<Cell>{{3, 9}}));
    EXPECT_TRUE(targetLine("DWARF", Side::Red, {7, 13}, kX, kZ, b.fn()).cells.empty());
}

TEST(CastleSkillAim, CapDropsTheOldestAndARepeatChangesNothing) {
    std::vector<Cell> spot;
    for (Cell c : {Cell{1, 9}, Cell{2, 9}, Cell{3, 9}})
        EXPECT_TRUE(aimCell(spot, c, 3, false).added);
    auto fourth = aimCell(spot, {4, 9}, 3, false);
    EXPECT_TRUE(fourth.added);
    EXPECT_EQ(fourth.dropped, (std::vector<Cell>{{1, 9}}));
    EXPECT_EQ(spot, (std::vector<Cell>{{2, 9}, {3, 9}, {4, 9}}));
    // The repeat is recognised before room is made; otherwise a full list would lose its oldest
    // cell without gaining one.
    auto again = aimCell(spot, {3, 9}, 3, false);
    EXPECT_FALSE(again.added);
    EXPECT_TRUE(again.dropped.empty());
    EXPECT_EQ(spot.size(), 3u);
}

TEST(CastleSkillAim, GoblineReAimKeepsItsCellAndANewCellReplacesIt) {
    std::vector<Cell> spot;
    aimCell(spot, {4, 9}, kGoblineAimCap, false);
    aimCell(spot, {4, 9}, kGoblineAimCap, false);
    EXPECT_EQ(spot, (std::vector<Cell>{{4, 9}}));
    auto swap = aimCell(spot, {5, 9}, kGoblineAimCap, false);
    EXPECT_EQ(swap.dropped, (std::vector<Cell>{{4, 9}}));
    EXPECT_EQ(spot, (std::vector<Cell>{{5, 9}}));
}

TEST(CastleSkillAim, CastleCellIsRefusedButAFullListStillShortens) {
    std::vector<Cell> spot;
    EXPECT_FALSE(aimCell(spot, {4, 13}, kUndeadAimCap, true).added);
    EXPECT_TRUE(spot.empty());
    for (int x = 0; x < 5; ++x)
        aimCell(spot, {x, 9}, kUndeadAimCap, false);
    // Here the drop comes before the refusal, so the five aimed cells become four although nothing
    // is added.
    auto refused = aimCell(spot, {4, 13}, kUndeadAimCap, true);
    EXPECT_FALSE(refused.added);
    EXPECT_EQ(spot.size(), 4u);
    // The list holds four cells, yet one call drops a single cell and does not empty the list down
    // to the cap.
    EXPECT_TRUE(aimCell(spot, {0, 3}, 0, false).dropped.size() == 1); // cap 0 at a non-empty list
}

TEST(CastleSkillAim, ElfRowsLeaveTheMiddleRowOut) {
    EXPECT_EQ(elfHealRows(Side::Red, kZ).first, 8);
    EXPECT_EQ(elfHealRows(Side::Red, kZ).last, 14);
    EXPECT_EQ(elfHealRows(Side::Blue, kZ).first, 0);
    EXPECT_EQ(elfHealRows(Side::Blue, kZ).last, 6);
    // With first above last, a loop over the rows of Side::None runs zero times.
    EXPECT_GT(elfHealRows(Side::None, kZ).first, elfHealRows(Side::None, kZ).last);
}

} // namespace
} // namespace tt
