// The copy of the player's five server rows into fresh records: every column mapped, checked whole.
#include "startup/row_copy.h"

#include "services/backend/reply.h"
#include "services/backend/tables.h"

#include <gtest/gtest.h>

using namespace startup;
using backend::cellN;
using backend::cellS;
using Json = nlohmann::json;

namespace {

// Builds one good set of server rows, and the tests hand it to copyServerRows, whole or with one
// cell spoiled, then read the returned record. Cell values are derived from a column's position,
// letter or name, so a column that lands in the wrong field tends to show up as a wrong number.
// The first test reads fields back one by one, the second varies the player's race, and the third
// damages a fresh set for each case and looks at ok and error.
Json rows() {
    // The JSON library turns a braced list of pairs that start with a string into an object, so
    // this is a row keyed by column name.
    Json info = {{"level", cellN(3)},   {"exp", cellN(40)},       {"timeChip", cellN(120)},
                 {"money", cellN(900)}, {"thumbUp", cellN(2750)}, {"nickname", cellS("Mina")}};
    Json ticket = {{"bronz", cellN(2)},      {"silver", cellN(1)},      {"gold", cellN(4)},
                   {"checkBronz", cellN(0)}, {"checkSilver", cellN(0)}, {"checkGold", cellN(0)}};
    Json toy = Json::object();
    int i = 0;
    for (std::string_view t : backend::kToyColumnsOrder) {
        // The level runs 1 to 12 and repeats, while the Co value keeps growing by 3 and so differs
        // for each toy. Column 19, counted from 0, gets level 19 % 12 + 1 = 8 and Co 57.
        toy[std::string(t) + "Lv"] = cellN(i % 12 + 1);
        toy[std::string(t) + "Co"] = cellN(i * 3);
        ++i;
    }
    for (std::string_view t : backend::kTimedToys) {
        // The day comes from the length of the toy's name and stays one digit from 1 to 9, which
        // keeps the date well formed. "Murphy" has 6 letters, so its day is 07.
        toy["send" + std::string(t) + "Time"] =
            cellS("2026-07-0" + std::to_string(t.size() % 9 + 1) + " 10:00:00");
        toy["send" + std::string(t) + "Evl"] = cellN(t == "Rex" ? 1 : 0);
    }
    Json castle = {{"Human", cellN(4)}, {"Elf", cellN(1)}, {"Goblin", cellN(0)}, {"Undead", cellN(2)}};
    // The letter sets the tens and the slot the units: hcastle1 is 7 * 10 + 1 = 71 and ucastle9 is
    // 20 * 10 + 9 = 209.
    for (char r : {'h', 'e', 'g', 'u'})
        for (int n = 1; n <= 9; ++n)
            castle[std::string(1, r) + "castle" + std::to_string(n)] = cellN((r - 'a') * 10 + n);
    Json ids = Json::object();
    for (const char* c : {"ShopInfo", "ToyCastle", "ToyCharacterDynamic", "ToyCharacterStatic", "BronzTicket",
                          "SilverTicket", "GoldTicket", "characterShopFirst", "characterShopSecond",
                          "characterShopThird", "puzzleShopFirst", "puzzleShopSecond", "puzzleShopThird"})
        ids[c] = cellS(std::string(c) + "-v2");
    // The order matters: the bad-column cases below pick a row by its index here, 0 for info up to
    // 4 for the chart ids.
    return Json::array({info, ticket, toy, castle, ids});
}

TEST(RowCopy, EveryColumnReachesItsField) {
    Vaultmere::GameSd game;
    game.ground = "ELF";
    game.firstSlot = "Adam";
    // Starts above zero so that the 0 expected after the copy proves a reset.
    game.userNewTimeChip = 35;
    Vaultmere::ChartSd chart;
    chart.ShopInfo = "shop-v1";
    RowCopy c = copyServerRows(rows(), game, chart);
    ASSERT_TRUE(c.ok) << c.error;
    const Vaultmere::GameSd& g = c.game;
    EXPECT_EQ(g.userLv, 3);
    EXPECT_EQ(g.userExp, 40);
    EXPECT_EQ(g.userT, 120);
    EXPECT_EQ(g.userPig, 900);
    EXPECT_EQ(g.TTAN, 2750);
    EXPECT_EQ(g.userName, "Mina");
    EXPECT_EQ(g.userNewTimeChip, 0); // already part of the server's time chips
    EXPECT_EQ(g.BTN, 2);
    EXPECT_EQ(g.STN, 1);
    EXPECT_EQ(g.GTN, 4);
    EXPECT_EQ(g.AdamLevel, 1);
    EXPECT_EQ(g.MattewLevel, 19 % 12 + 1); // "MattewLv", 20th column
    EXPECT_EQ(g.ZekiCo, 38 * 3);
    EXPECT_EQ(g.RexEvl, 1);
    EXPECT_EQ(g.MurphyTime, "2026-07-07 10:00:00");
    EXPECT_EQ(g.HumanLv, 4);
    EXPECT_EQ(g.UndeadLv, 2);
    EXPECT_EQ(g.hCastle1, ('h' - 'a') * 10 + 1);
    EXPECT_EQ(g.uCastle9, ('u' - 'a') * 10 + 9);
    EXPECT_EQ(g.ground, "ELF"); // a valid race stays
    EXPECT_EQ(g.firstSlot, "Adam");
    EXPECT_EQ(c.chart.GoldTicket, "GoldTicket-v2");
    EXPECT_EQ(c.chart.puzzleShopThird, "puzzleShopThird-v2");
    EXPECT_EQ(c.chart.ShopInfo, "shop-v1"); // applied ids change only with an import
    EXPECT_EQ(c.serverCharts.shop, "ShopInfo-v2");
    EXPECT_EQ(c.serverCharts.toyStatic, "ToyCharacterStatic-v2");
}

TEST(RowCopy, ARaceOutsideTheFourWordsBecomesHumanWithTheServersLevel) {
    // The match must be exact: "human" differs only in case, and "ELFLOCK" merely begins with a
    // valid word.
    for (const char* race : {"", "ELFLOCK", "human", "ORC"}) {
        Vaultmere::GameSd game;
        game.ground = race;
        RowCopy c = copyServerRows(rows(), game, {});
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.game.ground, "HUMAN") << race;
        // The castle level is text in the record; "4" is the Human cell of the castle row.
        EXPECT_EQ(c.game.castle, "4") << race;
    }
}

