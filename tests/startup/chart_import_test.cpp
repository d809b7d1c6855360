// Which charts a start imports, and the import of downloaded charts into the save files.
#include "startup/chart_import.h"

#include "records/saver.h"
#include "records/toys.h"
#include "services/backend/reply.h"

#include <gtest/gtest.h>

#include <functional>

using namespace startup;
using backend::cellN;
using backend::cellS;
using Json = nlohmann::json;

namespace {

// These are the chart ids of the last successful import, as the save keeps them. The cases below
// change one server id at a time, such as shop-1 to shop-2, so a difference from this record is
// the only sign of a new chart.
Vaultmere::ChartSd applied() {
    Vaultmere::ChartSd c;
    c.ShopInfo = "shop-1";
    c.ToyCastle = "castle-1";
    c.ToyCharacterDynamic = "dyn-1";
    c.ToyCharacterStatic = "stat-1";
    return c;
}

// A chart is planned when its server id differs from the applied one or when its record is
// unusable, even if the ids agree. The two toy charts share one flag, so a change in either id
// plans both together.
TEST(ChartPlan, ImportsChangedChartsAndChartsWhoseRecordsAreUnusable) {
    const ServerChartIds same{"shop-1", "castle-1", "dyn-1", "stat-1"};
    // The three flags stand for shop, castle and toys, in the same order as the flags of
    // ChartPlan, so {true, false, true} means that only the castle record is lost.
    const RecordHealth healthy{true, true, true};
    struct Case {
        const char* what;
        ServerChartIds server;
        RecordHealth health;
        ChartPlan plan;
    } cases[] = {
        {"nothing changed", same, healthy, {false, false, false}},
        {"new shop id", {"shop-2", "castle-1", "dyn-1", "stat-1"}, healthy, {true, false, false}},
        {"only the static toy chart changed",
         {"shop-1", "castle-1", "dyn-1", "stat-2"},
         healthy,
         {false, false, true}},
        {"only the dynamic toy chart changed",
         {"shop-1", "castle-1", "dyn-2", "stat-1"},
         healthy,
         {false, false, true}},
        {"castle record lost", same, {true, false, true}, {false, true, false}},
        {"a toy record lost", same, {true, true, false}, {false, false, true}},
        {"first start", same, {false, false, false}, {true, true, true}},
    };
    for (const Case& c : cases) {
        ChartPlan p = planImports(applied(), c.server, c.health);
        EXPECT_EQ(p.shop, c.plan.shop) << c.what;
        EXPECT_EQ(p.castle, c.plan.castle) << c.what;
        EXPECT_EQ(p.toys, c.plan.toys) << c.what;
    }
}

class Import : public ::testing::Test {
  protected:
    Vaultmere::Saver saver{Vaultmere::SaverFolders{}, [this](const std::string& m) { logged += m; }};
    std::string logged;

    // Builds 38 toys times 12 levels, 456 rows, grouped by toy in stat index order with levels
    // rising. Lives depend on the toy alone, so a record read back shows whose rows it got: index
    // 3 has 103 at each level.
    static Json dynamicRows() {
        Json rows = Json::array();
        for (int k = 0; k < 38; ++k)
            for (int n = 1; n <= 12; ++n)
                rows.push_back({{"toy", cellS(Vaultmere::toyByStatIndex(k)->statName)},
                                {"level", cellN(n)},
                                {"lives", cellN(100 + k)},
                                {"damage", cellN(10 + n)},
                                {"count", cellN(n)},
                                {"needTime", cellN(5 * n)}});
        return rows;
    }
    // One row per toy, with row k belonging to stat index k. The qt cycles through 2 to 6, for
    // example 7 % 5 + 2 = 4 for index 7, and is the number the deck's CO fields are refreshed
    // from.
    static Json staticRows() {
        Json rows = Json::array();
        for (int k = 0; k < 38; ++k)
            rows.push_back({{"toy", cellS(Vaultmere::toyByStatIndex(k)->statName)},
                            {"grade", cellS("knight")},
                            {"qt", cellN(k % 5 + 2)},
                            {"moveenergy", cellN(6)},
                            {"attackDistance", cellN(1)},
                            {"moveDistance", cellN(2)}});
        return rows;
    }
};

// The deck is saved first because the import works on the save files, and the results are loaded
// back from there. The four slots cover a variant spelling, a toy without chart rows, an unknown
// name and a plain match.
TEST_F(Import, ToyChartsFillTheRecordsRefreshDeckUnitsByToyIdAndRecordBothIds) {
    Vaultmere::GameSd game;
    game.firstSlot = "Mattew"; // the lobby's spelling of Matthew
    game.firstCO = 1;
    game.secondSlot = "Zeki"; // no chart rows
    game.secondCO = 9;
    game.thirdSlot = "Nobody";
    game.thirdCO = 4;
    game.fourthSlot = "Adam";
    game.fourthCO = 1;
    ASSERT_TRUE(saver.Save(game, "gameData"));
    // An import returns an error text, and an empty one means success.
    ASSERT_EQ(importToys(saver, dynamicRows(), staticRows(), "dyn-9", "stat-9"), "");
    auto after = saver.Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(after.firstCO, Vaultmere::findToy("Matthew")->statIndex % 5 + 2);
    // Slots that match no chart row keep the number they had: 9 for Zeki and 4 for the unknown
    // name.
    EXPECT_EQ(after.secondCO, 9);
    EXPECT_EQ(after.thirdCO, 4);
    // Adam has stat index 0, so the qt is 0 % 5 + 2 = 2 and replaces the saved 1.
    EXPECT_EQ(after.fourthCO, 2);
    EXPECT_EQ(Vaultmere::loadToyStats(saver, "Mattew").liv1, 100 + Vaultmere::findToy("Matthew")->statIndex);
    auto chart = saver.Load<Vaultmere::ChartSd>("ChartData");
    // Both ids must be stored with the records. If one stayed old, the next plan would import the
    // toy charts again.
    EXPECT_EQ(chart.ToyCharacterDynamic, "dyn-9");
    EXPECT_EQ(chart.ToyCharacterStatic, "stat-9");
    EXPECT_TRUE(checkRecords(saver).toys);
}

TEST_F(Import, AFaultyChartLeavesEveryFileAsItWas) {
    // A good import comes first so that there are filled files to compare with; the faulty one
    // must leave their text identical.
    ASSERT_EQ(importToys(saver, dynamicRows(), staticRows(), "dyn-1", "stat-1"), "");
    const auto adam = saver.fileText("adamData"), chart = saver.fileText("ChartData"),
               game = saver.fileText("gameData");
    Json bad = staticRows();
    // The fault sits in the last row, behind 37 good ones. An import that wrote while reading
    // would have changed adamData before reaching it.
    bad[37]["qt"] = cellS("many");
    EXPECT_NE(importToys(saver, dynamicRows(), bad, "dyn-2", "stat-2"), "");
    EXPECT_EQ(saver.fileText("adamData"), adam);
    EXPECT_EQ(saver.fileText("ChartData"), chart);
    EXPECT_EQ(saver.fileText("gameData"), game);

    const auto shop = saver.fileText("ShopData"); // none yet: a faulty chart must not make one
    EXPECT_FALSE(shop);
    EXPECT_NE(importShop(saver, Json::array({{{"productValue", cellN(1)}}}), "shop-2"), "");
    EXPECT_EQ(saver.fileText("ShopData"), shop);
    // An object in place of an array of rows is refused too. The ChartData check after it covers
    // all three failed imports: neither shop-2 nor castle-2 nor the new toy ids may be recorded,
    // or the charts would count as applied.
    EXPECT_NE(importCastle(saver, Json::object(), "castle-2"), "");
    EXPECT_EQ(saver.fileText("ChartData"), chart);
}

TEST_F(Import, RecordHealthSeesMissingDamagedAndNeverFilledRecords) {
    EXPECT_FALSE(checkRecords(saver).castle); // missing
    // A default castle record is a readable file that holds no chart values, so being present is
    // not enough to be healthy. Setting HcLi1 alone is what turns the answer to true.
    Vaultmere::CastleSd castle;
    ASSERT_TRUE(saver.Save(castle, "CastleData"));
    EXPECT_FALSE(checkRecords(saver).castle); // never filled
    castle.HcLi1 = 900;
    ASSERT_TRUE(saver.Save(castle, "CastleData"));
    EXPECT_TRUE(checkRecords(saver).castle);
}

} // namespace

