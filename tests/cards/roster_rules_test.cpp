// The toy panel's rules without a World: card looks, the seven sorts, level-up prices and the pay rule.
#include <gtest/gtest.h>

#include "cards/roster_rules.h"
#include "lobby/lobby_time.h"

namespace tt {
namespace {

// A stat record whose figures tell the level apart: liv<n> = 100 + 10n, dam<n> = 20 + n,
// count<n> = 2n, needTime<n> = 100n.
Vaultmere::ToyStatSd stats() {
    Vaultmere::ToyStatSd s;
    s.qt = 5;
    s.mve = 4;
    s.attd = 1;
    s.mvd = 1;
    s.vs = "pawn";
    for (int n = 1; n <= 13; ++n) {
        Vaultmere::setInt(s, Vaultmere::levelField("liv", n), 100 + 10 * n);
        Vaultmere::setInt(s, Vaultmere::levelField("dam", n), 20 + n);
        Vaultmere::setInt(s, Vaultmere::levelField("count", n), 2 * n);
        Vaultmere::setInt(s, Vaultmere::levelField("needTime", n), 100 * n);
    }
    return s;
}

TEST(RosterCardRules, LookAndMarkerFollowLevelAndCopies) {
    struct Case {
        int level, copies, need;
        CardLook look;
        bool marker;
    } cases[] = {
        {1, 0, 2, CardLook::NotOwned, false}, // a new account's toy without a copy
        {1, 1, 2, CardLook::Owned, false},    {2, 0, 4, CardLook::Owned, false}, // level 2 owns it
        {11, 22, 22, CardLook::Owned, true},                                     // exactly enough copies
        {12, 0, 24, CardLook::Maxed, false},  {12, 24, 24, CardLook::Maxed, true},
        {3, 0, 0, CardLook::Owned, true}, // a record of zeros needs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " copies " << c.copies);
        EXPECT_EQ(cardLook(c.level, c.copies), c.look);
        EXPECT_EQ(showsLevelUpMarker(c.level, c.copies, c.need), c.marker);
    }
}

TEST(RosterCardRules, FiguresReadTheLevelAndTheNext) {
    CardFigures f = cardFigures(stats(), 3, 7, 450);
    EXPECT_EQ(f.count, "5");
    EXPECT_EQ(f.live, "130");
    EXPECT_EQ(f.Nlive, "140");
    EXPECT_EQ(f.damage, "23");
    EXPECT_EQ(f.Ndamage, "24");
    EXPECT_EQ(f.needCard, 6);
    EXPECT_EQ(f.nextCard, 8);
    EXPECT_EQ(f.NneedTime, "300");
    EXPECT_EQ(f.Gcount, 7);
    EXPECT_EQ(f.timechip, 450);
    EXPECT_EQ(f.grade, "pawn");
    // A level the record has no field for reads 0 rather than another field.
    EXPECT_EQ(cardFigures(stats(), 13, 0, 0).Nlive, "0");
}

TEST(RosterCardRules, GaugeNeverDividesByZero) {
    EXPECT_FLOAT_EQ(gaugeFill(3, 0), 0);
    EXPECT_FLOAT_EQ(gaugeFill(3, 12), 0.25f);
    EXPECT_FLOAT_EQ(gaugeFill(30, 12), 1);
}

TEST(RosterCardRules, CountdownShowsDaysPastADay) {
    EXPECT_EQ(countdownText(90, "d"), "00 : 01 : 30");
    EXPECT_EQ(countdownText(30 * 3600 + 5, "d"), "1d 06 : 00 : 05");
    EXPECT_EQ(countdownText(-3, "d"), "00 : 00 : 00");
}

// ---- sorts ----------------------------------------------------------------------------------------

RosterRow row(int order, int level, int count, int damage, int live, int move, int grade, bool owned = true) {
    return {order, level, count, damage, live, move, grade, owned};
}

TEST(RosterSorts, EachSortWithItsTieBreaks) {
    // Toys 0..5 in the fixed order.
    const std::vector<RosterRow> rows = {
        row(0, 3, 5, 30, 200, 4, 0), //
        row(1, 5, 3, 40, 300, 6, 1), //
        row(2, 5, 3, 40, 300, 6, 3), // as 1 but a higher grade
        row(3, 2, 5, 30, 200, 4, 0), // as 0 but a lower level
        row(4, 9, 9, 99, 999, 2, 6, false), row(5, 1, 1, 10, 100, 8, 5),
    };
    struct Case {
        RosterSort sort;
        std::vector<int> order;
    } cases[] = {
        {RosterSort::Count, {0, 3, 2, 1, 5, 4}},      // units, then grade, level
        {RosterSort::Level, {2, 1, 0, 3, 5, 4}},      // level, then grade
        {RosterSort::Damage, {2, 1, 0, 3, 5, 4}},     // damage, then grade, level
        {RosterSort::Live, {2, 1, 0, 3, 5, 4}},       // lives, then grade, level
        {RosterSort::MoveEnergy, {0, 3, 2, 1, 5, 4}}, // smallest move energy first, then grade, level
        {RosterSort::GradeUp, {5, 2, 1, 0, 3, 4}},    // highest grade first, then level
        {RosterSort::GradeDown, {0, 3, 1, 2, 5, 4}},  // pawn first, then level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sort));
        EXPECT_EQ(rosterOrder(rows, c.sort), c.order);
    }
}

TEST(RosterSorts, ToysNotOwnedComeLastAndTiesFollowTheToyOrder) {
    // Rows given in another order than the toys': equal rows end in toy order, whatever order came in.
    const std::vector<RosterRow> rows = {
        row(7, 1, 5, 20, 100, 4, 0), row(2, 1, 5, 20, 100, 4, 0),        row(4, 12, 9, 99, 999, 2, 6, false),
        row(1, 1, 5, 20, 100, 4, 0), row(3, 1, 1, 10, 100, 4, 0, false),
    };
    for (RosterSort s : {RosterSort::Count, RosterSort::Level, RosterSort::Damage, RosterSort::Live,
                         RosterSort::MoveEnergy, RosterSort::GradeUp, RosterSort::GradeDown}) {
        auto order = rosterOrder(rows, s);
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{3, 1, 0}))
            << static_cast<int>(s);
        for (int i = 3; i < 5; ++i)
            EXPECT_FALSE(rows[order[i]].owned) << static_cast<int>(s);
        EXPECT_EQ(rosterOrder(rows, s), order) << "deterministic";
    }
}

