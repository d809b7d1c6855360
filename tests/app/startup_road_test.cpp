// The start of the game through app::startGame, as a player meets it: "Loading", the account pages,
// the charts downloaded and imported, the next scene at exactly 100 %; later starts skip unchanged
// charts, restore a lost record and never half write the player record.
#include "battle/toy_magazine.h"
#include "road_fixture.h"

#include "records/toys.h"
#include "services/backend/reply.h"

using namespace roadtest;

namespace {

void expectRecordsEqualTheCharts(Road& t) {
    auto& saver = Vaultmere::Saver::of(*t.world);
    const backend::Json dyn = t.chartRows("toy-dynamic-v1"), stat = t.chartRows("toy-static-v1");
    ASSERT_EQ(dyn.size(), 456u);
    for (int k = 0; k < 38; ++k) {
        const Vaultmere::ToyInfo* toy = Vaultmere::toyByStatIndex(k);
        SCOPED_TRACE(toy->statName);
        Vaultmere::LoadStatus st{};
        Vaultmere::ToyStatSd r = Vaultmere::loadToyStats(saver, toy->name, &st);
        ASSERT_EQ(st, Vaultmere::LoadStatus::Loaded);
        EXPECT_EQ(r.vs, backend::columnText(stat[k], "grade"));
        EXPECT_EQ(r.qt, *backend::columnInt(stat[k], "qt"));
        EXPECT_EQ(r.mve, *backend::columnInt(stat[k], "moveenergy"));
        EXPECT_EQ(r.attd, *backend::columnInt(stat[k], "attackDistance"));
        EXPECT_EQ(r.mvd, *backend::columnInt(stat[k], "moveDistance"));
        EXPECT_EQ(r.tl, toy->tl);
        for (int n = 1; n <= 12; ++n) {
            const backend::Json& row = dyn[12 * k + n - 1];
            for (auto [column, prefix] :
                 {std::pair{"lives", "liv"}, {"damage", "dam"}, {"count", "count"}, {"needTime", "needTime"}})
                EXPECT_EQ(Vaultmere::getInt(r, Vaultmere::levelField(prefix, n)).valueOr(-1),
                          *backend::columnInt(row, column))
                    << prefix << n;
        }
    }
    const backend::Json castle = t.chartRows("castle-v1");
    auto c = saver.Load<Vaultmere::CastleSd>("CastleData");
    struct Block {
        char race;
        int levelOne;
        int levelZero; // -1: none
    };
    for (Block b : {Block{'E', 1, 0}, Block{'G', 12, 11}, Block{'H', 22, -1}, Block{'U', 33, 32}}) {
        if (b.levelZero >= 0) {
            EXPECT_EQ(Vaultmere::getInt(c, Vaultmere::castleField(b.race, "neTi", 0)).valueOr(-1),
                      *backend::columnInt(castle[b.levelZero], "needTime"));
        }
        for (int n = 1; n <= 10; ++n) {
            const backend::Json& row = castle[b.levelOne + n - 1];
            for (auto [column, stat] : {std::pair{"arrowAttack", "cAa"},
                                        {"arrowEnergy", "cAe"},
                                        {"Live", "cLi"},
                                        {"needTime", "neTi"}})
                EXPECT_EQ(Vaultmere::getInt(c, Vaultmere::castleField(b.race, stat, n)).valueOr(-1),
                          *backend::columnInt(row, column))
                    << b.race << stat << n;
        }
    }
    const backend::Json shop = t.chartRows("shop-v1");
    auto s = saver.Load<Vaultmere::ShopSd>("ShopData");
    const char* products[] = {"MoneyMountine", "MoneySafe",    "MoneyCase",    "PiggyBank",
                              "BunchMoney",    "HandMoney",    "TimeAtm",      "TimeBag",
                              "TimeChip",      "SilverTicket", "GoldenTicket", "BronzeTicket"};
    for (int r = 0; r < 12; ++r) {
        EXPECT_EQ(Vaultmere::getInt(s, std::string(products[r]) + "Va").valueOr(-1),
                  *backend::columnInt(shop[r], "productValue"));
        EXPECT_EQ(Vaultmere::getInt(s, std::string(products[r]) + "Pu").valueOr(-1),
                  *backend::columnInt(shop[r], "productPurchase"));
    }
}

void firstStartToTheLobby(Road& t) {
    t.start();
    t.world->step(t.dt);
    ASSERT_EQ(t.world->activeScene(), "Loading");
    t.check("Loading");
    ASSERT_NO_FATAL_FAILURE(t.signUpNewPlayer());
    EXPECT_EQ(t.runToNextScene(), 100.f);
    ASSERT_EQ(t.world->activeScene(), "Lobby");
}

TEST_F(Road, ANewPlayerReachesTheLobbyWithTheChartsImported) {
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    check("Lobby");
    expectRecordsEqualTheCharts(*this);

    auto& saver = Vaultmere::Saver::of(*world);
    auto game = saver.Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(game.userName, "Mina");
    for (const std::string* id : {&game.userInfoIndate, &game.userTicketIndate, &game.toyIndate,
                                  &game.toyCastleIndate, &game.userWindowIndate, &game.gamerIndate})
        EXPECT_FALSE(id->empty());
    EXPECT_EQ(game.firstSlot, "Adam");
    EXPECT_EQ(game.ground, "HUMAN");
    EXPECT_EQ(game.AdamCo, 1);
    auto chart = saver.Load<Vaultmere::ChartSd>("ChartData");
    EXPECT_EQ(chart.ShopInfo, "shop-v1");
    EXPECT_EQ(chart.ToyCastle, "castle-v1");
    EXPECT_EQ(chart.ToyCharacterDynamic, "toy-dynamic-v1");
    EXPECT_EQ(chart.ToyCharacterStatic, "toy-static-v1");
    EXPECT_EQ(chart.BronzTicket, "draw-bronz-v1");
    // The four charts, and the static toy chart once before them: the new account's deck takes its
    // grade words from it.
    EXPECT_EQ(faults->calls(backend::op::kChart), 5);

    ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    // The lobby opens on the battle panel. Its fight button opens the matching screen; with no room
    // service running the computer steps in after the wait, the Zero game plays out and the battle
    // starts with the lobby's deck.
    tap("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight");
    ASSERT_TRUE(until([&] { return world->find("MatchingLine") != nullptr; }, 2)) << "no matching screen";
    ASSERT_TRUE(until([&] { return world->activeScene() == "Zero"; }, 40)) << "no computer opponent";
    ASSERT_TRUE(until([&] { return world->activeScene() == "battle"; }, 200)) << "the Zero game never ended";
    eng::Object* mag = world->find("ToyMagazine(Clone)");
    ASSERT_TRUE(mag);
    std::vector<std::string> red;
    for (const auto& p : mag->getComponent<tt::ToyMagazine>()->redSlot)
        red.push_back(p.name);
    EXPECT_EQ(red, (std::vector<std::string>{"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell",
                                             "Baba"}));
}

// The desktop's game-services identity and the back end's tokens are secrets: kept in the device's
// settings, never written to the game's log or the store's.
TEST_F(Road, TheDesktopIdentityAndTheTokensNeverReachALog) {
    desktop = true;
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    auto& settings = world->device().settings();
    const std::string identity = settings.getString("gameServices.identity");
    ASSERT_EQ(identity.size(), 64u); // 256 bits, hex
    EXPECT_EQ(identity.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string secret = settings.getString("gameServices.secret"); // what proves the identity
    ASSERT_EQ(secret.size(), 64u);
    const std::string token = settings.getString("backend.token");
    ASSERT_FALSE(token.empty());
    std::vector<std::string> lines = storeLog;
    for (auto kind : {eng::LogKind::Log, eng::LogKind::Warning, eng::LogKind::Error, eng::LogKind::Exception})
        for (const std::string& m : eng::testkit::logMessages(*world, kind))
            lines.push_back(m);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(identity), std::string::npos) << line;
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    // A second start signs in with the same identity and the kept token: no account page.
    restart();
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_FALSE(shown("Canvas/blackOut"));
    EXPECT_EQ(world->device().settings().getString("gameServices.identity"), identity);
}

TEST_F(Road, HalfSecondFramesReachTheLobbyAtExactlyOneHundred) {
    dt = 0.5f;
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    expectRecordsEqualTheCharts(*this);
}

TEST_F(Road, LaterStartsSkipUnchangedChartsAndRestoreALostOrDamagedCastleRecord) {
    expectedErrors = {"CastleData.json is damaged"}; // the damage this road makes on purpose
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    const std::string castle = fileText("CastleData");
    const int charts = faults->calls(backend::op::kChart);

    restart();
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    EXPECT_EQ(faults->calls(backend::op::kChart), charts) << "unchanged charts were downloaded again";
    EXPECT_FALSE(shown("Canvas/blackOut")); // signed in with the kept token

    struct Case {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"deleted", [&] { fs::remove(data / "CastleData.json"); }},
        {"damaged",
         [&] {
             std::ofstream out(data / "CastleData.json", std::ios::trunc);
             out << "{\"HcLi1\": \"not a number\"";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = faults->calls(backend::op::kChart);
        c.spoil();
        restart();
        EXPECT_EQ(runToNextScene(), 100.f);
        EXPECT_EQ(faults->calls(backend::op::kChart), before + 1) << "only the castle chart is fetched";
        EXPECT_EQ(fileText("CastleData"), castle);
    }
}

// A new device (or a lost data folder) with an existing account: the game-services login finds the
// account, and its nickname and rows come from the server; no account page is shown again.
TEST_F(Road, AnExistingAccountLogsInOnAnEmptyDeviceWithoutNewPages) {
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    const std::string rows = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").toyIndate;
    stop();
    for (const char* f : {"gameData.json", "ChartData.json", "settings.json"})
        fs::remove(data / f);
    restart();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesLogIn"));
    tap("Canvas/blackOut/LogIn/servicesLogIn");
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
    auto game = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    EXPECT_EQ(game.userName, "Mina");
    EXPECT_EQ(game.toyIndate, rows);
    EXPECT_EQ(game.ground, "HUMAN");
}

TEST_F(Road, AFailedRowCopyLeavesThePlayerRecordByteIdentical) {
    expectedErrors = {"the player's rows could not be copied"}; // the spoiled row this road serves
    ASSERT_NO_FATAL_FAILURE(firstStartToTheLobby(*this));
    restart();
    EXPECT_EQ(runToNextScene(), 100.f);
    const std::string game = fileText("gameData");

    spoiler->spoilRead = true;
    restart();
    ASSERT_TRUE(world->runUntil([&] { return !warningShown().empty(); }, 20, dt));
    EXPECT_EQ(warningShown(), "copyFailed(Clone)");
    check("copy warning");
    world->runFor(3, dt);
    EXPECT_EQ(world->activeScene(), "Loading");
    EXPECT_EQ(fileText("gameData"), game);

    // Once the rows read well again, the retry goes on.
    spoiler->spoilRead = false;
    tap("Canvas/warning(Clone)/panel/copyFailed(Clone)/Retry");
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
}

} // namespace
