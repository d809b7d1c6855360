// The Zero game stage's rules on their own: the tutorial's match record made from the player's lobby
// values, which turn result meets which mission, and the mission banners' wording.
#include <gtest/gtest.h>

#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "match/lobby_deck.h"
#include "match/match_rules.h"
#include "records/captions.h"
#include "tutorial/tutorial_hub.h"
#include "tutorial/tutorial_zero.h"

namespace {

using namespace tt::tutorial;

tt::LobbyDeck playerDeck() {
    tt::LobbyDeck d = tt::starterLobbyDeck("Mina");
    d.slots = {"Adam", "Eve", "Vudoz", "Davod", "Esteban", "Justin", "Farrell", "Baba"};
    d.CO = {5, 4, 3, 2, 2, 1, 1, 1};
    d.LV = {7, 3, 12, 1, 4, 9, 2, 6};
    d.tags = {"pawn", "pawn", "pawn", "pawn", "rook", "knight", "rook", "rook"};
    d.sendGround = "ELF";
    d.sendCastle = "4";
    d.senduserLv = 8;
    d.sendTTAN = 3120;
    // Row ids of a real account: the tutorial's record must not carry them.
    d.userInfoIndate = "info-1";
    d.userTicketIndate = "ticket-1";
    d.userWindowIndate = "window-1";
    return d;
}

TEST(TutorialZeroRecord, TheOpponentPlaysThePlayersDeckReorderedAndEveryUnitIsLevelOne) {
    const tt::LobbyDeck me = playerDeck();
    tt::ToyMagazine rec;
    // A record that held an earlier match's decks is filled afresh, not appended to.
    rec.redSlot.assign(3, {"Old", 9, 9, 9});
    rec.blueSlot.assign(5, {"Old", 9, 9, 9});
    fillTutorialRecord(rec, me, 2, "Drill Instructor");
    ASSERT_EQ(rec.redSlot.size(), 8u);
    ASSERT_EQ(rec.blueSlot.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.redSlot[i].name, me.slots[i]);
        EXPECT_EQ(rec.redSlot[i].count, me.CO[i]);
        EXPECT_EQ(rec.redSlot[i].level, 1);
        EXPECT_EQ(rec.redSlot[i].sumCount, 0);
        EXPECT_EQ(rec.blueSlot[i].level, 1);
        EXPECT_EQ(rec.blueSlot[i].sumCount, 0);
    }
    // Blue's slots 1..8 hold the player's slots 3, 4, 2, 1, 6, 8, 5, 7.
    const std::vector<std::string> blue = {"Vudoz",  "Davod", "Eve",     "Adam",
                                           "Justin", "Baba",  "Esteban", "Farrell"};
    const std::vector<int> blueCounts = {3, 2, 4, 5, 1, 1, 2, 1};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rec.blueSlot[i].name, blue[i]) << i;
        EXPECT_EQ(rec.blueSlot[i].count, blueCounts[i]) << i;
    }
    EXPECT_EQ(rec.tags(), std::vector<std::string>(me.tags.begin(), me.tags.end()));
    EXPECT_EQ(rec.nickMn, "Mina");
    EXPECT_EQ(rec.levMn, "8");
    EXPECT_EQ(rec.ttabMn, "3120");
    EXPECT_EQ(rec.nickEn, "Drill Instructor");
    EXPECT_EQ(rec.ttabEn, "200");
    EXPECT_EQ(rec.Fground, "ELF");
    EXPECT_EQ(rec.Sground, "ELF");
    EXPECT_EQ(rec.FcastleLv, 4);
    EXPECT_EQ(rec.ScastleLv, 4);
    EXPECT_EQ(rec.wPlayer, tt::kRedSide);
    EXPECT_TRUE(rec.blueTeamAI);
    EXPECT_TRUE(rec.Tutorial);
    // No row to write to: the tutorial's match can reach no back-end table.
    EXPECT_TRUE(rec.userInfoIndate.empty());
    EXPECT_TRUE(rec.userTicketIndate.empty());
    EXPECT_TRUE(rec.userWindowIndate.empty());
}

TEST(TutorialZeroRecord, ACastleLevelThatIsNoNumberFallsBackForBothCastles) {
    struct Case {
        std::string_view text;
        int want;
    };
    for (const Case& c : {Case{"6", 6}, Case{"", 2}, Case{"six", 2}, Case{"-1", 2}, Case{"3.5", 2}}) {
        tt::LobbyDeck me = playerDeck();
        me.sendCastle = std::string(c.text);
        tt::ToyMagazine rec;
        fillTutorialRecord(rec, me, 2, "x");
        EXPECT_EQ(rec.FcastleLv, c.want) << "'" << c.text << "'";
        EXPECT_EQ(rec.ScastleLv, c.want) << "'" << c.text << "'";
    }
}

