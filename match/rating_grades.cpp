/*
 * Maps a thumbs-up total to one of 75 grades and a grade to its metal. Starts are summed from the
 * band widths on each call, so grades and starts cannot drift apart.
 */
#include "match/rating_grades.h"

#include <algorithm>

namespace tt {

namespace {
int clampGrade(int grade) {
    return std::clamp(grade, 1, kGradeCount);
}
} // namespace

const MetalBand& bandOf(Metal m) {
    return kMetalBands[static_cast<std::size_t>(m)];
}

Metal metalOf(int grade) {
    grade = clampGrade(grade);
    for (const MetalBand& b : kMetalBands)
        if (grade <= b.lastGrade) return b.metal;
    return Metal::Gold;
}

// Adds up the widths of the grades below: grade 27 starts at 25 * 100 + 200 = 2700.
long long GradeRule::startOf(int grade) const {
    grade = clampGrade(grade);
    long long s = start;
    for (int g = 1; g < grade; ++g)
        s += widths[static_cast<std::size_t>(metalOf(g))];
    return s;
}

long long GradeRule::end() const {
    return startOf(kGradeCount) + widths[static_cast<std::size_t>(Metal::Gold)];
}

int GradeRule::gradeOf(long long total) const {
    int grade = 1;
    for (int g = 2; g <= kGradeCount; ++g)
        if (total >= startOf(g)) grade = g;
    return grade;
}

int gradeOfRating(long long thumbsUp) {
    return kGradeRule.gradeOf(thumbsUp);
}

} // namespace tt