// The grade word of each deck toy is read from its own row of the static chart, whatever the spelling
// of its name; a chart that cannot grade every toy grades none.
TEST(ChartGrades, EachToyTakesTheGradeOfItsOwnRow) {
    const std::array<std::string, 8> deck = {"Adam",    "Eve",    "Vudoz",   "Davod",
                                             "Esteban", "Justin", "Farrell", "Mattew"};
    // Builds a good chart, then lets the caller damage it before it is returned. Grades cycle by
    // stat index, so neighbouring rows differ and a shifted read shows: index 9 gives 9 % 7 = 2,
    // bishop.
    auto chart = [](auto&& spoil) {
        const char* grades[] = {"pawn", "rook", "bishop", "knight", "queen", "king", "joker"};
        Json rows = Json::array();
        for (int k = 0; k < 38; ++k)
            rows.push_back(
                {{"toy", cellS(Vaultmere::toyByStatIndex(k)->statName)}, {"grade", cellS(grades[k % 7])}});
        spoil(rows);
        return rows;
    };
    std::array<std::string, 8> tags;
    ASSERT_EQ(chartGrades(chart([](Json&) {}), deck, tags), "");
    const char* grades[] = {"pawn", "rook", "bishop", "knight", "queen", "king", "joker"};
    // The expected word comes from the toy's stat index, not from its place in the deck, and
    // findToy resolves Mattew to the same toy as Matthew.
    for (std::size_t i = 0; i < deck.size(); ++i)
        EXPECT_EQ(tags[i], grades[Vaultmere::findToy(deck[i])->statIndex % 7]) << deck[i];

    // Farrell is seventh in the deck, so six toys before it could already have been graded when
    // the spoiled row is met.
    const int farrell = Vaultmere::findToy("Farrell")->statIndex;
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::array<std::string, 8> deck;
    } cases[] = {
        {"a grade that is no grade word", [farrell](Json& r) { r[farrell]["grade"] = cellS("wizard"); },
         deck},
        {"a row without a grade", [farrell](Json& r) { r[farrell].erase("grade"); }, deck},
        {"rows out of order", [](Json& r) { std::swap(r[0], r[1]); }, deck},
        {"too few rows",
         [](Json& r) {
             // Drops rows from the end until indices 0 to 14 remain. Those still stand in their
             // right places, so only the count is wrong.
             while (r.size() > 15)
                 r.erase(r.size() - 1);
         },
         deck},
        {"a toy with no chart row",
         [](Json&) {},
         {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Zeki"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The markers show whether the output was touched. Adam is first in the deck and would be
        // the first tag overwritten by code that wrote before checking all eight.
        std::array<std::string, 8> kept = {"x", "x", "x", "x", "x", "x", "x", "x"};
        EXPECT_NE(chartGrades(chart(c.spoil), c.deck, kept), "");
        EXPECT_EQ(kept[0], "x") << "some tags were written";
    }
}
