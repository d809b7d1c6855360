// Roads of a new player through the game as it builds itself (app::startGame, then the lobby's boot),
// in English and Korean: the account's e-mail page showing the domain as it is sent, the lobby chat with
// another player (Ben, on a client of his own against the same back end), the tutorial's deck refill and
// the castle picker's front display.
#include "road_fixture.h"

#include "engine/testing.h"
#include "engine/ui.h"
#include "lobby/castle_picker.h"
#include "records/captions.h"
#include "records/saver.h"
#include "road_player.h"
#include "social/chat_rules.h"
#include "social/social_panel.h"
#include "tutorial_stage.h"

#include <functional>

using namespace roadtest;

namespace {

constexpr const char* kEmail = "Canvas/blackOut/SignIn/DtSignEmail/";
constexpr const char* kChat = "LobbyCanvas/Scaler/Main/Sub5/Scaler/Page0/";

// A road in the test's language, with its screenshots named after it.
template <class Base> class InLanguage : public Base, public ::testing::WithParamInterface<const char*> {
  protected:
    bool korean() const { return std::string(this->GetParam()) == "Korean"; }
    std::string shot(const std::string& name) const { return name + (korean() ? "-ko" : "-en") + ".png"; }
    void startInLanguage() {
        this->start();
        this->world->device().systemLanguage = this->GetParam();
    }
};

class SocialRoad : public InLanguage<Road> {
  protected:
    // A new account to its first lobby (under the tutorial), then the game started again into the
    // plain lobby, as the player coming back.
    // `seed` changes the player's record before the second start.
    void toTheLobby(const std::function<void(Vaultmere::GameSd&)>& seed = {}) {
        startInLanguage();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        if (seed) {
            ASSERT_TRUE(until([&] { return world->find("TutorialBox(Clone)") != nullptr; }, 2));
            auto& saver = Vaultmere::Saver::of(*world);
            Vaultmere::GameSd g = saver.Load<Vaultmere::GameSd>("gameData");
            seed(g);
            ASSERT_TRUE(saver.Save(g, "gameData"));
        }
        ASSERT_NO_FATAL_FAILURE(comeBackToTheLobby());
    }
    // Another player signed in on a client of his own, in the first channel, where the game puts Mina.
    backend::Chat& joins(const std::string& nick) {
        auto& c = others.emplace_back(std::make_unique<backend::Client>(*store));
        EXPECT_TRUE(c->initialize().ok());
        backend::Reply up = c->customSignUp("id_" + nick, "pw_" + nick + "_secret");
        EXPECT_TRUE(up.ok()) << up.status;
        EXPECT_TRUE(c->storeTokens(up).ok());
        EXPECT_TRUE(c->createNickname(nick).ok());
        backend::Chat& chat = c->chat();
        const auto rows = chat.channelList(backend::ChannelType::Public).json["rows"];
        EXPECT_EQ(chat.join(backend::ChannelType::Public, rows[0].value("serverHostName", ""), 0,
                            rows[0].value("uuid", ""))
                      .category,
                  0);
        return chat;
    }
    // Long enough for the chat's next poll to bring in what others said.
    void untilPolled() { frames(social::kChatPollSeconds + 0.1f); }
    eng::Object* at(const std::string& path) { return eng::testkit::objectAt(*world, path); }
    std::string chat(const std::string& path) { return text(kChat + path); }
    void TearDown() override {
        others.clear();
        Road::TearDown();
    }
    void frames(float seconds) {
        world->runUntil([] { return false; }, seconds, dt);
    }
    std::vector<std::unique_ptr<backend::Client>> others;
};

// The e-mail page converts an internationalised domain to the ASCII form it is sent in and shows that
// form in the field; a domain the conversion refuses stays as typed, with the warning.
TEST_P(SocialRoad, TheEmailFieldShowsTheDomainAsItIsSent) {
    startInLanguage();
    ASSERT_TRUE(waitFor("Canvas/blackOut/LogIn/servicesSignUp"));
    tap("Canvas/blackOut/LogIn/servicesSignUp");
    ASSERT_TRUE(waitFor("Canvas/blackOut/SignIn/nickName/NicknameInput"));
    typeInto("Canvas/blackOut/SignIn/nickName/NicknameInput", "Mina");
    tap("Canvas/blackOut/SignIn/nickName/NickNameButton");
    ASSERT_TRUE(waitFor(std::string(kEmail) + "input_email"));

    const std::string tooLong = "mina@" + std::string(64, 'a') + ".com";
    typeInto(std::string(kEmail) + "input_email", tooLong);
    tap(std::string(kEmail) + "EmailButton");
    EXPECT_EQ(warningShown(), "InvalidEmail(Clone)");
    EXPECT_EQ(text(std::string(kEmail) + "input_email"), tooLong);
    tap("Canvas/warning(Clone)/panel/InvalidEmail(Clone)/Close");
    until([&] { return warningShown().empty(); }, 2);

    typeInto(std::string(kEmail) + "input_email", "mina@한국.kr");
    tap(std::string(kEmail) + "EmailButton");
    EXPECT_EQ(text(std::string(kEmail) + "input_email"), "mina@xn--3e0b707e.kr");
    EXPECT_EQ(warningShown(), "");
    check("e-mail page with the converted domain", shot("account-email-ascii"));
    EXPECT_EQ(runToNextScene(), 100.f);
    EXPECT_EQ(world->activeScene(), "Lobby");
}

// Twenty lines from five other players: the list shows the newest and follows new ones; a drag or the
// wheel goes back through the older ones, where the list then stays; the participants are listed; and
// the newest line stands on the lobby's main screen.
TEST_P(SocialRoad, TheChatScrollsBackThroughItsLinesAndListsTheParticipants) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    std::vector<backend::Chat*> talkers;
    for (const char* nick : {"ben", "cat", "dan", "eve", "fay"})
        talkers.push_back(&joins(nick));
    // Four lines each, inside the back end's limit of lines a player may send at once.
    for (int i = 0; i < 20; ++i)
        talkers[static_cast<std::size_t>(i / 4)]->send(backend::ChannelType::Public,
                                                       "line " + std::to_string(i + 1));
    untilPolled();
    // The lobby's main screen, before the chat was ever opened.
    EXPECT_EQ(text("LobbyCanvas/Scaler/Main/Sub3/Scaler/ChatTicker/MainNickname"), "[fay]");
    EXPECT_EQ(text("LobbyCanvas/Scaler/Main/Sub3/Scaler/ChatTicker/MainText"), "line 20");
    check("lobby with the chat ticker", shot("lobby-chat-ticker"));

