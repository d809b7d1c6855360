// The result of a match as numbers: the rating table at every boundary (tiers, floors, time chips and
// the room grade of the same rows), the gauges and points of boards that end on the edges, and the one
// transaction a result writes.
#include <gtest/gtest.h>

#include <map>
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

// The write as column -> (kind, value) per table.
using Columns = std::map<std::string, std::pair<backend::ColumnOp::Kind, std::string>>;
std::map<std::string, Columns> tablesOf(const std::vector<backend::RowUpdate>& updates) {
    std::map<std::string, Columns> out;
    for (const auto& u : updates) {
        Columns& c = out[u.table];
        for (const auto& op : u.ops) {
            std::string v = std::holds_alternative<std::string>(op.value)
                                ? std::get<std::string>(op.value)
                                : std::to_string(std::get<std::int64_t>(op.value));
            c[op.column] = {op.kind, v};
        }
    }
    return out;
}

ResultRows rows() {
    ResultRows r;
    r.userTicket = "t1";
    r.userInfo = "i1";
    r.userWindow = "w1";
    r.level = "7";
    r.bestRating = 1010;
    r.race = "ELF";
    r.castleLevel = 3;
    for (int i = 0; i < 8; ++i) {
        r.slotNames[i] = "Toy" + std::to_string(i);
        r.slotLevels[i] = i + 1;
        r.slotTags[i] = "pawn";
    }
    return r;
}

TEST(ResultWrite, EveryGrantInOneTransactionWithTheBackEndAdding) {
    using K = backend::ColumnOp::Kind;
    // A tier-3 player who earns all three kinds.
    MatchResult r = judgeMatch(side(10, 10, 1000, 1000), side(10, 0, 1000, 0), Side::Red, 8000);
    ASSERT_EQ(r.own.tier, 3);
    const auto t = tablesOf(resultWrite(r, rows()));
    ASSERT_EQ(t.size(), 3u);
    for (const char* k : {"checkBronz", "checkSilver", "checkGold", "bronz", "silver", "gold"})
        EXPECT_EQ(t.at("userTicket").at(k), std::make_pair(K::Add, std::string("3")))
            << k << ": pending counts are added, so one not yet collected stays";
    EXPECT_EQ(t.at("userInfo").at("thumbUp"), std::make_pair(K::Set, std::to_string(r.own.rating)));
    EXPECT_EQ(t.at("userInfo").at("timeChip"), std::make_pair(K::Add, std::to_string(r.own.timeChips)));
    const Columns& w = t.at("userWindow");
    EXPECT_EQ(w.at("win"), std::make_pair(K::Add, std::string("1")));
    EXPECT_EQ(w.count("loose"), 0u);
    EXPECT_EQ(w.at("MaxThumbUp"), std::make_pair(K::Set, std::to_string(r.own.rating)));
    EXPECT_EQ(w.at("level"), std::make_pair(K::Set, std::string("7")));
    EXPECT_EQ(w.at("castle"), std::make_pair(K::Set, std::string("ELF")));
    EXPECT_EQ(w.at("castleLV"), std::make_pair(K::Set, std::string("3")));
    for (const char* k : {"bronz", "silver", "gold"})
        EXPECT_EQ(w.at(k), std::make_pair(K::Add, std::string("1"))) << k;
    EXPECT_EQ(w.at("eighthSlot"), std::make_pair(K::Set, std::string("Toy7")));
    EXPECT_EQ(w.at("eighthLv"), std::make_pair(K::Set, std::string("8")));
    EXPECT_EQ(w.at("firstTag"), std::make_pair(K::Set, std::string("pawn")));
}

TEST(ResultWrite, ALossWithoutTicketsSendsNoEmptyUpdateAndKeepsTheBest) {
    ResultRows rr = rows();
    rr.bestRating = 5000;
    const MatchResult r = judgeMatch(side(10, 1, 1000, 0), side(10, 10, 1000, 1000), Side::Red, 1000);
    ASSERT_EQ(r.outcome[0], Outcome::Lose);
    const auto updates = resultWrite(r, rr);
    const auto t = tablesOf(updates);
    EXPECT_EQ(t.count("userTicket"), 0u) << "an update with nothing to change is not sent";
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_EQ(t.at("userWindow").count("MaxThumbUp"), 0u) << "the best stays when not beaten";
    EXPECT_EQ(t.at("userWindow").at("loose").second, "1");
    EXPECT_EQ(t.at("userInfo").at("thumbUp").second, "988");
}

TEST(ResultWrite, AClaimedWinIsAWinWithBronzeAndSilver) {
    const MatchResult r = claimedWin(Side::Blue, 2690);
    EXPECT_EQ(r.outcome[1], Outcome::Win);
    EXPECT_EQ(r.own.rating, 2722);
    const auto t = tablesOf(resultWrite(r, rows()));
    EXPECT_EQ(t.at("userTicket").at("checkBronz").second, "2");
    EXPECT_EQ(t.at("userTicket").at("checkSilver").second, "2");
    EXPECT_EQ(t.at("userTicket").count("checkGold"), 0u);
    EXPECT_EQ(t.at("userWindow").at("win").second, "1");
    EXPECT_EQ(t.at("userInfo").at("timeChip").second, "69");
}

} // namespace
} // namespace tt