TEST(TutorialZeroMissions, OnlyTheAskedSumMeetsAMissionAndTheLuckyPickTakesAnyResult) {
    struct Case {
        std::string_view status;
        int sum;
        std::string_view next; // empty: the Zero game plays another turn
    };
    const Case cases[] = {
        {"zeroOne", 3, "missionOneMet"},
        {"zeroOne", 2, {}},
        {"zeroOne", 4, {}},
        {"zeroOne", 0, {}},
        {"zeroTwo", 2, "missionTwoMet"},
        {"zeroTwo", 3, {}},
        {"zeroTwo", 1, {}},
        {"zeroZet", 0, "luckyPickMet"},
        {"zeroZet", 2, "luckyPickMet"},
        {"zeroZet", 4, "luckyPickMet"},
        // No mission watched (a hand-off that comes between missions): the game goes on by itself.
        {"", 3, {}},
        {"CardShine", 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missionOutcome(c.status, c.sum), c.next) << c.status << " with " << c.sum;
    // Each mission leads to the step that follows its own in the script.
    for (std::string_view mission : {"zeroOne", "zeroTwo", "zeroZet"}) {
        const Step* s = findStep(mission);
        ASSERT_NE(s, nullptr) << mission;
        EXPECT_EQ(s->wait, Wait::Status);
        EXPECT_EQ(s->next, missionOutcome(mission, mission == "zeroOne" ? 3 : 2));
    }
}

TEST(TutorialZeroMissions, EveryMissionBannerHasBothLanguagesAndKeepsItsWords) {
    for (std::string_view mission : {"zeroOne", "zeroTwo", "zeroZet"}) {
        const std::string_view key = missionBannerKey(mission);
        ASSERT_FALSE(key.empty()) << mission;
        for (auto lang : {Vaultmere::Language::English, Vaultmere::Language::Korean})
            EXPECT_EQ(Vaultmere::caption(key, lang).rfind("Mission - ", 0), 0u) << key;
    }
    EXPECT_EQ(Vaultmere::caption(missionBannerKey("zeroOne"), Vaultmere::Language::English),
              "Mission - Set the sum of your thumb to 3\nto get the toy of slot 3");
    EXPECT_EQ(Vaultmere::caption(missionBannerKey("zeroZet"), Vaultmere::Language::Korean),
              "Mission - 셔플된 카드에서 두장을 선택하세요.");
    EXPECT_TRUE(missionBannerKey("CardShine").empty());
    EXPECT_FALSE(Vaultmere::caption("tutorial.opponent", Vaultmere::Language::Korean).empty());
}

// What the lobby finds when it starts: a tutorial cut off from its stage goes with its match record; a
// tutorial coming back to the lobby, and any real match's record, stay.
TEST(TutorialZeroCleanUp, ALobbyRemovesOnlyATutorialCutOffFromItsStage) {
    struct Case {
        const char* what;
        bool hub;
        std::string_view status;
        bool tutorialRecord;
        bool removed;
    };
    const Case cases[] = {
        {"a box whose hub went with its scene", false, {}, true, true},
        {"a hub that waited for the Zero game", true, "moveToZero", true, true},
        {"a hub that waited for the battle", true, "moveToBattle", true, true},
        {"a hub coming back to end the tutorial", true, "EndToLobby", true, false},
        {"a box without hub beside a real match's record", false, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::World w;
        eng::Object& box = w.createObject(tt::kTutorialObject);
        if (c.hub)
            w.createObject(tt::kTutorialHubName, &box).addComponent<tt::TutorialHub>().status = c.status;
        tt::ToyMagazine& rec = tt::createToyMagazine(w);
        rec.Tutorial = c.tutorialRecord;
        tt::clearStrandedTutorial(w);
        // Gone at once for the lobby's own look-ups, whatever the end of the frame does.
        EXPECT_EQ(w.find(tt::kTutorialObject) == nullptr, c.removed);
        EXPECT_EQ(tt::findToyMagazine(w) == nullptr, c.removed && c.tutorialRecord);
        if (c.hub) {
            EXPECT_EQ(w.findComponent<tt::TutorialHub>(true)->destroying(), c.removed);
        }
    }
}

} // namespace