    tap("LobbyCanvas/Scaler/NavBar/SocialBtn");
    frames(0.2f);
    EXPECT_EQ(chat("Alias"), "Toy Box 1");
    EXPECT_EQ(chat("Count").substr(0, 2), "6/");
    const int shown = social::kShownPublicLines;
    EXPECT_EQ(chat("PublicList/Text" + std::to_string(shown - 1)), "line 20");
    EXPECT_EQ(chat("PublicList/Text0"), "line " + std::to_string(20 - shown + 1));
    std::vector<std::string> members;
    for (int i = 0; i < 6; ++i)
        members.push_back(chat("Participants/Member" + std::to_string(i)));
    EXPECT_EQ(members, (std::vector<std::string>{"Mina", "ben", "cat", "dan", "eve", "fay"}));
    check("chat at its newest lines", shot("social-chat-lines"));

    // A drag down over the list brings the older lines into view.
    eng::Object* list = at(std::string(kChat) + "PublicList");
    ASSERT_NE(list, nullptr);
    const eng::Rect r = eng::screenRectOf(*list);
    const eng::Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
    const float row = r.h / 660 * 72; // a line, in screen pixels
    screen->press(mid);
    // In small steps: the drag starts from where the pointer is when it has moved far enough to tell
    // a drag from a tap.
    screen->moveTo({mid.x, mid.y - 5 * row}, 60);
    screen->release();
    world->step(dt);
    EXPECT_EQ(chat("PublicList/Text0"), "line " + std::to_string(20 - shown + 1 - 5));
    // The wheel turned away from the player goes further back, to the first line kept.
    screen->wheel(mid, 10);
    world->step(dt);
    EXPECT_EQ(chat("PublicList/Text0"), "line 1");
    check("chat scrolled back", shot("social-chat-scrolled"));
    // A new line does not pull a list the player scrolled back.
    talkers[0]->send(backend::ChannelType::Public, "line 21");
    untilPolled();
    EXPECT_EQ(chat("PublicList/Text0"), "line 1");
    EXPECT_EQ(text("LobbyCanvas/Scaler/Main/Sub3/Scaler/ChatTicker/MainText"), "line 21");
    // Back at the foot, the list follows again.
    screen->wheel(mid, -30);
    world->step(dt);
    EXPECT_EQ(chat("PublicList/Text" + std::to_string(shown - 1)), "line 21");
    talkers[1]->send(backend::ChannelType::Public, "line 22");
    untilPolled();
    EXPECT_EQ(chat("PublicList/Text" + std::to_string(shown - 1)), "line 22");

