#pragma once
// What the grade badge and the grade ladder show, as exact rules; the screens draw it. The grades come
// from the one rating table (match/rating_grades.h), so the badge, the ladder, the user bar's new-grade
// check and the room search always agree, and a rating off the ladder still has a badge and a row.

#include <string>
#include <string_view>
#include <vector>

#include "match/rating_grades.h"

namespace tt {

// The time-chip column of the ladder: a start figure and a step per grade of each metal (set in the
// ladder's template).
struct LadderTimeChips {
    long long start = 0;
    std::array<long long, 3> steps{0, 0, 0};
};

struct LadderRow {
    int grade = 1;
    Metal metal = Metal::Bronze;
    long long thumbsUp = 0;      // the grade's start: the first total that reaches it
    long long timeChips = 0;     // the time-chip figure at the grade's start, counted the same way
    std::string_view multiplier; // battle-reward label: "" for bronze, "x2" silver, "x3" gold
};

// Rows for grades 1 ... 75, in grade order.
std::vector<LadderRow> ladderRows(const GradeRule& rule = kGradeRule, const LadderTimeChips& chips = {});

// The badge template of a grade: "Load/GradeTtab/Grade<N>", N clamped to 1..75.
std::string badgePath(int grade);

// Layout of the ladder's scroll content: rows 600 units apart, grade 75 at the top; the content position
// that shows a grade's row, and that row's child index (Upper first, then grade 75 ... grade 1).
inline constexpr float kLadderRowPitch = 600.f;
float ladderContentY(int grade);
int ladderRowIndex(int grade);

} // namespace tt
