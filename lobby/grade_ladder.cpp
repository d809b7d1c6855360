/*
 * Works out the ladder's figures, badge names and scroll places from the grade number and the
 * rating rule, without touching the scene. A grade outside 1..75 is clamped to the nearest end
 * before a path, position or index is made.
 */
#include "lobby/grade_ladder.h"

#include <algorithm>

namespace tt {

namespace {
int clampGrade(int grade) {
    return std::clamp(grade, 1, kGradeCount);
}
} // namespace

std::vector<LadderRow> ladderRows(const GradeRule& rule, const LadderTimeChips& chips) {
    std::vector<LadderRow> rows;
    rows.reserve(kGradeCount);
    long long timeChips = chips.start;
    for (int g = 1; g <= kGradeCount; ++g) {
        LadderRow r;
        r.grade = g;
        r.metal = metalOf(g);
        r.thumbsUp = rule.startOf(g);
        r.timeChips = timeChips;
        r.multiplier = r.metal == Metal::Bronze ? "" : r.metal == Metal::Silver ? "x2" : "x3";
        rows.push_back(r);
        // Added after the row is stored, so grade 1 shows the bare start figure and a row's own
        // metal sets the step to the next row.
        timeChips += chips.steps[static_cast<std::size_t>(r.metal)];
    }
    return rows;
}

std::string badgePath(int grade) {
    return "Load/GradeTtab/Grade" + std::to_string(clampGrade(grade));
}

float ladderContentY(int grade) {
    return 45400.f - kLadderRowPitch * static_cast<float>(clampGrade(grade));
}

int ladderRowIndex(int grade) {
    return kGradeCount + 1 - clampGrade(grade);
}

} // namespace tt
