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
#include "services/backend/fault_service.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "social/social_panel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class SocialScreen : public betest::BackendTest {
  protected:
    // The lobby of a signed-in player (`sameAccount`: the one of the last start, as after a restart);
    // `beforeLobby` runs on the new World before the lobby loads.
    void start(Vaultmere::Language language, bool sameAccount = false,
               const std::function<void(eng::World&)>& beforeLobby = {}) {
        world = std::make_unique<eng::World>();
        eng::World& w = *world;
        counted = std::make_unique<backend::FaultService>(*service);
        backend::Client& c = backend::attach(w, *counted);
        ASSERT_TRUE(c.initialize().ok());
        const bool ko = language == Vaultmere::Language::Korean;
        const std::string nick = ko ? "미나" : "Mina";
        const std::string id = "id_social_" + std::to_string(sameAccount ? players : ++players);
        backend::Reply up = c.customLogin(id, "pw_social_secret");
        if (!up.ok()) up = c.customSignUp(id, "pw_social_secret");
        ASSERT_TRUE(up.ok()) << up.status;
        ASSERT_TRUE(c.storeTokens(up).ok());
        c.createNickname(nick);
        Vaultmere::GameSd g;
        g.userName = nick;
        g.Tutorial = true;
        g.userInfoIndate = c.insertRow("userInfo", {}).json.value("inDate", "");
        ASSERT_TRUE(
            operatorWrite({backend::update("userInfo", g.userInfoIndate).set("thumbUp", std::int64_t{75})})
                .ok());
        ASSERT_TRUE(Vaultmere::Saver::of(w).Save(g, "gameData"));
        Vaultmere::setLanguage(w, language);
        if (beforeLobby) beforeLobby(w);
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
        counted.reset();
        ben.client.reset();
        cat.client.reset();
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
    // Row `i` of the whisper list as it reads: the name in front, then the line.
    std::string whisperLine(int i) {
        const std::string row = std::to_string(i);
        return text("Page0/WhisperList/WhisperName" + row) + " " + text("Page0/WhisperList/Whisper" + row);
    }
    social::SocialPanel& panel() {
        return *eng::testkit::objectAt(*world, "LobbyCanvas/chatMonitor")
                    ->getComponent<social::SocialPanel>();
    }
    void type(const std::string& field, const std::string& line) {
        screen->click(social(field));
        screen->typeText(line);
    }

    // Long enough for the chat's next poll to bring in what others said.
    void untilPolled() { screen->frames(static_cast<int>(social::kChatPollSeconds * 60) + 2); }
    // Ben in the channel the player was put in.
    backend::Chat& benJoins() {
        if (!ben.client) ben = makePlayer("ben");
        backend::Chat& other = ben.client->chat();
        const auto rows = other.channelList(backend::ChannelType::Public).json["rows"];
        EXPECT_EQ(other.join(backend::ChannelType::Public, "embedded", 0, rows[0]["uuid"]).category, 0);
        return other;
    }

    // The player's lobby with Ben in the channel, seen by the chat (a fresh window of lines for him).
    backend::Chat& startWithBen(Vaultmere::Language language) {
        now += std::chrono::seconds(11);
        start(language);
        backend::Chat& other = benJoins();
        untilPolled();
        return other;
    }

    int players = 0;
    std::unique_ptr<backend::FaultService> counted; // the player's calls, counted on the way through
    betest::Player ben, cat;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_F(SocialScreen, ChatWithAnotherPlayerInBothLanguages) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        now += std::chrono::seconds(11); // a fresh window of lines for ben
        start(language);
        backend::Chat& other = benJoins();
        const auto rows = other.channelList(backend::ChannelType::Public).json["rows"];
        untilPolled();
        EXPECT_EQ(text("Page0/Count"), "2/" + std::to_string(rows[0]["maxUserCount"].get<int>()));

        other.send(backend::ChannelType::Public, ko ? "안녕 미나" : "hi Mina");
        type("Page0/Input", ko ? "반가워" : "hello ben");
        screen->key(SDLK_RETURN); // Enter sends as the button does
        other.send(backend::ChannelType::Public, "<color=red>red?</color>");
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Name0"), "[ben]");
        EXPECT_EQ(text("Page0/PublicList/Text0"), ko ? "안녕 미나" : "hi Mina");
        EXPECT_EQ(text("Page0/PublicList/Text1"), ko ? "반가워" : "hello ben");
        EXPECT_EQ(text("Page0/PublicList/Text2"), "<color=red>red?</color>"); // markup shows literally
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-chat-ko.png" : "social-chat.png")), "");

        // A line over the length stays in the field and nothing is sent.
        type("Page0/Input", std::string(113, 'a'));
        screen->click(social("Page0/SendBtn"));
        screen->frames(2);
        EXPECT_EQ(social("Page0/Input").getComponent<eng::InputField>()->text(), std::string(113, 'a'));
        EXPECT_EQ(text("Page0/PublicList/Text3"), "");
        screen->click(social("Page0/Input"));
        for (int i = 0; i < 113; ++i)
            screen->key(SDLK_BACKSPACE);
        EXPECT_EQ(social("Page0/Input").getComponent<eng::InputField>()->text(), "");

        // Blocked by a typed command: ben's next line does not show.
        type("Page0/Input", "/b ben");
        screen->click(social("Page0/SendBtn"));
        screen->frames(2);
        EXPECT_EQ(whisperLine(0),
                  "[info] " +
                      Vaultmere::formatCaption(Vaultmere::caption("chat.info.blocked", language), {"ben"}));
        other.send(backend::ChannelType::Public, "still there?");
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Text3"), "");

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
        EXPECT_EQ(text("Page0/PublicList/Text0"), "");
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

// A line too long for one row wraps over as many rows as it needs and pushes the lines after it down:
// drawn, no text of the list runs into another or out of its box, each stands below the one before,
// and a tap on the wrapped line's last row still opens its sender's popup.
TEST_F(SocialScreen, AWrappedLinePushesTheNextOneDown) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        backend::Chat& other = startWithBen(language);
        const std::string longBen =
            ko ? "오늘 저녁에 같이 한 판 더 할까요 아니면 내일 아침에 다시 만나서 할까요"
               : "this one is a rather long message that has to wrap over more than "
                 "a single row of the list";
        const std::string longOwn =
            ko ? "좋아요 그럼 내일 아침 아홉 시에 여기 채널에서 다시 만나요 늦지 마세요"
               : "sounds good, see you tomorrow at nine in this very channel, and "
                 "please do not be late";
        other.send(backend::ChannelType::Public, longBen);
        untilPolled();
        type("Page0/Input", longOwn);
        screen->key(SDLK_RETURN);
        other.send(backend::ChannelType::Public, "ok");
        untilPolled();
        ASSERT_EQ(text("Page0/PublicList/Text0"), longBen);
        ASSERT_EQ(text("Page0/PublicList/Text1"), longOwn);
        ASSERT_EQ(text("Page0/PublicList/Text2"), "ok");
        EXPECT_EQ(front::describe(
                      screen->check({}, ko ? "social-chat-wrapped-ko.png" : "social-chat-wrapped-en.png")),
                  "");
        const eng::Rect list = eng::screenRectOf(social("Page0/PublicList"));
        for (int i = 0; i < 3; ++i) {
            const eng::Rect r = eng::screenRectOf(social("Page0/PublicList/Text" + std::to_string(i)));
            EXPECT_GE(r.y, list.y) << "line " << i << " below the list";
            if (i == 0) continue;
            const eng::Rect above =
                eng::screenRectOf(social("Page0/PublicList/Text" + std::to_string(i - 1)));
            EXPECT_LE(r.y + r.h, above.y + 0.5f) << "line " << i << " runs into the one above it";
        }
        // Ben's line, tapped low on its wrapped part.
        const eng::Rect first = eng::screenRectOf(social("Page0/PublicList/Text0"));
        EXPECT_GT(first.h, eng::screenRectOf(social("Page0/PublicList/Text2")).h) << "not wrapped over rows";
        screen->click(eng::Vec2{first.center().x, first.y + 8});
        screen->frames(2);
        EXPECT_TRUE(eng::testkit::activeAt(*world, "LobbyCanvas/Scaler/Main/Sub5/Scaler/Page0/UserPanel"))
            << "the wrapped line's sender popup";
        other.leave(backend::ChannelType::Public);
        screen.reset();
        world.reset();
    }
}

