#pragma once
// The result of a finished match as plain numbers, without a World: the three gauges of each side, the
// points and outcome, the local player's new rating, rating tier, tickets and time chips, and the rows
// the back end is asked to change. The result screen and the opponent-left claim both settle through
// it, so a win is credited the same way whichever way it came.
//
// The rating rule is the back end's (services/backend/rating.h): the server settles with it, the
// screens explain with it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"
#include "rules/tally.h"
#include "services/backend/client.h"
#include "services/backend/rating.h"

namespace tt {

using backend::kLoseThumbs;
using backend::kRatingTiers;
using backend::kWinThumbs;
using backend::rateMatch;
using backend::RatingChange;
using backend::RatingTier;
using backend::tierOfRating;

enum class Outcome { Win, Lose, Draw };

class BattleHub;
class ToyMagazine;
// Side s's tally read off the battle as it ended (the result screen's, and a replay's).
SideTally tallyOf(const BattleHub& hub, const ToyMagazine& record, Side s);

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

// What the settlement needs besides the result: the player's rows, the match's key and what the
// public profile shows.
struct ResultRows {
    std::string userTicket, userInfo, userWindow; // row ids
    std::string key;                              // the match's settlement key
    std::string race;                             // own race word
    std::array<std::string, 8> slotNames;
    std::array<std::string, 8> slotTags;
    bool complete() const {
        return !userTicket.empty() && !userInfo.empty() && !userWindow.empty() && !key.empty();
    }
};

// What the back end is asked to settle: the outcome and the ticket kinds as the board left them, and
// the race and deck shown. The rating, tier, tickets and chips are the server's to work out.
struct SettleRequest {
    std::string outcome; // "win", "lose", "draw"
    std::array<bool, 3> earned{};
    std::string race;
    backend::Json deck = backend::Json::array(); // [{"name", "tag"}], slots in order
};
SettleRequest settleRequest(const MatchResult& r, const ResultRows& rows);

// The result as the server settled it: its outcome, tickets earned, rating, tier and time chips replace
// the local estimate.
void applySettled(MatchResult& r, const backend::Json& settled);

} // namespace tt
