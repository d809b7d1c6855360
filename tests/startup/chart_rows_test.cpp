// The chart mapping: the shop, castle and toy charts into their records, checked whole before anything
// is written.
#include "records/chart_rows.h"
#include "records/toys.h"

#include <gtest/gtest.h>

using namespace Vaultmere;

namespace {

// Each number carries its row: row 8 holds value 1008 and purchase 18. A product filled from the
// wrong row or column therefore shows in the result.
ChartTable shopChart() {
    ChartTable t{"shop", {}, {}};
    for (int r = 0; r < kShopChartRows; ++r)
        t.rows.push_back(
            {{"productValue", std::to_string(1000 + r)}, {"productPurchase", std::to_string(10 + r)}});
    return t;
}

// The order matters: it is the order of the race blocks in the castle chart, which is read by
// position.
const char* kRaces[] = {"Elf", "Goblin", "Human", "Undead"};

// Makes 43 rows: eleven each for Elf, Goblin and Undead with levels 0 to 10, and ten for Human,
// which starts at level 1.
ChartTable castleChart() {
    ChartTable t{"castle", {}, {}};
    for (const char* race : kRaces)
        for (int level = std::string(race) == "Human" ? 1 : 0; level <= 10; ++level) {
            // The race's first letter sets the thousands, Elf 4000, Goblin 6000, Human 7000 and
            // Undead 20000, and the level is added. Goblin level 5 thus has base 6005 and needTime
            // 15005.
            int base = (race[0] - 'A') * 1000 + level;
            t.rows.push_back({{"race", race},
                              {"level", std::to_string(level)},
                              {"arrowAttack", std::to_string(base + 100)},
                              {"arrowEnergy", std::to_string(level + 1)},
                              {"Live", std::to_string(base + 500)},
                              {"needTime", std::to_string(base + 9000)}});
        }
    return t;
}

// Returns the dynamic chart first and the static one second, both in stat index order. Lives are k
// * 100 + n, unique for each toy and level because n stays below 100, and at least 1 even for toy
// 0, as the mapping demands.
std::pair<ChartTable, ChartTable> toyCharts() {
    ChartTable dyn{"dynamic", {}, {}}, stat{"static", {}, {}};
    for (int k = 0; k < kChartToyCount; ++k) {
        const ToyInfo* info = toyByStatIndex(k);
        stat.rows.push_back({{"toy", std::string(info->statName)},
                             {"grade", k % 2 ? "rook" : "pawn"},
                             {"qt", std::to_string(k % 7 + 1)},
                             {"moveenergy", std::to_string(k + 2)},
                             {"attackDistance", std::to_string(k % 3 + 1)},
                             {"moveDistance", std::to_string(k % 4 + 1)}});
        for (int n = 1; n <= kChartToyLevels; ++n)
            dyn.rows.push_back({{"toy", std::string(info->statName)},
                                {"level", std::to_string(n)},
                                {"lives", std::to_string(k * 100 + n)},
                                {"damage", std::to_string(k * 10 + n)},
                                {"count", std::to_string(n * 2)},
                                {"needTime", std::to_string(n * 50)}});
    }
    return {dyn, stat};
}

TEST(ShopChart, FillsTheTwelveProductsAndNothingElse) {
    // These three fields have no column in the chart, so they must come through the import
    // unchanged.
    ShopSd shop;
    shop.ToyStuff0 = "Adam";
    shop.blackOut3 = true;
    shop.packageFirst = true;
    ChartTable t = shopChart();
    t.rows.push_back({{"productValue", "x"}}); // extra rows are not read
    ASSERT_EQ(applyShopChart(t, shop), "");
    // Products are found by row number: row 0 fills MoneyMountine, row 8 TimeChip and row 11
    // BronzeTicket. The Va field takes productValue and the Pu field productPurchase.
    EXPECT_EQ(shop.MoneyMountineVa, 1000);
    EXPECT_EQ(shop.MoneyMountinePu, 10);
    EXPECT_EQ(shop.TimeChipVa, 1008);
    EXPECT_EQ(shop.BronzeTicketVa, 1011);
    EXPECT_EQ(shop.BronzeTicketPu, 21);
    EXPECT_EQ(shop.ToyStuff0, "Adam");
    EXPECT_TRUE(shop.blackOut3);
    EXPECT_TRUE(shop.packageFirst);
}

TEST(CastleChart, RowsByRaceBlockAndLevelZeroOnlyForItsPrice) {
    CastleSd castle;
    // Markers above level 10, the last level in the chart, show that the mapping stops there.
    castle.HcLi11 = 77;
    castle.EcAa13 = 5;
    ASSERT_EQ(applyCastleChart(castleChart(), castle), "");
    // Elf rows 0..10, Goblin 11..21, Human 22..31 (no level 0), Undead 32..42.
    EXPECT_EQ(castle.EneTi0, ('E' - 'A') * 1000 + 9000);
    EXPECT_EQ(castle.GneTi0, ('G' - 'A') * 1000 + 9000);
    EXPECT_EQ(castle.UneTi0, ('U' - 'A') * 1000 + 9000);
    // The base already contains the level, so Elf level 1 has arrowAttack 4001 + 100 = 4101.
    EXPECT_EQ(castle.EcAa1, ('E' - 'A') * 1000 + 101);
    // Human has no level 0 row, so its first row, number 22, must land in level 1. Counting it as
    // level 0 would shift the whole block by one.
    EXPECT_EQ(castle.HcLi1, ('H' - 'A') * 1000 + 501);
    EXPECT_EQ(castle.HcAe10, 11);
    EXPECT_EQ(castle.UcLi10, ('U' - 'A') * 1000 + 510);
    EXPECT_EQ(castle.GneTi5, ('G' - 'A') * 1000 + 9005);
    // Levels 11 to 13 are the record's own.
    EXPECT_EQ(castle.HcLi11, 77);
    EXPECT_EQ(castle.EcAa13, 5);
}

TEST(CastleChart, WorksWithoutTheReadersColumnsByPositionAlone) {
    ChartTable t = castleChart();
    // Without these two columns there is nothing to check the order against, and the mapping must
    // rely on row position. When they are present, a mismatch is an error, as the out of order
    // case further down shows.
    for (auto& row : t.rows) {
        row.erase("race");
        row.erase("level");
    }
    CastleSd castle;
    ASSERT_EQ(applyCastleChart(t, castle), "");
    EXPECT_EQ(castle.HcLi1, ('H' - 'A') * 1000 + 501);
}

TEST(ToyCharts, FillEveryToyByRowAndKeepSizeAndLevelThirteen) {
    auto [dyn, stat] = toyCharts();
    ToyStatRecords records{};
    // Each record starts with values that the import must either keep, size and liv13, or replace,
    // tl. A mapping that rebuilt the records from scratch would lose the first two.
    for (auto& r : records) {
        r.size = 3;
        r.liv13 = 999;
        r.tl = 9; // replaced by the toy's fixed class
    }
    ASSERT_EQ(applyToyCharts(dyn, stat, records), "");
    for (int k = 0; k < kChartToyCount; ++k) {
        const ToyStatSd& r = records[static_cast<std::size_t>(k)];
        SCOPED_TRACE(toyByStatIndex(k)->statName);
        EXPECT_EQ(r.vs, k % 2 ? "rook" : "pawn");
        EXPECT_EQ(r.qt, k % 7 + 1);
        EXPECT_EQ(r.mve, k + 2);
        // The class comes from the toy table, since neither chart has a column for it.
        EXPECT_EQ(r.tl, toyByStatIndex(k)->tl);
        for (int n = 1; n <= kChartToyLevels; ++n) {
            // levelField joins a stem and a level into a field name, so the loop reaches all
            // twelve levels by name. The fallback of -1 matches no expected value, so a field that
            // cannot be read fails the check.
            EXPECT_EQ(getInt(r, levelField("liv", n)).valueOr(-1), k * 100 + n);
            EXPECT_EQ(getInt(r, levelField("dam", n)).valueOr(-1), k * 10 + n);
            EXPECT_EQ(getInt(r, levelField("count", n)).valueOr(-1), n * 2);
            EXPECT_EQ(getInt(r, levelField("needTime", n)).valueOr(-1), n * 50);
        }
        EXPECT_EQ(r.size, 3);
        EXPECT_EQ(r.liv13, 999);
    }
}

// A faulty chart of any kind writes nothing and says what was wrong where.
TEST(Charts, AFaultyChartWritesNothing) {
    // Each spoil function gets all four tables and damages one of them; says is a part of the
    // error text that must come back.
    struct Case {
        const char* what;
        std::function<void(ChartTable& shop, ChartTable& castle, ChartTable& dyn, ChartTable& stat)> spoil;
        const char* says;
    };
    // The row numbers follow from the builders. Castle rows 1 and 12 are level 1 of Elf and of
    // Goblin, row 25 is Human level 4, and dynamic row 455 is the last level of the last toy.
    // 3000000000 is beyond 2147483647, the largest 32-bit signed value.
    const Case cases[] = {
        {"short shop", [](auto& s, auto&, auto&, auto&) { s.rows.pop_back(); }, "11 rows, expected 12"},
        {"shop price text", [](auto& s, auto&, auto&, auto&) { s.rows[4]["productPurchase"] = "12a"; },
         "productPurchase \"12a\" is not a whole number"},
        {"shop value past 32 bits",
         [](auto& s, auto&, auto&, auto&) { s.rows[0]["productValue"] = "3000000000"; }, "productValue"},
        {"short castle", [](auto&, auto& c, auto&, auto&) { c.rows.resize(42); }, "42 rows, expected 43"},
        {"castle out of order", [](auto&, auto& c, auto&, auto&) { std::swap(c.rows[1], c.rows[12]); },
         "no castle Goblin level 1 here (expected Elf level 1)"},
        {"castle without lives", [](auto&, auto& c, auto&, auto&) { c.rows[25]["Live"] = "0"; },
         "Live must be at least 1"},
        {"castle missing column", [](auto&, auto& c, auto&, auto&) { c.rows[40].erase("arrowEnergy"); },
         "no arrowEnergy"},
        {"short dynamic", [](auto&, auto&, auto& d, auto&) { d.rows.pop_back(); }, "455 rows, expected 456"},
        {"dynamic level order", [](auto&, auto&, auto& d, auto&) { std::swap(d.rows[1], d.rows[2]); },
         "expected Adam level 2"},
        {"dynamic no lives", [](auto&, auto&, auto& d, auto&) { d.rows[455]["lives"] = "0"; },
         "lives must be at least 1"},
        {"static toy order", [](auto&, auto&, auto&, auto& s) { s.rows[0]["toy"] = "Eve"; },
         "out of chart order"},
        {"static grade word", [](auto&, auto&, auto&, auto& s) { s.rows[3]["grade"] = "emperor"; },
         "grade \"emperor\" is not a grade word"},
        {"static missing qt", [](auto&, auto&, auto&, auto& s) { s.rows[37].erase("qt"); }, "no qt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartTable shop = shopChart(), castle = castleChart();
        auto [dyn, stat] = toyCharts();
        c.spoil(shop, castle, dyn, stat);
        // Each record gets a marker in a field that its chart would fill, so any write by a
        // failing import is visible.
        ShopSd s;
        s.HandMoneyVa = 5;
        CastleSd k;
        k.HcLi1 = 6;
        ToyStatRecords t{};
        t[0].liv1 = 7;
        // The charts are applied in turn until one fails, so e holds the message of the spoiled
        // chart and the later ones are not tried.
        std::string e = applyShopChart(shop, s);
        if (e.empty()) e = applyCastleChart(castle, k);
        if (e.empty()) e = applyToyCharts(dyn, stat, t);
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
        // The failing chart left its record as it was (those before it were good and may be filled).
        if (e.starts_with("shop")) {
            EXPECT_EQ(s.HandMoneyVa, 5);
        }
        if (e.starts_with("castle")) {
            EXPECT_EQ(k.HcLi1, 6);
        }
        // This needs no condition. The toy charts come last, so in each case they were either not
        // reached or refused themselves.
        EXPECT_EQ(t[0].liv1, 7);
    }
}

} // namespace