TEST(RowCopy, ABadOrMissingColumnCopiesNothing) {
    struct Case {
        int row;
        const char* column;
        Json cell; // null: the column is missing
        const char* says;
    } cases[] = {
        {0, "money", cellS("lots"), "userInfo.money \"lots\" is not a whole number"},
        {0, "nickname", nullptr, "userInfo has no column nickname"},
        {1, "gold", cellN(0), ""}, // control: a good value
        {1, "gold", cellS("99999999999"), "userTicket.gold"},
        {2, "MattewLv", nullptr, "toy has no column MattewLv"},
        {2, "sendBiancaEvl", cellS("1.5"), "toy.sendBiancaEvl"},
        {3, "ucastle9", nullptr, "toyCastle has no column ucastle9"},
        {4, "puzzleShopThird", nullptr, "chartNum has no column puzzleShopThird"},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so damage never carries over to the next one.
        Json r = rows();
        if (c.cell.is_null())
            r[c.row].erase(c.column);
        else
            r[c.row][c.column] = c.cell;
        Vaultmere::GameSd game;
        game.userT = 7;
        RowCopy out = copyServerRows(r, game, {});
        // An empty text marks the control case, which must succeed.
        if (!*c.says) {
            EXPECT_TRUE(out.ok) << out.error;
            continue;
        }
        EXPECT_FALSE(out.ok) << c.column;
        EXPECT_NE(out.error.find(c.says), std::string::npos) << out.error;
    }
    // One row in place of five has to be refused with a message, not read past its end.
    RowCopy few = copyServerRows(Json::array({rows()[0]}), {}, {});
    EXPECT_FALSE(few.ok);
    EXPECT_NE(few.error.find("expected 5"), std::string::npos);
}

} // namespace
