// The result of a match as numbers: the rating table at every boundary (tiers, floors, time chips and
// the room grade of the same rows), the gauges and points of boards that end on the edges, and what a
// result asks the back end to settle.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "battle/match_result.h"

namespace tt {
namespace {

TEST(RatingTable, EveryBoundaryOfTiersFloorsChipsAndRoomGrades) {
    struct Case {
        int old, change;
        int rating, tier, chips;
        const char* room; // of the new rating
    } cases[] = {
        {2700, kLoseThumbs, 2688, 1, 67, "bronz"},   // exactly at a start: no floor
        {2705, kLoseThumbs, 2700, 2, 69, "silver"},  // above it: stops at the start
        {7800, kLoseThumbs, 7788, 2, 119, "silver"}, //
        {7801, kLoseThumbs, 7800, 3, 269, "golden"}, //
        {5, kLoseThumbs, 0, 1, 15, "bronz"},         // never below 0
        {1000, kWinThumbs, 1032, 1, 35, "bronz"},    //
        {2690, kWinThumbs, 2722, 2, 69, "silver"},   // a win crosses into the next tier
        {2699, 0, 2699, 1, 67, "bronz"},             // a draw keeps the rating
        {7799, 0, 7799, 2, 119, "silver"},           //
        {8100, 0, 8100, 3, 271, "golden"},           //
        {7790, kWinThumbs, 7822, 3, 269, "golden"},  //
        {9000, kLoseThumbs, 8988, 3, 275, "golden"}, //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old) + " " + std::to_string(c.change));
        const RatingChange r = rateMatch(c.old, c.change);
        EXPECT_EQ(r.rating, c.rating);
        EXPECT_EQ(r.tier, c.tier);
        EXPECT_EQ(r.timeChips, c.chips);
        EXPECT_EQ(tierOfRating(r.rating).roomGrade, c.room);
    }
}

SideTally side(int initial, int end, int castleFirst, int castleLives) {
    return SideTally{initial, end, castleFirst, castleLives};
}

TEST(MatchResult, PointsOutcomesAndTicketsOfEdgeBoards) {
    struct Case {
        const char* what;
        SideTally red, blue;
        Side own;
        int redPoints, bluePoints;
        Outcome ownOutcome;
        bool bronze, silver, gold; // own tickets
    } cases[] = {
        {"half a castle and half the toys give no point", side(10, 5, 1000, 500), side(10, 5, 1000, 500),
         Side::Red, 0, 0, Outcome::Draw, false, false, false},
        {"a castle left at 1 life gives the point but no bronze ticket", side(10, 10, 1000, 1000),
         side(10, 10, 1000, 1), Side::Red, 2, 1, Outcome::Win, false, true, false},
        {"a fallen castle gives the bronze ticket", side(10, 10, 1000, 1000), side(10, 2, 1000, 0), Side::Red,
         3, 0, Outcome::Win, true, true, true},
        {"a side whose castle fell wins on toys", side(10, 2, 1000, 400), side(10, 8, 1000, 0), Side::Blue, 1,
         2, Outcome::Win, false, false, true},
        {"blue loses the same board", side(10, 2, 1000, 400), side(10, 8, 1000, 0), Side::Red, 1, 2,
         Outcome::Lose, true, false, false},
        {"nothing to divide by: no gauge moves", side(0, 0, 0, 0), side(0, 0, 0, 0), Side::Red, 0, 0,
         Outcome::Draw, false, false, false},
        {"more toys at the end than received", side(4, 6, 1000, 1000), side(10, 10, 1000, 1000), Side::Red, 1,
         1, Outcome::Draw, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MatchResult r = judgeMatch(c.red, c.blue, c.own, 1000);
        EXPECT_EQ(r.points[0], c.redPoints);
        EXPECT_EQ(r.points[1], c.bluePoints);
        EXPECT_EQ(r.outcome[sideIndex(c.own)], c.ownOutcome);
        EXPECT_EQ(r.earned[0], c.bronze);
        EXPECT_EQ(r.earned[1], c.silver);
        EXPECT_EQ(r.earned[2], c.gold);
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 2; ++s)
                EXPECT_TRUE(r.ratio[k][s] == r.ratio[k][s]) << "no NaN target"; // a NaN would never fill
        const int th = c.ownOutcome == Outcome::Win    ? kWinThumbs
                       : c.ownOutcome == Outcome::Lose ? kLoseThumbs
                                                       : 0;
        EXPECT_EQ(r.own.rating, 1000 + th);
    }
}

ResultRows rows() {
    ResultRows r;
    r.userTicket = "t1";
    r.userInfo = "i1";
    r.userWindow = "w1";
    r.key = "match-1";
    r.race = "ELF";
    for (int i = 0; i < 8; ++i) {
        r.slotNames[i] = "Toy" + std::to_string(i);
        r.slotTags[i] = "pawn";
    }
    return r;
}

// What the back end is asked to settle: the board's outcome and tickets, the shown race and deck;
// the rating, tier and chips are the server's (see the back end's settlement tests).
TEST(SettleRequest, CarriesTheBoardsVerdictAndWhatTheProfileShows) {
    struct Case {
        const char* name;
        MatchResult result;
        const char* outcome;
        std::array<bool, 3> earned;
    };
    const Case cases[] = {
        {"a win earning every kind",
         judgeMatch(side(10, 10, 1000, 1000), side(10, 0, 1000, 0), Side::Red, 8000),
         "win",
         {true, true, true}},
        {"a loss earning nothing",
         judgeMatch(side(10, 1, 1000, 0), side(10, 10, 1000, 1000), Side::Red, 1000),
         "lose",
         {false, false, false}},
        {"a claimed win", claimedWin(Side::Blue, 2690), "win", {true, true, false}},
    };
    for (const Case& c : cases) {
        const SettleRequest q = settleRequest(c.result, rows());
        EXPECT_EQ(q.outcome, c.outcome) << c.name;
        EXPECT_EQ(q.earned, c.earned) << c.name;
        EXPECT_EQ(q.race, "ELF") << c.name;
        ASSERT_EQ(q.deck.size(), 8u) << c.name;
        EXPECT_EQ(q.deck[7].value("name", ""), "Toy7") << c.name;
        EXPECT_EQ(q.deck[0].value("tag", ""), "pawn") << c.name;
    }
}

TEST(SettleRequest, TheServersSettlementReplacesTheEstimate) {
    MatchResult r = judgeMatch(side(10, 10, 1000, 1000), side(10, 0, 1000, 0), Side::Red, 1000);
    applySettled(r, {{"rating", 2740}, {"tier", 2}, {"timeChips", 69}});
    EXPECT_EQ(r.own.rating, 2740);
    EXPECT_EQ(r.tickets(), 2);
    EXPECT_EQ(r.own.timeChips, 69);
    applySettled(r, backend::Json("not an answer"));
    EXPECT_EQ(r.own.rating, 2740) << "a reply that is no settlement changes nothing";
}

} // namespace
} // namespace tt