TEST(RosterSorts, GradeWordsAndFigureTexts) {
    EXPECT_EQ(gradeIndex("pawn"), 0);
    EXPECT_EQ(gradeIndex("joker"), 6);
    EXPECT_EQ(gradeIndex("Joker"), 0);
    EXPECT_EQ(gradeIndex(""), 0);
    EXPECT_EQ(figureOf("42"), 42);
    EXPECT_EQ(figureOf(""), 0);
    EXPECT_EQ(figureOf("4x"), 0);
}

// ---- the level-up ---------------------------------------------------------------------------------

TEST(LevelUpPrice, SumsTheStepsBetweenTheLevels) {
    const LevelLists lists = levelLists(stats());
    struct Case {
        int from, to;
        std::optional<LevelUpQuote> quote;
    } cases[] = {
        // 3 -> 6 costs count3 + count4 + count5 and needTime3 + 4 + 5; gains liv6 - liv3.
        {3, 6, LevelUpQuote{3, 6, 6 + 8 + 10, 300 + 400 + 500, 30, 3}},
        {11, 12, LevelUpQuote{11, 12, 22, 1100, 10, 1}},
        {1, 2, LevelUpQuote{1, 2, 2, 100, 10, 1}},
        {12, 13, std::nullopt}, // past the top
        {5, 5, std::nullopt},
        {5, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto q = quoteLevelUp(lists, c.from, c.to);
        ASSERT_EQ(q.has_value(), c.quote.has_value());
        if (!q) continue;
        EXPECT_EQ(q->needCard, c.quote->needCard);
        EXPECT_EQ(q->needTime, c.quote->needTime);
        EXPECT_EQ(q->gainLive, c.quote->gainLive);
        EXPECT_EQ(q->gainDamage, c.quote->gainDamage);
    }
    EXPECT_FALSE(quoteLevelUp(LevelLists{}, 1, 2)) << "lists never filled";
}

TEST(LevelUpPrice, EqualBalancesPayAndTimeChipsAreTestedFirst) {
    const LevelUpQuote q{3, 4, 6, 300, 10, 1};
    struct Case {
        int copies, chips;
        LevelUpRefusal result;
    } cases[] = {
        {6, 300, LevelUpRefusal::None}, // exactly the price
        {9, 999, LevelUpRefusal::None},
        {5, 300, LevelUpRefusal::LackOfToy},
        {6, 299, LevelUpRefusal::LackOfTimeChip},
        {0, 0, LevelUpRefusal::LackOfTimeChip}, // both short: only the time chips are said
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkLevelUp(c.copies, c.chips, q), c.result) << c.copies << " / " << c.chips;
}

TEST(LevelUpPrice, TargetSteps) {
    EXPECT_EQ(stepTarget(11, 12, +1), std::nullopt); // refused at the top
    EXPECT_EQ(stepTarget(11, 12, -1), std::nullopt); // the lowest target is 12
    EXPECT_EQ(stepTarget(3, 4, +1), 5);
    EXPECT_EQ(stepTarget(3, 6, -1), 5);
}

} // namespace
} // namespace tt
