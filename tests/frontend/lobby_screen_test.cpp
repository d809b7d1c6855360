// The lobby as the player sees it, drawn off screen: the header with the player's balances, each panel
// reached by a tap on its navigation button, the shop's jumps and the quit dialog, in English and
// Korean; the screen check passes on each. With TT_SCREENSHOT_DIR set the screens are written there
// (docs/screenshots/).
#include "frontend/screen_check.h"

#include "economy/fly_in.h"
#include "economy/reward_screens.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_claims.h"
#include "lobby/lobby_nav.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"

#include <gtest/gtest.h>

namespace {

// Signs a fresh player into the test backend, loads the real lobby scene and works it through
// rendered taps. The start method prepares both sides before the scene loads: rows on the server,
// and a saved record holding the balances and the keys of those rows. The tests then compare what
// is drawn with the record, the server or the captions, and run the screen check on the result.
// Each test loops over the two languages and calls start for each, releasing the session and then
// the world before the next round.
class LobbyScreen : public betest::BackendTest {
  protected:
    // `rewards`: with the ticket screens and the counters' fly-ins, as the game adds them.
    void start(Vaultmere::Language language, int reviewCounter = 0, bool rewards = false) {
        world = std::make_unique<eng::World>();
        eng::World& w = *world;
        backend::Client& c = backend::attach(w, *service);
        ASSERT_TRUE(c.initialize().ok());
        // The counter rises on each start, giving id_lobby_1, then id_lobby_2, so the second
        // language does not inherit the first one's account.
        const std::string id = "id_lobby_" + std::to_string(++players);
        backend::Reply up = c.customLogin(id, "pw_lobby_secret");
        // Login is tried first and sign-up follows if it is refused; whichever reply succeeds is
        // the one whose tokens are stored.
        if (!up.ok()) up = c.customSignUp(id, "pw_lobby_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        Vaultmere::GameSd g;
        g.userName = language == Vaultmere::Language::Korean ? "미나" : "Mina";
        g.userLv = 7;
        g.userPig = 12850;
        g.userT = 340;
        g.GTN = 2;
        g.STN = 5;
        g.BTN = 11;
        g.TTAN = 1460;
        g.Tutorial = true;
        // The review tests pass 3 here, with which the lobby brings up its review prompt.
        g.checkComment = reviewCounter;
        // The key of each new row goes into the record, because the operator write below addresses
        // the rows by it.
        g.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        g.userTicketIndate = c.insertRow("userTicket", {}).json.value("inDate", "");
        // Server tickets and thumbs are set to the record's values: 2 gold, 5 silver, 11 bronze
        // and 1460 thumbs. Money is left out, so the server does not hold the record's 12850; the
        // reward test depends on that.
        ASSERT_TRUE(
            operatorWrite({backend::update("userInfo", g.userInfoIndate).set("thumbUp", std::int64_t{1460}),
                           backend::update("userTicket", g.userTicketIndate)
                               .set("gold", std::int64_t{2})
                               .set("silver", std::int64_t{5})
                               .set("bronz", std::int64_t{11})})
                .ok());
        // Saved before the scene loads, so that the lobby starts from this record; the first test
        // reads 12850 and 1460 back from the header.
        ASSERT_TRUE(Vaultmere::Saver::of(w).Save(g, "gameData"));
        Vaultmere::setLanguage(w, language);
        tt::registerLobby(w);
        if (rewards) tt::registerRewards(w);
        w.loadScene(tt::kLobbyScene);
        w.step(1.f / 60);
        ASSERT_EQ(w.activeScene(), tt::kLobbyScene);
        screen = std::make_unique<front::ScreenSession>(w);
        ASSERT_TRUE(screen->ok()) << screen->error();
        screen->frames(20);
    }
    void TearDown() override {
        // The session goes before the world it draws, and the world before the base class tears
        // down, since its client is attached to the fixture's service.
        screen.reset();
        world.reset();
        BackendTest::TearDown();
    }
    eng::Object& ui(const std::string& path) {
        // Paths here start below the Scaler. The quit dialog, the review prompt and the money
        // fly-in hang directly from LobbyCanvas, so the tests look those up by full path.
        eng::Object* o = eng::testkit::objectAt(*world, "LobbyCanvas/Scaler/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    tt::MMK_Manager& nav() { return *world->find("LobbyCanvas")->getComponent<tt::MMK_Manager>(); }
    bool shown(const std::string& path) {
        return eng::testkit::activeAt(*world, "LobbyCanvas/Scaler/" + path);
    }

    int players = 0;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_F(LobbyScreen, EachPanelIsReachedByATapOnItsButtonInBothLanguages) {
    struct Case {
        Vaultmere::Language language;
        const char* suffix;
    } cases[] = {{Vaultmere::Language::English, ""}, {Vaultmere::Language::Korean, "-ko"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(c.language)));
        start(c.language);
        auto shot = [&](const std::string& name) { return name + c.suffix + ".png"; };
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Scaler/HeaderMain/moneyBar/Value"), "12850");
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Scaler/HeaderMain/Thumbs/Value"), "1460");
        EXPECT_EQ(eng::testkit::textAt(*world, "LobbyCanvas/Scaler/NavBar/ShopBtn/Label"),
                  Vaultmere::caption("lobby.nav.shop", c.language));
        EXPECT_TRUE(shown("Main/Sub3/Scaler/GoFight")) << "the lobby opens on the battle panel";
        EXPECT_EQ(front::describe(screen->check({}, shot("lobby-battle"))), "");

        // Index is the panel's place counted from zero, so Sub4 is 3. Battle comes last because
        // the lobby already opens on it: by then the tap has to bring it back. Its shot is null
        // since lobby-battle was taken above.
        struct Tab {
            const char* button;
            const char* panel;
            int index;
            const char* shot;
        } tabs[] = {{"ToyBtn", "Sub1", 0, "lobby-toys"},
                    {"CastleBtn", "Sub2", 1, "lobby-castles"},
                    {"ShopBtn", "Sub4", 3, "lobby-shop"},
                    {"SocialBtn", "Sub5", 4, "lobby-social"},
                    {"BattleBtn", "Sub3", 2, nullptr}};
        for (const Tab& t : tabs) {
            SCOPED_TRACE(t.button);
            screen->click(ui(std::string("NavBar/") + t.button));
            screen->frames(30); // the floating menus fade in
            EXPECT_EQ(nav().vCurrentNbr, t.index);
            // Checks all five panels after each tap, so a panel left active beside the chosen one
            // fails too. The std::string makes this a comparison of text rather than of pointers.
            for (const char* sub : {"Sub1", "Sub2", "Sub3", "Sub4", "Sub5"})
                EXPECT_EQ(shown(std::string("Main/") + sub), std::string(sub) == t.panel) << sub;
            EXPECT_EQ(shown("ShopFloat"), t.index == tt::kShopPanelIndex);
            EXPECT_EQ(front::describe(screen->check({}, t.shot ? shot(t.shot) : std::string())), "");
        }

        // The header's time-chip plus jumps to the shop's time-chip offers; the floating menu's money
        // button back to the money offers.
        screen->click(ui("HeaderMain/TimeChip/plus"));
        screen->frames(30);
        EXPECT_EQ(nav().vCurrentNbr, tt::kShopPanelIndex);
        eng::Object& content = ui("Main/Sub4/Scaler/Scroll View/Viewport/Content");
        EXPECT_EQ(content.getComponent<eng::RectTransform>()->anchoredPosition.y, tt::kShopTimeOffset);
        EXPECT_EQ(front::describe(screen->check({}, shot("lobby-shop-time"))), "");
        screen->click(ui("ShopFloat/toMoney"));
        EXPECT_EQ(content.getComponent<eng::RectTransform>()->anchoredPosition.y, tt::kShopMoneyOffset);

        // The back key opens the quit dialog; "Stay" closes it.
        screen->click(ui("NavBar/SocialBtn"));
        screen->key(SDLK_ESCAPE);
        ASSERT_TRUE(eng::testkit::activeAt(*world, "LobbyCanvas/gameEnd"));
        EXPECT_EQ(front::describe(screen->check({}, shot("lobby-quit"))), "");
        screen->click(*eng::testkit::objectAt(*world, "LobbyCanvas/gameEnd/Box/No"));
        EXPECT_FALSE(eng::testkit::activeAt(*world, "LobbyCanvas/gameEnd"));
        // The session is dropped first because it was built on the world; start then creates both
        // again for the next language.
        screen.reset();
        world.reset();
    }
}

// The review prompt over the lobby: its stars and buttons take taps; "Not now" closes it.
TEST_F(LobbyScreen, TheReviewPromptIsDrawnAndClosesWithNotNow) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        start(language, 3);
        eng::Object* prompt = eng::testkit::objectAt(*world, "LobbyCanvas/StarChecker");
        ASSERT_NE(prompt, nullptr);
        screen->click(*prompt->findChild("Board/Stars/Star4"));
        // Reads the saved record back instead of the prompt, so it shows that the tap was stored
        // and not merely drawn.
        EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").checkComment, 4);
        const bool ko = language == Vaultmere::Language::Korean;
        EXPECT_EQ(
            front::describe(screen->check({}, ko ? "lobby-start-review-ko.png" : "lobby-start-review.png")),
            "");
        screen->click(*prompt->findChild("Board/NotNow"));
        screen->frames(30);
        // objectAt also finds inactive objects, so null means the prompt has been removed, not
        // just hidden.
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/StarChecker"), nullptr);
        screen.reset();
        world.reset();
    }
}

// The review reward paid on the player's return flies into the money counter with its "+N" alert, and
// the counter ends on the server's balance.
TEST_F(LobbyScreen, TheReviewRewardFliesInWithItsAmount) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        start(language, 3, true);
        eng::Object* prompt = eng::testkit::objectAt(*world, "LobbyCanvas/StarChecker");
        ASSERT_NE(prompt, nullptr);
        screen->click(*prompt->findChild("Board/Stars/Star5"));
        screen->click(*prompt->findChild("Board/Comment"));
        // Pausing and resuming stands for the player leaving to write the comment and coming back;
        // the reward is paid on that return.
        world->notifyPause(true);
        world->notifyPause(false);
        screen->frames(2);
        backend::Reply info = backend::client(*world).readOwnRows("userInfo");
        const auto rows = backend::replyRows(info);
        ASSERT_EQ(rows.size(), 1u);
        // A missing money column becomes -1 and so fails the comparison below instead of passing
        // unnoticed.
        const std::int64_t balance = backend::columnInt(rows[0], "money").value_or(-1);
        // The balance equals the reward alone because start wrote no money to the server.
        EXPECT_EQ(balance, tt::kReviewReward);
        eng::Object* alert = eng::testkit::objectAt(*world, "LobbyCanvas/money/alertCount");
        ASSERT_NE(alert, nullptr);
        // The "+N" alert follows the last of the ten icons.
        EXPECT_TRUE(
            world->runUntil([&] { return alert->activeInHierarchy(); }, 10 * tt::kEmissionRate + 0.1f));
        EXPECT_EQ(
            alert->findChild("Text")->getComponent<eng::Text>()->text,
            Vaultmere::formatCaptionFor(*world, "reward.alert.money", {std::to_string(tt::kReviewReward)}));
        const bool ko = language == Vaultmere::Language::Korean;
        EXPECT_EQ(
            front::describe(screen->check({}, ko ? "lobby-review-paid-ko.png" : "lobby-review-paid.png")),
            "");
        auto* fx = alert->parent()->getComponent<tt::CollectingEffectController>();
        // The counter is read once no icon is in flight, since it may still be changing before
        // then.
        EXPECT_TRUE(world->runUntil([&] { return fx->flying() == 0; }, 2));
        EXPECT_EQ(ui("HeaderMain/moneyBar/Value").getComponent<eng::Text>()->text, std::to_string(balance));
        // The lobby's record must follow the server: it ends on the reward alone, not on the 12850
        // saved at the start plus the reward.
        EXPECT_EQ(tt::findLobbySv(*world)->record().userPig, balance);
        screen.reset();
        world.reset();
    }
}

} // namespace