    // A command's answer shows at once in the whisper list, and the list scrolls back too.
    for (int i = 0; i < 4; ++i) {
        typeInto(std::string(kChat) + "Input", "/b nobody" + std::to_string(i), true);
        frames(0.1f);
    }
    const std::string unknown(Vaultmere::caption(
        "chat.info.noSuchName", korean() ? Vaultmere::Language::Korean : Vaultmere::Language::English));
    EXPECT_EQ(chat("WhisperList/Whisper" + std::to_string(social::kShownWhisperLines - 1)), unknown);
    eng::Object* whispers = at(std::string(kChat) + "WhisperList");
    const eng::Rect wr = eng::screenRectOf(*whispers);
    screen->wheel({wr.x + wr.w / 4, wr.y + wr.h / 2}, 1);
    world->step(dt);
    EXPECT_EQ(chat("WhisperList/WhisperName0"), "[info]");
    EXPECT_EQ(chat("WhisperList/Whisper0"), unknown);
}

// Ben whispers to Mina while her game is not running: the whisper waits for her and shows in her
// whisper list once her chat is open again, once only; the header names her channel from the start.
TEST_P(SocialRoad, AWhisperSentWhileThePlayerIsAwayReachesHerChat) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    backend::Chat& ben = joins("ben");
    std::vector<std::string> refused;
    ben.onWhisper = [&](const backend::ChatError& e, const backend::Participant&, const backend::Participant&,
                        const std::string&) {
        if (e.category != 0) refused.push_back(e.reason);
    };
    stop(); // Mina's game ends
    ben.whisper("Mina", "see you later");
    ben.poll();
    EXPECT_TRUE(refused.empty()) << refused.front();

    restart();
    ASSERT_EQ(runToNextScene(), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    untilPolled();
    tap("LobbyCanvas/Scaler/NavBar/SocialBtn");
    frames(0.2f);
    EXPECT_EQ(chat("Alias"), "Toy Box 1");
    EXPECT_EQ(chat("Count").substr(0, 2), "2/");
    EXPECT_EQ(
        chat("WhisperList/WhisperName0"),
        "[" +
            Vaultmere::formatCaption(Vaultmere::caption("chat.from", korean() ? Vaultmere::Language::Korean
                                                                              : Vaultmere::Language::English),
                                     {"ben"}) +
            "]");
    EXPECT_EQ(chat("WhisperList/Whisper0"), "see you later");
    check("chat with a whisper that waited", shot("social-chat-waited-whisper"));
    // Read once: the next start does not show it again.
    restart();
    ASSERT_EQ(runToNextScene(), 100.f);
    untilPolled();
    tap("LobbyCanvas/Scaler/NavBar/SocialBtn");
    frames(0.2f);
    EXPECT_EQ(chat("WhisperList/Whisper0"), "");
}

// After a match the lobby's chat still names the channel the player is in, with its members and the
// lines from before the match (the chat is the game's, not the lobby visit's).
// A whole match on the way: run in one language only, the chat page's captions are the other roads'.
class SocialRoadAcrossAMatch : public SocialRoad {};

TEST_P(SocialRoadAcrossAMatch, AfterAMatchTheChatHeaderStillNamesTheChannel) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    backend::Chat& ben = joins("ben");
    ben.send(backend::ChannelType::Public, "good luck");
    untilPolled();
    Player p(*this);
    ASSERT_NO_FATAL_FAILURE(p.fight(30));
    ASSERT_NO_FATAL_FAILURE(p.playToTheResult(true));
    screen->click(*tt::findRewardHub(*world)->BattleOver);
    ASSERT_TRUE(until([&] { return world->activeScene() == "Lobby"; }, 3)) << "not back in the lobby";
    ASSERT_NO_FATAL_FAILURE(p.backInTheLobby());
    untilPolled();
    tap("LobbyCanvas/Scaler/NavBar/SocialBtn");
    frames(0.2f);
    EXPECT_EQ(chat("Alias"), "Toy Box 1");
    EXPECT_EQ(chat("Count").substr(0, 2), "2/");
    EXPECT_EQ(chat("Participants/Member1"), "ben");
    EXPECT_EQ(chat("PublicList/Text0"), "good luck");
    check("chat after a match", shot("social-chat-after-match"));
}

