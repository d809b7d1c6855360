// The guided tutorial's battle stage on the game's road, entered on its own: a new player's lobby under
// the tutorial, the match record as the Zero stage leaves it, and the tutorial sent on to the battle.
// The player follows it with taps at the bubble, the pointer, the marked tiles, the end-turn button and
// a hold on the castle; both missions end, nothing is written to the back end, no result screen comes,
// and the lobby comes back with the tutorial recorded as done and the deck as it was.
#include "records/captions.h"
#include "tutorial_stage.h"

using namespace roadtest;

namespace {

class TutorialBattleRoad : public TutorialStage {
  public:
    void toTheBattle(const char* language) {
        start();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");
        world->runFor(0.5f, dt);
        Vaultmere::setLanguage(*world, Vaultmere::languageFromName(language));
        Vaultmere::refreshCaptions(*world);
        ASSERT_TRUE(hub()) << "no tutorial for a new player";
        deck = deckOf(saved());
        zeroStageRecord();
        ASSERT_TRUE(hub()->startAt("moveToBattle"));
    }
    tt::tutorial::DeckNames deck;
};

TEST_F(TutorialBattleRoad, TheBattleStageIsFollowedByTapsToBothMissionsAndBackToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(toTheBattle("English"));
    ASSERT_NO_FATAL_FAILURE(playTheBattleStage(true));
    // A kill in the stage leaves the deck whole, and the lobby opens no second tutorial.
    EXPECT_EQ(deckOf(saved()), deck);
    EXPECT_EQ(world->findComponents<tt::TutorialHub>(true).size(), 0u);
    check("lobby after the tutorial");
}

TEST_F(TutorialBattleRoad, TheStageReadsInKorean) {
    ASSERT_NO_FATAL_FAILURE(toTheBattle("Korean"));
    ASSERT_TRUE(until([&] { return stage() && stage()->setUp(); }, 15));
    world->runFor(0.5f, dt);
    check("battle set up in Korean", "tutorial-battle-start-ko.png");
    ASSERT_NO_FATAL_FAILURE(followTo("speach44"));
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 10));
    ASSERT_NO_FATAL_FAILURE(followTo("speach46"));
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 10));
    int tx = -1;
    for (int x : {3, 4, 5})
        if (hasMoveSign(x, 9)) tx = x;
    ASSERT_GE(tx, 0);
    ASSERT_NO_FATAL_FAILURE(tapTile(tx, 9));
    ASSERT_TRUE(until([&] { return stepName() == "speach48"; }, 8));
    ASSERT_NO_FATAL_FAILURE(followTo("attackTime"));
    world->runFor(0.5f, dt);
    check("the first mission in Korean", "tutorial-battle-mission-one-ko.png");
}

// The record the end of the tutorial reads is damaged: the flag is not saved over it as a fresh record
// (which would lose the player's deck and holdings), and the lobby still comes back.
TEST_F(TutorialBattleRoad, AnUnreadableRecordIsNotOverwrittenAtTheEnd) {
    // The damaged record is reported, the tutorial's end refuses to save over it, and the lobby after it
    // has no row ids to claim tickets with.
    expectedErrors = {"gameData.json is damaged", "the finished tutorial could not be recorded",
                      "no back-end client or no ticket row"};
    ASSERT_NO_FATAL_FAILURE(toTheBattle("English"));
    ASSERT_TRUE(until([&] { return stage() && stage()->setUp(); }, 15));
    auto& saver = Vaultmere::Saver::of(*world);
    const fs::path file = saver.GetFilePath("gameData", Vaultmere::PathType::PersistentDataPath);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "{ not a record";
    }
    ASSERT_TRUE(hub()->startAt("speach53"));
    ASSERT_NO_FATAL_FAILURE(tapBubble());
    bool refused = false;
    for (const std::string& m : eng::testkit::logMessages(*world, eng::LogKind::Error))
        refused = refused || m.find("the finished tutorial could not be recorded") != std::string::npos;
    EXPECT_TRUE(refused) << "the end of the tutorial saved over a record it could not read";
    ASSERT_TRUE(until([&] { return world->activeScene() == "Lobby" && !hub(); }, 10)) << stepName();
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr);
}

// The phone puts the game aside in the middle of the battle and back: the start-up takes over, and the
// hub, which lives on the battle's canvas, goes with the battle. Its box must not linger, or the
// settings' tutorial button would refuse to start the tutorial again for the rest of the run.
TEST_F(TutorialBattleRoad, AResumeInTheBattleLeavesNoEmptyBoxBehind) {
    ASSERT_NO_FATAL_FAILURE(toTheBattle("English"));
    ASSERT_TRUE(until([&] { return stage() && stage()->setUp(); }, 15));
    ASSERT_NO_FATAL_FAILURE(followTo("speach44"));
    world->notifyPause(true);
    world->notifyPause(false);
    world->step(dt);
    ASSERT_EQ(world->activeScene(), "Loading");
    ASSERT_EQ(runToNextScene(10), 100.f);
    ASSERT_TRUE(until([&] { return world->activeScene() == "Lobby"; }, 5));
    world->runFor(0.5f, dt);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr) << "an empty tutorial box lingers";
    EXPECT_EQ(world->find(tt::kToyMagazineObject), nullptr) << "the tutorial's match record lingers";
    EXPECT_EQ(deckOf(saved()), deck);
    // The settings' tutorial button starts it again.
    tap("LobbyCanvas/Scaler/HeaderMain/Settings");
    world->runFor(0.5f, dt);
    eng::Object* again = shownNamed("TutorialButton");
    ASSERT_TRUE(again) << "no tutorial button in the settings";
    screen->click(*again);
    world->runFor(0.5f, dt);
    ASSERT_TRUE(hub()) << "the tutorial did not start again";
    EXPECT_EQ(step().name, "start");
}

} // namespace
