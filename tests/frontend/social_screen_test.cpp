// The lobby's social panel as the player sees it: the chat with another player talking through the back
// end, the ranking and the island founded and collected, each reached by taps, in English and Korean.
// With TT_SCREENSHOT_DIR set the screens are written there (docs/screenshots/).
#include "frontend/screen_check.h"

#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "records/records.h"
#include "records/saver.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "social/social_panel.h"

#include <gtest/gtest.h>

namespace {

class SocialScreen : public betest::BackendTest {
  protected:
    void start(Vaultmere::Language language) {
        world = std::make_unique<eng::World>();
        eng::World& w = *world;
        backend::Client& c = backend::attach(w, *service);
        ASSERT_TRUE(c.initialize().ok());
        const bool ko = language == Vaultmere::Language::Korean;
        const std::string nick = ko ? "미나" : "Mina";
        const std::string id = "id_social_" + std::to_string(++players);
        backend::Reply up = c.customLogin(id, "pw_social_secret");
        if (!up.ok()) up = c.customSignUp(id, "pw_social_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        c.createNickname(nick);
        Vaultmere::GameSd g;
        g.userName = nick;
        g.Tutorial = true;
        g.userInfoIndate = c.insertRow("userInfo", {{"thumbUp", std::int64_t{0}}}).json.value("inDate", "");
        ASSERT_TRUE(c.updateRank("userInfo", "thumbUp", g.userInfoIndate, 75).ok());
        ASSERT_TRUE(Vaultmere::Saver::of(w).Save(g, "gameData"));
        Vaultmere::setLanguage(w, language);
        social::installSocialPanel(w);
        tt::registerLobby(w);
        w.loadScene(tt::kLobbyScene);
        w.step(1.f / 60);
        screen = std::make_unique<front::ScreenSession>(w);
        ASSERT_TRUE(screen->ok()) << screen->error();
        screen->frames(20);
        screen->click(ui("NavBar/SocialBtn"));
        screen->frames(20);
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        ben.client.reset();
        BackendTest::TearDown();
    }
    eng::Object& ui(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, "LobbyCanvas/Scaler/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string text(const std::string& path) {
        return eng::testkit::textAt(*world, "LobbyCanvas/Scaler/Main/Sub5/Scaler/" + path);
    }
    eng::Object& social(const std::string& path) { return ui("Main/Sub5/Scaler/" + path); }
    void type(const std::string& field, const std::string& line) {
        screen->click(social(field));
        screen->typeText(line);
    }

    int players = 0;
    betest::Player ben;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_F(SocialScreen, ChatWithAnotherPlayerInBothLanguages) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        now += std::chrono::seconds(11); // a fresh window of lines for ben
        start(language);
        if (!ben.client) ben = makePlayer("ben");
        backend::Chat& other = ben.client->chat();
        const auto rows = other.channelList(backend::ChannelType::Public).json["rows"];
        ASSERT_EQ(other.join(backend::ChannelType::Public, "embedded", 0, rows[0]["uuid"]).category, 0);
        screen->frames(2);
        EXPECT_EQ(text("Page0/Count"), "2/" + std::to_string(rows[0]["maxUserCount"].get<int>()));

        other.send(backend::ChannelType::Public, ko ? "안녕 미나" : "hi Mina");
        type("Page0/Input", ko ? "반가워" : "hello ben");
        screen->click(social("Page0/SendBtn"));
        other.send(backend::ChannelType::Public, "<color=red>red?</color>");
        screen->frames(2);
        EXPECT_EQ(text("Page0/Name0"), "[ben]");
        EXPECT_EQ(text("Page0/Text0"), ko ? "안녕 미나" : "hi Mina");
        EXPECT_EQ(text("Page0/Text1"), ko ? "반가워" : "hello ben");
        EXPECT_EQ(text("Page0/Text2"), "<color=red>red?</color>"); // markup shows literally
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-chat-ko.png" : "social-chat.png")), "");

        // A line over the length stays in the field and nothing is sent.
        type("Page0/Input", std::string(113, 'a'));
        screen->click(social("Page0/SendBtn"));
        screen->frames(2);
        EXPECT_EQ(social("Page0/Input").getComponent<eng::InputField>()->text(), std::string(113, 'a'));
        EXPECT_EQ(text("Page0/Text3"), "");
        screen->click(social("Page0/Input"));
        for (int i = 0; i < 113; ++i)
            screen->key(SDLK_BACKSPACE);
        EXPECT_EQ(social("Page0/Input").getComponent<eng::InputField>()->text(), "");

        // Blocked by a typed command: ben's next line does not show.
        type("Page0/Input", "/b ben");
        screen->click(social("Page0/SendBtn"));
        screen->frames(2);
        EXPECT_EQ(text("Page0/Whisper0"),
                  "[info] " +
                      Vaultmere::formatCaption(Vaultmere::caption("chat.info.blocked", language), {"ben"}));
        other.send(backend::ChannelType::Public, "still there?");
        screen->frames(2);
        EXPECT_EQ(text("Page0/Text3"), "");

        // The back key leaves the channel on the chat page only (the lobby's quit dialog opens as
        // well and is closed); the join button comes back in.
        eng::Object& stay = *eng::testkit::objectAt(*world, "LobbyCanvas/gameEnd/Box/No");
        screen->click(social("Tab1"));
        screen->key(SDLK_ESCAPE);
        screen->frames(2);
        screen->click(stay);
        screen->click(social("Tab0"));
        screen->frames(2);
        EXPECT_NE(text("Page0/Alias"), Vaultmere::caption("chat.noChannel", language));
        screen->key(SDLK_ESCAPE);
        screen->frames(2);
        screen->click(stay);
        EXPECT_EQ(text("Page0/Alias"), Vaultmere::caption("chat.noChannel", language));
        EXPECT_EQ(text("Page0/Text0"), "");
        screen->click(social("Page0/LeaveBtn"));
        screen->frames(2);
        EXPECT_NE(text("Page0/Alias"), Vaultmere::caption("chat.noChannel", language));
        type("Page0/Input", "/ub ben");
        screen->click(social("Page0/SendBtn"));
        other.leave(backend::ChannelType::Public);
        screen.reset();
        world.reset();
    }
}

TEST_F(SocialScreen, RankingAndIslandInBothLanguages) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        start(language);
        screen->click(social("Tab1"));
        screen->frames(2);
        // The English player ranked first; the Korean one, tied with her and later, second.
        EXPECT_EQ(text("Page1/name0"), "Mina");
        EXPECT_EQ(text("Page1/Rank"), ko ? "2 th" : "1 th");
        EXPECT_EQ(text("Page1/name"), ko ? "미나" : "Mina");
        EXPECT_EQ(text("Page1/ThumbsUp"), "75");
        EXPECT_EQ(text("Page1/name" + std::to_string(ko ? 2 : 1)), "no data");
        EXPECT_EQ(text("Page1/Rank9"), "10 th");
        // Paging to the last places: all empty, in the blue pair; back to the first page.
        for (int i = 0; i < 25; ++i)
            screen->click(social("Page1/Next"));
        screen->frames(1);
        EXPECT_EQ(text("Page1/Rank0"), "191 th");
        EXPECT_EQ(text("Page1/Rank9"), "200 th");
        EXPECT_EQ(text("Page1/name9"), "no data");
        EXPECT_EQ(social("Page1/ranker0").getComponent<eng::Image>()->color, eng::Color::rgb8(144, 214, 242));
        EXPECT_EQ(social("Page1/ranker1").getComponent<eng::Image>()->color, eng::Color::rgb8(94, 141, 206));
        for (int i = 0; i < 19; ++i)
            screen->click(social("Page1/Prev"));
        screen->frames(1);
        EXPECT_EQ(text("Page1/Rank0"), "1 th");
        EXPECT_EQ(social("Page1/ranker0").getComponent<eng::Image>()->color, eng::Color::rgb8(197, 116, 116));
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-rank-ko.png" : "social-rank.png")), "");

