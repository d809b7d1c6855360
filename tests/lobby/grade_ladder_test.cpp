// The ladder rows, badge paths and scroll positions, for ratings on and off the ladder.
#include <gtest/gtest.h>

#include "lobby/grade_ladder.h"

namespace tt {
namespace {

TEST(GradeLadder, RowsShowEachGradesStart) {
    // The arguments after the rule give 10 chips at grade 1, then 1, 2 or 3 more for each grade
    // climbed, by the band of the grade being left. Grade 26 is 10 + 25 * 1 = 35, grade 27 is 35 +
    // 2 = 37, and grade 51 is 35 + 25 * 2 = 85.
    const auto rows = ladderRows(kGradeRule, {10, {1, 2, 3}});
    ASSERT_EQ(rows.size(), 75u);
    struct Case {
        int grade;
        long long thumbs, chips;
        const char* label;
    } cases[] = {
        {1, 0, 10, ""},       {2, 100, 11, ""},     {25, 2400, 34, ""},
        {26, 2500, 35, "x2"}, {27, 2700, 37, "x2"}, {50, 7300, 83, "x2"},
        {51, 7500, 85, "x3"}, {52, 7800, 88, "x3"}, {75, 14700, 157, "x3"},
    };
    for (const auto& c : cases) {
        // The returned rows run upward from grade 1, the reverse of ladderRowIndex, which puts
        // grade 75 at 1.
        const LadderRow& r = rows[static_cast<std::size_t>(c.grade - 1)];
        EXPECT_EQ(r.grade, c.grade);
        EXPECT_EQ(r.thumbsUp, c.thumbs) << c.grade;
        EXPECT_EQ(r.timeChips, c.chips) << c.grade;
        EXPECT_EQ(r.multiplier, c.label) << c.grade;
        // A player standing exactly on a row's figure has that row's grade.
        EXPECT_EQ(gradeOfRating(r.thumbsUp), c.grade);
    }
}

TEST(GradeLadder, BadgeAndScrollForRatingsOnAndOffTheLadder) {
    struct Case {
        long long rating;
        const char* badge;
        float y;
        int row;
    } cases[] = {
        {0, "Load/GradeTtab/Grade1", 44800.f, 75},     {-40, "Load/GradeTtab/Grade1", 44800.f, 75},
        {2500, "Load/GradeTtab/Grade26", 29800.f, 50}, {15000, "Load/GradeTtab/Grade75", 400.f, 1},
        {99999, "Load/GradeTtab/Grade75", 400.f, 1},
    };
    for (const auto& c : cases) {
        const int g = gradeOfRating(c.rating);
        EXPECT_EQ(badgePath(g), c.badge) << c.rating;
        // The expected offsets fit 400 + (75 - grade) * 600, so grade 26 gives 400 + 49 * 600 =
        // 29800.
        EXPECT_FLOAT_EQ(ladderContentY(g), c.y) << c.rating;
        EXPECT_EQ(ladderRowIndex(g), c.row) << c.rating;
    }
    // badgePath clamps by itself, since these grades do not come through gradeOfRating.
    EXPECT_EQ(badgePath(0), "Load/GradeTtab/Grade1") << "no badge template for grade 0";
    EXPECT_EQ(badgePath(76), "Load/GradeTtab/Grade75");
}

} // namespace
} // namespace tt