// The chat asks the back end on an interval, not every frame, and the page's texts are set again only
// when a line comes in; the ranking and island pages make no calls of their own while they stay open.
// Korean chosen in the settings rewords the chat field's hint at once, not after a restart.
TEST_F(SocialScreen, TheFieldsHintFollowsALanguageChangeAtOnce) {
    start(Vaultmere::Language::English);
    auto hint = [&] { return social("Page0/Input").getComponent<eng::InputField>()->placeholder; };
    EXPECT_EQ(hint(), Vaultmere::caption("chat.hint", Vaultmere::Language::English));
    screen->click(ui("HeaderMain/Settings"));
    screen->frames(10);
    eng::Object* korean =
        eng::testkit::objectAt(*world, "LobbyCanvas/Setting/Board/SettingWindow/LangugeButttonPot/Korean");
    ASSERT_NE(korean, nullptr);
    screen->click(*korean);
    screen->key(SDLK_ESCAPE);
    screen->frames(30);
    EXPECT_EQ(hint(), Vaultmere::caption("chat.hint", Vaultmere::Language::Korean));
}

TEST_F(SocialScreen, ChatPollsOnAnIntervalAndRedrawsOnlyForNewLines) {
    start(Vaultmere::Language::English);
    backend::Chat& other = benJoins();
    untilPolled();
    const int draws = panel().chatDraws();
    const std::size_t calls = counted->requests().size();
    const int polls = counted->calls(backend::op::kChatPoll);
    screen->frames(600); // ten seconds of a quiet channel
    const int quiet = counted->calls(backend::op::kChatPoll) - polls;
    EXPECT_GE(quiet, 18);
    EXPECT_LE(quiet, 21);
    EXPECT_EQ(counted->requests().size() - calls, static_cast<std::size_t>(quiet)); // nothing but polls
    EXPECT_EQ(panel().chatDraws(), draws);

    other.send(backend::ChannelType::Public, "anyone?");
    untilPolled();
    EXPECT_EQ(text("Page0/PublicList/Text0"), "anyone?");
    EXPECT_EQ(panel().chatDraws(), draws + 1);

    for (const char* tab : {"Tab1", "Tab2"}) {
        screen->click(social(tab));
        screen->frames(2);
        const std::size_t before = counted->requests().size();
        const int pollsBefore = counted->calls(backend::op::kChatPoll);
        screen->frames(300);
        EXPECT_EQ(counted->requests().size() - before,
                  static_cast<std::size_t>(counted->calls(backend::op::kChatPoll) - pollsBefore))
            << tab;
    }
}

