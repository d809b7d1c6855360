// The lobby's economy screens reached in play, as the game builds itself (app::startGame, the lobby's
// boot) on an account the operator seeded on the test back end: a ticket opened through the claw
// machine, a castle upgraded and a race unlocked, each by taps, with the server holding the result.
#include "lobby_road_fixture.h"

#include "economy/castle_panel.h"
#include "economy/reward_screens.h"
#include "records/field.h"

using namespace roadtest;

namespace {

constexpr const char* kPanels = "LobbyCanvas/Scaler/Main/";

class LobbyEconomyRoad : public LobbyPanelsInBothLanguages {
  protected:
    std::int64_t server(const char* table, const std::string& row, const std::string& column) {
        backend::Reply r = backend::client(*world).transactionRead({{table, row, ""}});
        EXPECT_TRUE(r.ok());
        return backend::columnInt(r.json["Responses"][0], column).value_or(-1);
    }
    // Taps at what is drawn at `path`, then lets a few frames run.
    void press(const std::string& path, float seconds = 0.1f) {
        tap(path);
        until([] { return false; }, seconds);
    }
};

TEST_P(LobbyEconomyRoad, AGoldTicketOpensThroughTheClawMachineAndTheServerHoldsTheGrant) {
    language = GetParam();
    std::string ticketRow;
    ASSERT_NO_FATAL_FAILURE(toTheLobby([&](Vaultmere::GameSd& g) {
        g.language = language;
        g.GTN = 1;
        ticketRow = g.userTicketIndate;
        ASSERT_TRUE(store
                        ->operatorWrite(backend::transactionArgs(
                            {backend::update("userTicket", g.userTicketIndate).set("gold", std::int64_t{1})}))
                        .ok());
    }));
    press("LobbyCanvas/Scaler/NavBar/BattleBtn");
    const std::string slot = std::string(kPanels) + "Sub3/Scaler/goldenInfo";
    ASSERT_TRUE(shown(slot + "/Header")) << "the gold slot is not ready";
    press(slot);
    ASSERT_TRUE(shown("LobbyCanvas/GoldenTicket")) << "no opening window";
    press("LobbyCanvas/GoldenTicket/Box/Open");
    EXPECT_EQ(server("userTicket", ticketRow, "gold"), 0) << "the server still holds the ticket";
    // The claw machine covers the lobby; each tap takes an item, the last one hands the lobby back.
    ASSERT_TRUE(until([&] { return shown("BackGroundCanvas/other/RewardMachine"); }, 5)) << "no machine";
    auto* machine = at("BackGroundCanvas/other/RewardMachine")->getComponent<tt::RewardMachine>();
    ASSERT_FALSE(machine->rewardList.empty());
    const std::vector<Vaultmere::RandomList> rows = machine->rewardList;
    ASSERT_TRUE(until([&] { return machine->EnableReact; }, 5));
    checkShot("claw machine in play", "lobby-claw-machine");
    ASSERT_TRUE(until(
        [&] {
            if (machine->EnableReact && shown("BackGroundCanvas/other/RewardMachine/TapArea"))
                screen->click(*at("BackGroundCanvas/other/RewardMachine/TapArea"));
            return shown("LobbyCanvas");
        },
        30))
        << "the machine never handed the lobby back";
    // What was drawn is the server's and the record's alike; the slot rests.
    const Vaultmere::GameSd g = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    for (const auto& r : rows) {
        if (r.grade == "castle") continue;
        EXPECT_EQ(server("toy", g.toyIndate, r.name + "Co"), Vaultmere::getInt(g, r.name + "Co").value)
            << r.name;
    }
    EXPECT_EQ(g.GTN, 0);
    ASSERT_TRUE(until([&] { return shown(slot + "/Close"); }, 2)) << "the opened slot does not rest";
    noErrors();
}

TEST_P(LobbyEconomyRoad, ACastleUpgradesAndARaceUnlocksByTapsAndTheServerHoldsBoth) {
    language = GetParam();
    std::string castleRow;
    ASSERT_NO_FATAL_FAILURE(toTheLobby(
        [&](Vaultmere::GameSd& g) {
            g.language = language;
            castleRow = g.toyCastleIndate;
            // Pieces enough for the Human castle's next level and for opening the Elf race.
            backend::RowUpdate pieces = backend::update("toyCastle", g.toyCastleIndate);
            for (int i = 1; i <= 9; ++i) {
                pieces.set("hcastle" + std::to_string(i), std::int64_t{9});
                pieces.set("ecastle" + std::to_string(i), std::int64_t{1});
                Vaultmere::setInt(g, "hCastle" + std::to_string(i), 9);
                Vaultmere::setInt(g, "eCastle" + std::to_string(i), 1);
            }
            ASSERT_TRUE(store->operatorWrite(backend::transactionArgs({pieces})).ok());
        },
        90000));
    const std::int64_t human = server("toyCastle", castleRow, "Human");
    press("LobbyCanvas/Scaler/NavBar/CastleBtn");
    const std::string panel = std::string(kPanels) + "Sub2/Scaler/";
    ASSERT_TRUE(shown(panel + "Puzzle"));
    press(panel + "Info");
    ASSERT_TRUE(shown("LobbyCanvas/HumanCastleInfo(Clone)")) << "no castle info";
    press("LobbyCanvas/HumanCastleInfo(Clone)/Shade/window/UpButton", 0.5f);
    EXPECT_EQ(server("toyCastle", castleRow, "Human"), human + 1);
    ASSERT_TRUE(
        until([&] { return world->find("CastleUp") && world->find("CastleUp")->activeInHierarchy(); }, 3))
        << "no celebration";
    checkShot("castle upgraded in play", "lobby-castle-up");
    // A tap anywhere closes the celebration once it has counted up.
    ASSERT_TRUE(until(
        [&] {
            if (eng::Object* up = world->find("CastleUp"); up && up->activeInHierarchy()) screen->click(*up);
            return shown(panel + "Puzzle") &&
                   !(world->find("CastleUp") && world->find("CastleUp")->activeInHierarchy());
        },
        30))
        << "the celebration never gave the panel back";

    // The right arrow rolls to the locked Elf castle (once the cover over the lobby has lifted); its lock
    // asks, and the unlock opens the race.
    ASSERT_TRUE(until([&] { return !shown("LobbyCanvas/BackChange"); }, 5)) << "the cover stays";
    press(panel + "Right", 1);
    ASSERT_TRUE(shown(panel + "Lock")) << "no locked Elf race; the panel shows " << text(panel + "Level");
    press(panel + "Lock");
    ASSERT_TRUE(shown("LobbyCanvas/CastleUnlockAsk")) << "no unlock question";
    checkShot("race unlock in play", "lobby-race-unlock");
    press("LobbyCanvas/CastleUnlockAsk/Shade/window/button", 0.5f);
    EXPECT_EQ(server("toyCastle", castleRow, "Elf"), 1);
    EXPECT_EQ(server("toyCastle", castleRow, "ecastle1"), 0) << "the unlock spends one of each piece";
    EXPECT_EQ(lobby().record().ElfLv, 1);
    noErrors();
}

INSTANTIATE_TEST_SUITE_P(Languages, LobbyEconomyRoad, ::testing::Values("English", "Korean"));

} // namespace
