// The lobby on the game's road: a new player reaches it from "Loading", fights from its battle panel
// and, when the back end refuses the login at a later showing of the lobby, is led back through the
// start-up's sign-in and its warning.
#include "road_fixture.h"

#include "records/captions.h"

using namespace roadtest;
namespace op = backend::op;

namespace {

void toTheLobby(Road& t) {
    t.start();
    ASSERT_NO_FATAL_FAILURE(t.signUpNewPlayer());
    ASSERT_EQ(t.runToNextScene(), 100.f);
    ASSERT_EQ(t.world->activeScene(), "Lobby");
    t.world->step(t.dt);
    ASSERT_NO_FATAL_FAILURE(t.comeBackToTheLobby());
}

TEST_F(Road, TheLobbyShowsTheNewPlayerAndItsFightButtonStartsABattle) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby(*this));
    EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Scaler/HeaderMain/Nickname"), "Mina");
    EXPECT_TRUE(shown("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight"));
    check("lobby");
    tap("LobbyCanvas/Scaler/NavBar/ToyBtn");
    EXPECT_TRUE(shown("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox"));
    tap("LobbyCanvas/Scaler/NavBar/BattleBtn");
    // The fight opens the matching screen; with no room service the computer steps in after the wait,
    // and the battle follows the Zero game.
    tap("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight");
    ASSERT_TRUE(until([&] { return world->find("MatchingLine") != nullptr; }, 2)) << "no matching screen";
    ASSERT_TRUE(until([&] { return world->activeScene() == "battle"; }, 240)) << "no battle";
    EXPECT_NE(world->find("ToyMagazine(Clone)"), nullptr);
}

// Escape closes the open popup first (the password page steps back to the settings); only with no
// popup up does it ask whether to leave the game.
TEST_F(Road, EscapeClosesTheSettingsBeforeItAsksToLeave) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby(*this));
    const std::string settings = "LobbyCanvas/Setting/Board/SettingWindow";
    const std::string leave = "LobbyCanvas/gameEnd";
    tap("LobbyCanvas/Scaler/HeaderMain/Settings");
    ASSERT_TRUE(waitFor(settings, 2)) << "no settings";
    tap(settings + "/ChangePwButton");
    ASSERT_TRUE(waitFor("LobbyCanvas/Setting/Board/ChangingPwWindow", 2)) << "no password page";
    screen->key(SDLK_ESCAPE);
    until([] { return false; }, 0.2f);
    EXPECT_TRUE(shown(settings)) << "Escape on the password page goes back to the settings";
    screen->key(SDLK_ESCAPE);
    ASSERT_TRUE(until([&] { return !eng::testkit::objectAt(*world, "LobbyCanvas/Setting"); }, 3))
        << "Escape left the settings open";
    EXPECT_FALSE(shown(leave)) << "the leave question came up behind the popup";
    check("lobby after the settings closed");
    screen->key(SDLK_ESCAPE);
    until([] { return false; }, 0.2f);
    EXPECT_TRUE(shown(leave)) << "with nothing open Escape asks to leave";
}

// The matching screen of a phone in either language names both players, shows the own deck in its
// frames and the sides in light words on their colours, and passes the screen check.
class MatchingIn : public Road, public ::testing::WithParamInterface<Vaultmere::Language> {};

TEST_P(MatchingIn, TheMatchingScreenNamesThePlayerAndShowsItsDeckAndSide) {
    const bool korean = GetParam() == Vaultmere::Language::Korean;
    start();
    world->device().systemLanguage = korean ? "Korean" : "English";
    ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
    ASSERT_EQ(runToNextScene(), 100.f);
    world->step(dt);
    ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    tap("LobbyCanvas/Scaler/NavBar/BattleBtn");
    tap("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight");
    ASSERT_TRUE(until([&] { return world->find("MatchingLine") != nullptr; }, 2)) << "no matching screen";
    until([] { return false; }, 1.5f); // the deck's entrance
    const std::string at = front::objectPath(*world->find("MatchingLine")) + "/";
    EXPECT_EQ(text(at + "myNick"), "Mina");
    // The sides are shown once the opponent is there (the computer, after the wait).
    EXPECT_TRUE(until([&] { return shown(at + "myTeamCheck"); }, 30));
    EXPECT_EQ(text(at + "myTeamCheck/Text"), korean ? "레드 팀" : "Red Team");
    check("matching screen", korean ? "matching-ko.png" : "matching.png");
}

INSTANTIATE_TEST_SUITE_P(Languages, MatchingIn,
                         ::testing::Values(Vaultmere::Language::English, Vaultmere::Language::Korean),
                         [](const auto& info) {
                             return info.param == Vaultmere::Language::Korean ? "Korean" : "English";
                         });

TEST_F(Road, ALoginRefusedAtALaterShowingOfTheLobbyLeadsBackThroughTheSignIn) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby(*this));
    // Signed in on another device meanwhile: the lobby's check and the start-up's login are refused.
    faults->fail(op::kTokenLogin, "401", "BadUnauthorizedException", "", 2);
    eng::Object* canvas = world->find("LobbyCanvas");
    canvas->setActive(false);
    canvas->setActive(true);
    ASSERT_TRUE(world->runUntil([&] { return world->activeScene() == "Loading"; }, 2, dt));
    ASSERT_TRUE(world->runUntil([&] { return !warningShown().empty(); }, 20, dt));
    EXPECT_EQ(warningShown(), "anotherDivice(Clone)");
}

} // namespace