// Another player's line opens the participant popup: a whisper from there reaches him and nobody else,
// blocking him hides his lines, and the blocked list unblocks him with a tap.
TEST_F(SocialScreen, ParticipantPopupWhisperAndBlockedList) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        const std::string me = ko ? "미나" : "Mina";
        now += std::chrono::seconds(11);
        start(language);
        backend::Chat& other = benJoins();
        if (!cat.client) cat = makePlayer("cat");
        backend::Chat& third = cat.client->chat();
        const auto rows = third.channelList(backend::ChannelType::Public).json["rows"];
        ASSERT_EQ(third.join(backend::ChannelType::Public, "embedded", 0, rows[0]["uuid"]).category, 0);
        std::vector<std::string> benHeard, catHeard;
        other.onWhisper = [&](const backend::ChatError&, const backend::Participant& from,
                              const backend::Participant&,
                              const std::string& t) { benHeard.push_back(from.nickname + ": " + t); };
        third.onWhisper = [&](const backend::ChatError&, const backend::Participant& from,
                              const backend::Participant&,
                              const std::string& t) { catHeard.push_back(from.nickname + ": " + t); };
        other.send(backend::ChannelType::Public, ko ? "눌러 봐" : "tap me");
        untilPolled();
        ASSERT_EQ(text("Page0/PublicList/Name0"), "[ben]");

        screen->click(social("Page0/PublicList/Line0"));
        ASSERT_TRUE(social("Page0/UserPanel").activeInHierarchy());
        EXPECT_EQ(text("Page0/UserPanel/Box/Nickname"), "ben");
        EXPECT_EQ(text("Page0/UserPanel/Box/Block/Label"), Vaultmere::caption("chat.block", language));
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-popup-ko.png" : "social-popup.png")), "");

        screen->click(social("Page0/UserPanel/Box/Whisper"));
        EXPECT_FALSE(social("Page0/UserPanel").activeInHierarchy());
        ASSERT_TRUE(social("Page0/WhisperPanel").activeInHierarchy());
        EXPECT_EQ(text("Page0/WhisperPanel/Box/Target"),
                  Vaultmere::formatCaption(Vaultmere::caption("chat.whisperTo", language), {"ben"}));
        type("Page0/WhisperPanel/Box/Input", ko ? "너만 봐" : "just you");
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-whisper-ko.png" : "social-whisper.png")),
                  "");
        screen->click(social("Page0/WhisperPanel/Box/Send"));
        untilPolled();
        other.poll();
        third.poll();
        EXPECT_EQ(benHeard, std::vector<std::string>{me + ": " + (ko ? "너만 봐" : "just you")});
        EXPECT_TRUE(catHeard.empty());
        EXPECT_EQ(whisperLine(0),
                  "[" + Vaultmere::formatCaption(Vaultmere::caption("chat.to", language), {"ben"}) + "] " +
                      (ko ? "너만 봐" : "just you"));
        screen->click(social("Page0/WhisperPanel/Box/Close"));
        EXPECT_FALSE(social("Page0/WhisperPanel").activeInHierarchy());

        // His answer in the whisper list opens the popup too; blocking from it hides his lines.
        other.whisper(me, ko ? "알았어" : "got it");
        untilPolled();
        screen->click(social("Page0/WhisperList/WhisperLine1"));
        ASSERT_TRUE(social("Page0/UserPanel").activeInHierarchy());
        screen->click(social("Page0/UserPanel/Box/Block"));
        screen->frames(2);
        EXPECT_EQ(whisperLine(2),
                  "[info] " +
                      Vaultmere::formatCaption(Vaultmere::caption("chat.info.blocked", language), {"ben"}));
        other.send(backend::ChannelType::Public, "hidden");
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Text1"), "");
        screen->click(social("Page0/PublicList/Line0"));
        EXPECT_EQ(text("Page0/UserPanel/Box/Block/Label"), Vaultmere::caption("chat.unblock", language));
        // The back key closes the popup and keeps the player in the channel (the lobby's quit dialog,
        // which the key opens as well, is closed).
        screen->key(SDLK_ESCAPE);
        screen->frames(2);
        screen->click(*eng::testkit::objectAt(*world, "LobbyCanvas/gameEnd/Box/No"));
        EXPECT_FALSE(social("Page0/UserPanel").activeInHierarchy());
        EXPECT_NE(text("Page0/Alias"), Vaultmere::caption("chat.noChannel", language));

        screen->click(social("Page0/WhisperList/BlockedBtn"));
        ASSERT_TRUE(social("Page0/BlockedList").activeInHierarchy());
        EXPECT_TRUE(social("Page0/BlockedList/Box/Row0").activeInHierarchy());
        EXPECT_EQ(text("Page0/BlockedList/Box/Row0/Name"), "ben");
        EXPECT_FALSE(social("Page0/BlockedList/Box/Row1").activeInHierarchy());
        EXPECT_FALSE(social("Page0/BlockedList/Box/None").activeInHierarchy());
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-blocked-ko.png" : "social-blocked.png")),
                  "");
        screen->click(social("Page0/BlockedList/Box/Row0"));
        screen->frames(1);
        EXPECT_FALSE(social("Page0/BlockedList/Box/Row0").activeInHierarchy());
        EXPECT_TRUE(social("Page0/BlockedList/Box/None").activeInHierarchy());
        screen->click(social("Page0/BlockedList/Box/Close"));
        other.send(backend::ChannelType::Public, "seen again");
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Text1"), "seen again");
        other.leave(backend::ChannelType::Public);
        third.leave(backend::ChannelType::Public);
        other.onWhisper = nullptr;
        third.onWhisper = nullptr;
        screen.reset();
        world.reset();
    }
}