        screen->click(social("Tab2"));
        screen->frames(2);
        ASSERT_TRUE(social("Page2/InIt").activeInHierarchy());
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-found-ko.png" : "social-found.png")), "");
        screen->click(social("Page2/InIt/ELF"));
        type("Page2/InIt/Name", ko ? "달섬" : "Isle");
        screen->click(social("Page2/InIt/FoundBtn"));
        screen->click(social("Page2/InIt/FoundBtn")); // a second tap founds nothing more
        screen->frames(5);
        ASSERT_TRUE(social("Page2/Main").activeInHierarchy());
        EXPECT_EQ(text("Page2/Main/IslandName"), ko ? "달섬" : "Isle");
        EXPECT_EQ(text("Page2/Main/mineStock"), "0 / 12");
        EXPECT_EQ(backend::replyRows(backend::client(*world).readOwnRows("guildPublic")).size(), 1u);

        // Twelve minutes later (the page reads the server's clock when shown): two units of mine,
        // collected once.
        now += std::chrono::minutes(12);
        screen->click(social("Tab0"));
        screen->click(social("Tab2"));
        screen->frames(2);
        EXPECT_EQ(text("Page2/Main/mineMade"), "+2");
        screen->click(social("Page2/Main/CollectBtn"));
        screen->click(social("Page2/Main/CollectBtn"));
        screen->frames(2);
        EXPECT_EQ(text("Page2/Main/mineStock"), "2 / 12");
        EXPECT_EQ(text("Page2/Main/mineMade"), "+0");
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-island-ko.png" : "social-island.png")), "");
        screen.reset();
        world.reset();
    }
}

} // namespace
