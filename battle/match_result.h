#pragma once
// The result of a finished match as plain numbers, without a World: the three gauges of each side, the
// points and outcome, the local player's new rating, rating tier, tickets and time chips, and the rows
// the back end is asked to change. The result screen and the opponent-left claim both settle through
// it, so a win is credited the same way whichever way it came.
//
// The rating tiers are one table, which the room search also uses for its grades (match/rating_grades.h):
//
//   tier  ratings        room grade  time chips                    floor
//   1     0 .. 2699      "bronz"     15  + 2 x (r / 100)           0
//   2     2700 .. 7799   "silver"    69  + 2 x ((r - 2700) / 200)  2700 once above it
//   3     7800 and up    "golden"    269 + 2 x ((r - 7800) / 300)  7800 once above it
//
// A player above a tier's start never falls below that start by a loss (one exactly at it can); no
// rating falls below 0. The tier decides how many tickets each earned kind gives.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/board.h"
#include "services/backend/client.h"

namespace tt {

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

const RatingTier& tierOfRating(long long rating);

// Rating changes shown on the result screen, by outcome.
inline constexpr int kWinThumbs = 32;
inline constexpr int kLoseThumbs = -12;

struct RatingChange {
    int rating = 0; // the new rating
    int tier = 1;
    int timeChips = 0;
};
RatingChange rateMatch(int oldRating, int change);

enum class Outcome { Win, Lose, Draw };
enum class TicketKind { Bronze = 0, Silver = 1, Gold = 2 };

// What one side had, as the board left it.
struct SideTally {
    int initialUnits = 0;     // units received for the battle
    int endUnits = 0;         // units never placed plus units on the board at the end
    int castleFirstLives = 0; // the side's own castle
    int castleLives = 0;
};

struct MatchResult {
    // [kind][side]: side 0 red, 1 blue. A ratio with nothing to divide by is 0.
    float ratio[3][2] = {};
    bool point[3][2] = {};
    int points[2] = {};
    Outcome outcome[2] = {Outcome::Draw, Outcome::Draw};
    int thumbs[2] = {};  // the rating change shown for each side
    bool earned[3] = {}; // the local player earned tickets of that kind
    RatingChange own;    // the local player's new rating, tier and time chips
    Side ownSide = Side::Red;
    int tickets() const { return own.tier; } // tickets per earned kind
};

int sideIndex(Side s); // red 0, blue 1

// The result of a match that ended on the board.
MatchResult judgeMatch(const SideTally& red, const SideTally& blue, Side own, int oldRating);
// The result of a win taken after the opponent left: a win with bronze and silver tickets, whatever
// the board showed.
MatchResult claimedWin(Side own, int oldRating);

// What the write needs besides the result: the player's rows and what the public profile shows.
struct ResultRows {
    std::string userTicket, userInfo, userWindow; // row ids
    std::string level;                            // player level, as text
    int bestRating = 0;                           // the best rating so far
    std::string race;                             // own race word
    int castleLevel = 1;
    std::array<std::string, 8> slotNames;
    std::array<int, 8> slotLevels{};
    std::array<std::string, 8> slotTags;
    bool complete() const { return !userTicket.empty() && !userInfo.empty() && !userWindow.empty(); }
};

// The one transaction of a result: every grant at once, additions done by the back end (pending
// ticket counts too, so one not yet collected is never overwritten). An update with nothing to change
// is left out.
std::vector<backend::RowUpdate> resultWrite(const MatchResult& r, const ResultRows& rows);

} // namespace tt
