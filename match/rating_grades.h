#pragma once
// The one table of thumbs-up ratings. A rating (the thumbs-up total) falls in one of 75 grades; grades 1-25
// are bronze, 26-50 silver, 51-75 gold, and each metal has its own band width. The room search pairs
// players of one metal, so the room grade is the metal of the player's grade and the two can never
// disagree:
//
//   metal   grades   band width   grade starts          room grade
//   bronze   1-25       100       0, 100, ... 2400       "bronz"
//   silver  26-50       200       2500, 2700, ... 7300   "silver"
//   gold    51-75       300       7500, 7800, ... 14700  "golden"
//
// The room search does not pair by these metals but by the rating tiers of the result screen, one table
// for both (kRatingTiers, battle/match_result.h): "bronz" below 2700, "silver" from 2700, "golden" from
// 7800, the starts where a player's rating floor and ticket count change. They are not the metal starts
// (2500, 7500): the ladder's badges are a finer scale of their own.
//
// The ladder ends at 15000. A total outside it (below 0, above 15000: ratings keep growing past the
// ladder, and a bad row can hold anything) is clamped to grade 1 or 75, so every total has a badge and a
// ladder row. The ladder screens show each grade's start, the first total that reaches it.

#include <array>
#include <string_view>

namespace tt {

inline constexpr int kGradeCount = 75;
inline constexpr int kGradesPerMetal = 25;

enum class Metal { Bronze = 0, Silver = 1, Gold = 2 };

struct MetalBand {
    Metal metal;
    int firstGrade, lastGrade;
    int width;                  // thumbs-up per grade of this metal
    std::string_view roomGrade; // the room property of players of this metal
};

inline constexpr std::array<MetalBand, 3> kMetalBands = {{
    {Metal::Bronze, 1, 25, 100, "bronz"},
    {Metal::Silver, 26, 50, 200, "silver"},
    {Metal::Gold, 51, 75, 300, "golden"},
}};

// The grade rule with a start total and the three band widths. The default is the table above; the
// ladder screens may be given other values in their templates, and still clamp the same way.
struct GradeRule {
    long long start = 0;
    std::array<long long, 3> widths{kMetalBands[0].width, kMetalBands[1].width, kMetalBands[2].width};

    // The first total of grade g (g clamped to 1..75).
    long long startOf(int grade) const;
    // The last total the ladder counts (the end of grade 75).
    long long end() const;
    // The grade of a total, 1..75: the highest grade whose start is at most the total; totals below the
    // start are grade 1, totals above the end grade 75.
    int gradeOf(long long total) const;
    // Whether the total lies on the ladder (start..end), i.e. needed no clamping.
    bool onLadder(long long total) const { return total >= start && total <= end(); }
};

inline constexpr GradeRule kGradeRule{};

// The metal of a grade (clamped to 1..75).
Metal metalOf(int grade);
const MetalBand& bandOf(Metal m);

// The grade of a rating under the table: 1..75.
int gradeOfRating(long long thumbsUp);

} // namespace tt