// The channel list shows every public channel with its seats, the player's own in green; a tap on
// another moves the player there, where the first channel's lines no longer reach. In the new channel
// the sixth line within ten seconds is refused by the server.
TEST_F(SocialScreen, ChannelSwitchAndTheSixthLineRefused) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        SCOPED_TRACE(std::string(Vaultmere::languageName(language)));
        const bool ko = language == Vaultmere::Language::Korean;
        backend::Chat& other = startWithBen(language);
        const std::string first = text("Page0/Alias");
        screen->click(social("Page0/ChannelsBtn"));
        ASSERT_TRUE(social("Page0/ChannelList").activeInHierarchy());
        EXPECT_EQ(text("Page0/ChannelList/Box/Row0/Alias"), first);
        EXPECT_EQ(text("Page0/ChannelList/Box/Row0/Count"), "2/50");
        EXPECT_EQ(social("Page0/ChannelList/Box/Row0/Alias").getComponent<eng::Text>()->color,
                  eng::Color::rgb8(0, 255, 19));
        const std::string second = text("Page0/ChannelList/Box/Row1/Alias");
        EXPECT_NE(second, first);
        EXPECT_FALSE(social("Page0/ChannelList/Box/Row3").activeInHierarchy());
        EXPECT_EQ(front::describe(screen->check({}, ko ? "social-channels-ko.png" : "social-channels.png")),
                  "");
        screen->click(social("Page0/ChannelList/Box/Row1"));
        untilPolled();
        EXPECT_FALSE(social("Page0/ChannelList").activeInHierarchy());
        EXPECT_EQ(text("Page0/Alias"), second);
        EXPECT_EQ(text("Page0/Count"), "1/50");
        other.send(backend::ChannelType::Public, "over here");
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Text0"), "");

        for (int i = 1; i <= 6; ++i) {
            type("Page0/Input", "line " + std::to_string(i));
            screen->click(social("Page0/SendBtn"));
        }
        untilPolled();
        EXPECT_EQ(text("Page0/PublicList/Text4"), "line 5");
        EXPECT_EQ(text("Page0/PublicList/Text5"), "");
        EXPECT_EQ(whisperLine(0), "[info] " + std::string(Vaultmere::caption("chat.info.refused", language)));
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
        // The first three places in their own areas; an area without a player reads "no data".
        EXPECT_EQ(text("Page1/FirstRanker/Place"), "1 th");
        EXPECT_EQ(text("Page1/FirstRanker/name"), "Mina");
        EXPECT_EQ(text("Page1/FirstRanker/ThumbsUp"), "75");
        EXPECT_EQ(text("Page1/SecondRanker/name"), ko ? "미나" : "no data");
        EXPECT_EQ(text("Page1/ThirdRanker/name"), "no data");
        EXPECT_FALSE(social("Page1/no").activeInHierarchy());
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
        EXPECT_EQ(social("Page2/Main/Island").getComponent<eng::Image>()->sprite, "Island/ELF");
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

        // Restarted with a stale save on the phone: the page shows the server's row.
        Vaultmere::GuildSd stale = panel().island()->record();
        stale.mine = 0;
        stale.islandName = "Wrong";
        screen.reset();
        world.reset();
        start(language, true, [&](eng::World& w) { Vaultmere::Saver::of(w).Save(stale, "GuildData"); });
        screen->click(social("Tab2"));
        screen->frames(2);
        EXPECT_EQ(text("Page2/Main/IslandName"), ko ? "달섬" : "Isle");
        EXPECT_EQ(text("Page2/Main/mineStock"), "2 / 12");
        screen.reset();
        world.reset();
    }
}

} // namespace
