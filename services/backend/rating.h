// The rating rule of a settled match, shared by the server that settles it and the screens that
// explain it:
//
//   tier  ratings        room grade  time chips                    floor
//   1     0 .. 2699      "bronz"     15  + 2 x (r / 100)           0
//   2     2700 .. 7799   "silver"    69  + 2 x ((r - 2700) / 200)  2700 once above it
//   3     7800 and up    "golden"    269 + 2 x ((r - 7800) / 300)  7800 once above it
//
// A player above a tier's start never falls below that start by a loss (one exactly at it can); no
// rating falls below 0. The tier decides how many tickets each earned kind gives.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace backend {

struct RatingTier {
    int tier;
    int from;                   // the first rating of the tier
    std::string_view roomGrade; // the room search's grade of players of this tier
    int chipBase, chipStep;     // time chips: chipBase + 2 x ((r - from) / chipStep)
};

inline constexpr std::array<RatingTier, 3> kRatingTiers = {{
    {1, 0, "bronz", 15, 100},
    {2, 2700, "silver", 69, 200},
    {3, 7800, "golden", 269, 300},
}};

// Rating changes by outcome.
inline constexpr int kWinThumbs = 32;
inline constexpr int kLoseThumbs = -12;
// A win taken in the card game before the battle because the opponent left: a smaller step, since
// nothing was played out.
inline constexpr int kLeftThumbs = 12;

constexpr const RatingTier& tierOfRating(long long rating) {
    const RatingTier* t = &kRatingTiers.front();
    for (const RatingTier& k : kRatingTiers)
        if (rating >= k.from) t = &k;
    return *t;
}

struct RatingChange {
    int rating = 0; // the new rating
    int tier = 1;
    int timeChips = 0;
};

constexpr RatingChange rateMatch(int oldRating, int change) {
    long long r = static_cast<long long>(oldRating) + change;
    // Above a tier's start, a loss stops at that start.
    for (auto it = kRatingTiers.rbegin(); it != kRatingTiers.rend(); ++it)
        if (it->from > 0 && oldRating > it->from) {
            r = std::max<long long>(r, it->from);
            break;
        }
    r = std::clamp<long long>(r, 0, 2'000'000'000);
    const RatingTier& t = tierOfRating(r);
    RatingChange c;
    c.rating = static_cast<int>(r);
    c.tier = t.tier;
    c.timeChips = t.chipBase + 2 * static_cast<int>((r - t.from) / t.chipStep);
    return c;
}

} // namespace backend
