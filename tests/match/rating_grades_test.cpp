// The one rating table: the 75 grades, their starts, the clamp outside the ladder and the room grade
// that follows each grade's metal.
#include <gtest/gtest.h>

#include <limits>

#include "match/match_rules.h"
#include "match/rating_grades.h"

namespace tt {
namespace {

TEST(RatingGrades, GradeAndMetalOfEveryBoundary) {
    struct Case {
        long long total;
        int grade;
        const char* room; // the room word of the grade's metal (the room search uses the rating tiers)
    } cases[] = {
        {0, 1, "bronz"},       {99, 1, "bronz"},           {100, 2, "bronz"},
        {2499, 25, "bronz"},   {2500, 26, "silver"},       {2699, 26, "silver"},
        {2700, 27, "silver"},  {7499, 50, "silver"},       {7500, 51, "golden"},
        {7799, 51, "golden"},  {7800, 52, "golden"},       {14700, 75, "golden"},
        {15000, 75, "golden"}, {15001, 75, "golden"},      {-1, 1, "bronz"},
        {-100000, 1, "bronz"}, {2147483647, 75, "golden"}, {std::numeric_limits<int>::min(), 1, "bronz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gradeOfRating(c.total), c.grade) << c.total;
        EXPECT_EQ(bandOf(metalOf(gradeOfRating(c.total))).roomGrade, c.room) << c.total;
    }
}

TEST(RatingGrades, StartsOfTheLadderRows) {
    struct Case {
        int grade;
        long long start;
    } cases[] = {{1, 0},     {2, 100},   {25, 2400},  {26, 2500}, {27, 2700},  {50, 7300},
                 {51, 7500}, {52, 7800}, {75, 14700}, {0, 0},     {76, 14700}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(kGradeRule.startOf(c.grade), c.start) << c.grade;
    EXPECT_EQ(kGradeRule.end(), 15000);
    // Every row's start is in its own grade, and one below it in the grade before.
    for (int g = 2; g <= kGradeCount; ++g) {
        EXPECT_EQ(kGradeRule.gradeOf(kGradeRule.startOf(g)), g);
        EXPECT_EQ(kGradeRule.gradeOf(kGradeRule.startOf(g) - 1), g - 1);
    }
}

TEST(RatingGrades, OnLadderAndOtherRules) {
    EXPECT_TRUE(kGradeRule.onLadder(0));
    EXPECT_TRUE(kGradeRule.onLadder(15000));
    EXPECT_FALSE(kGradeRule.onLadder(15001));
    EXPECT_FALSE(kGradeRule.onLadder(-1));
    // A ladder given another start and widths in its template clamps the same way.
    GradeRule r{1000, {10, 20, 30}};
    EXPECT_EQ(r.gradeOf(999), 1);
    EXPECT_EQ(r.gradeOf(1000), 1);
    EXPECT_EQ(r.gradeOf(1250), 26);
    EXPECT_EQ(r.end(), 1000 + 25 * 60);
    EXPECT_EQ(r.gradeOf(r.end() + 1), 75);
    // Zero widths put every grade at the start: no division, the top grade wins.
    GradeRule flat{0, {0, 0, 0}};
    EXPECT_EQ(flat.gradeOf(0), 75);
    EXPECT_EQ(flat.gradeOf(-1), 1);
}

} // namespace
} // namespace tt