// The battle panel's front display shows the deck's eight toys and the chosen castle; an arrow turns
// the castle display (wind and its swish while it turns, a puff, stars and the end sound when it lands),
// and the front castle follows the race chosen but not a locked one.
TEST_P(SocialRoad, TheCastlePickerTurnsAndTheFrontDisplayShowsTheDeck) {
    // The elves' castle built (level 2), as the castle panel's unlock would have left it on the server.
    ASSERT_NO_FATAL_FAILURE(toTheLobby([&](Vaultmere::GameSd& g) {
        g.ElfLv = 2;
        ASSERT_TRUE(store
                        ->operatorWrite(backend::transactionArgs(
                            {backend::update("toyCastle", g.toyCastleIndate).set("Elf", std::int64_t{2})}))
                        .ok());
    }));
    const std::string panel = "LobbyCanvas/Scaler/Main/Sub3/Scaler/";
    const Vaultmere::GameSd g = Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData");
    const std::string deck[] = {g.firstSlot, g.secondSlot, g.thirdSlot,   g.fourthSlot,
                                g.fifthSlot, g.sixthSlot,  g.seventhSlot, g.eighthSlot};
    const char* cells[] = {"firstSlot", "secondSlot", "thirdSlot",   "fourthSlot",
                           "fifthSlot", "sixthSlot",  "seventhSlot", "eighthSlot"};
    const char* pictures[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth"};
    for (int k = 0; k < 8; ++k) {
        eng::Object* pic = at(panel + "FrontArmy/" + cells[k] + "/" + pictures[k]);
        ASSERT_NE(pic, nullptr) << cells[k];
        EXPECT_EQ(pic->getComponent<eng::Image>()->sprite, "Common_Toy/SquarePic/" + deck[k]);
    }
    auto frontCastle = [&] { return at(panel + "FrontArmy/castle")->getComponent<eng::Image>()->sprite; };
    EXPECT_EQ(frontCastle(), "Castle/HUMAN");
    check("fight panel with its front display", shot("lobby-front-army"));

    const int swish = world->audio().plays("Sound/Lobby/CastleSwish");
    const int landed = world->audio().plays("Sound/Lobby/CastleTurnEnd");
    tap(panel + "RightArrow");
    frames(0.15f);
    EXPECT_TRUE(shown(panel + "CastleShow/Wind")) << "no wind while it turns";
    EXPECT_LT(at(panel + "CastleShow")->transform().localScale.x, 0.9f) << "the castle does not turn";
    EXPECT_EQ(world->audio().plays("Sound/Lobby/CastleSwish"), swish + 1);
    check("castle turning", shot("lobby-castle-turning"));
    frames(tt::kCastleTurnSeconds);
    EXPECT_FALSE(shown(panel + "CastleShow/Wind"));
    EXPECT_TRUE(shown(panel + "CastleShow/Puff"));
    EXPECT_TRUE(shown(panel + "CastleShow/STAR"));
    EXPECT_EQ(world->audio().plays("Sound/Lobby/CastleTurnEnd"), landed + 1);
    EXPECT_FLOAT_EQ(at(panel + "CastleShow")->transform().localScale.x, 1);
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").ground, "ELF");
    EXPECT_EQ(frontCastle(), "Castle/ELF");
    frames(tt::kCastlePuffSeconds);
    EXPECT_FALSE(shown(panel + "CastleShow/Puff"));
    // The undead castle is not built: stored locked, and the front castle stays the elves'.
    tap(panel + "RightArrow");
    frames(tt::kCastleTurnSeconds + tt::kCastlePuffSeconds + 0.1f);
    EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").ground, "UNDEADLOCK");
    EXPECT_EQ(frontCastle(), "Castle/ELF");
}

INSTANTIATE_TEST_SUITE_P(Languages, SocialRoad, ::testing::Values("English", "Korean"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(English, SocialRoadAcrossAMatch, ::testing::Values("English"),
                         [](const auto& info) { return std::string(info.param); });

// The tutorial's first lobby, in the test's language.
class TutorialLobby : public InLanguage<TutorialStage> {
  protected:
    void toTheTutorial() {
        startInLanguage();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");
        world->runFor(0.5f, dt);
        ASSERT_TRUE(hub()) << "no tutorial";
    }
    eng::Object* cell(int k) {
        return world->find(std::string("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox/Slot/") +
                           kDeckSlotNames[k]);
    }
    eng::Image* picture(int k) {
        eng::Object* c = cell(k);
        return c && c->childCount() > 1 ? c->child(1)->getComponent<eng::Image>() : nullptr;
    }
};

// The refill: the drag hint slides the second roster card's toy for a moment; the emptied deck is drawn
// empty (no pictures, no units, stars on the special slots) and each toy dropped into it is drawn at
// once, without the "already in your deck" refusal; then the glow on the battle panel's arrows while
// the tutorial talks about them, gone when it points at the fight button.
TEST_P(TutorialLobby, TheDeckRefillShowsItsHintAndEveryToyDropped) {
    ASSERT_NO_FATAL_FAILURE(toTheTutorial());
    const tt::tutorial::DeckNames deck = deckOf(saved());
    ASSERT_NO_FATAL_FAILURE(followTo("toyPlace"));
    eng::Object* slider = shownNamed("CardSlider");
    ASSERT_NE(slider, nullptr) << "no drag hint";
    eng::Object* second = world->find(kRosterContent)->child(1);
    EXPECT_EQ(slider->findChild("Slide")->getComponent<eng::Image>()->sprite,
              "Common_Toy/SquarePic/" + second->name());
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(picture(k), nullptr) << "the cell lost its picture";
        EXPECT_EQ(picture(k)->color.a, 0);
        const std::string mark = std::string("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox/Ability/") +
                                 std::array{"FirstAbility",   "SecondAbility", "ThirdAbility",
                                            "FourthAbility",  "FifthAbility",  "SixthAbility",
                                            "SeventhAbility", "EighthAbility"}[static_cast<std::size_t>(k)];
        EXPECT_EQ(text(mark + "/countAbility"), "0");
        if (k >= 4) {
            EXPECT_EQ(world->find(mark + "/varity")->getComponent<eng::Image>()->sprite, "Texture/star");
        }
    }
    // It slides from the card towards the deck.
    const eng::Vec2 from = eng::screenRectOf(*slider).center();
    world->runFor(0.5f, dt);
    EXPECT_GT(std::abs(eng::screenRectOf(*slider).center().y - from.y), 20) << "the hint does not move";
    check("refill with its drag hint", shot("tutorial-refill-hint"));
    world->runFor(3, dt);
    EXPECT_EQ(shownNamed("CardSlider"), nullptr) << "the hint stays";

    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(deck[static_cast<std::size_t>(k)]);
        ASSERT_NO_FATAL_FAILURE(dragToCell(deck[static_cast<std::size_t>(k)], k));
        EXPECT_EQ(world->find("LobbyCanvas/warning(Clone)"), nullptr) << "a drop was refused";
        ASSERT_NE(picture(k), nullptr);
        EXPECT_EQ(picture(k)->sprite, "Common_Toy/SquarePic/" + deck[static_cast<std::size_t>(k)]);
        EXPECT_EQ(picture(k)->color.a, 1);
        if (k == 3) check("refill half done", shot("tutorial-refill-half"));
    }
    EXPECT_EQ(stepName(), "speach13");

    ASSERT_NO_FATAL_FAILURE(followTo("speach22"));
    std::vector<eng::Color> first, later;
    for (const char* side : {"LeftArrow", "RightArrow"}) {
        eng::Object* arrow = world->find(std::string("LobbyCanvas/Scaler/Main/Sub3/Scaler/") + side);
        ASSERT_NE(arrow, nullptr);
        auto* a = arrow->getComponent<eng::Animator>();
        ASSERT_TRUE(a && a->controller()) << side << " does not glow";
        EXPECT_EQ(a->controller()->name, "Shine");
        first.push_back(arrow->getComponent<eng::Image>()->color);
    }
    world->runFor(0.5f, dt);
    for (const char* side : {"LeftArrow", "RightArrow"})
        later.push_back(world->find(std::string("LobbyCanvas/Scaler/Main/Sub3/Scaler/") + side)
                            ->getComponent<eng::Image>()
                            ->color);
    EXPECT_NE(first[0].g, later[0].g) << "the glow does not pulse";
    check("the arrows' glow", shot("tutorial-arrows-glow"));
    ASSERT_NO_FATAL_FAILURE(tapBubble());
    EXPECT_EQ(stepName(), "speach23");
    for (const char* side : {"LeftArrow", "RightArrow"}) {
        auto* a = world->find(std::string("LobbyCanvas/Scaler/Main/Sub3/Scaler/") + side)
                      ->getComponent<eng::Animator>();
        EXPECT_TRUE(!a || !a->controller()) << side << " still glows";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialLobby, ::testing::Values("English", "Korean"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
