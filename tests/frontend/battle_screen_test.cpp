// The battle as a player sees and drives it, off screen: every moment (placement, a move, an attack, a
// castle shot, the give-up dialog, the chat panel) passes the screen check; the deck slots, the give-up
// dialog and the chat take real clicks, typed text and keys through the front end's input; the back
// key closes what is open; the captions follow the language and no object name reaches the screen.
// With TT_SCREENSHOT_DIR set the moments are written there (the README's screenshots come from here).
#include "app/game_setup.h"
#include "frontend/screen_check.h"

#include "battle/battle_chat.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/presentation.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "records/save_notice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>

namespace {

class BattleScreen : public ::testing::Test {
  protected:
    void start(const char* language = "English",
               const std::function<void(const std::filesystem::path&)>& before = nullptr) {
        dir = std::filesystem::temp_directory_path() / ("tt_battle_screen_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        if (before) before(dir);
        front::Options o;
        o.seed = 11;
        world = std::make_unique<eng::World>(app::worldOptions(o, dir.string()));
        std::string error;
        ASSERT_TRUE(app::startSeededBattle(*world, language, error)) << error;
        screen = std::make_unique<front::ScreenSession>(*world);
        ASSERT_TRUE(screen->ok()) << screen->error();
        ASSERT_TRUE(world->runUntil([&] { return hub() && hub()->state().cycle.word() == "all"; }, 6));
    }
    void TearDown() override {
        screen.reset();
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    tt::BattleHub* hub() { return tt::findBattleHub(*world); }
    eng::Object& ui(const std::string& path) {
        eng::Object* o = world->find("Canvas")->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string text(const std::string& path) {
        auto* t = ui(path).getComponent<eng::Text>();
        return t ? t->text : "<no text>";
    }
    // A tap on a board tile where it is drawn.
    void tapTile(int x, int z) {
        eng::Object* t = hub()->tile({x, z});
        ASSERT_NE(t, nullptr);
        eng::Vec3 p = eng::Camera::main(*world)->worldToScreenPoint(t->transform().position());
        screen->click({p.x, p.y});
        world->runFor(0.1f);
    }
    void expectClean(const char* moment, const char* shot) {
        SCOPED_TRACE(moment);
        EXPECT_EQ(front::describe(screen->check({}, shot)), "");
    }
    std::vector<eng::Object*> units(tt::Side s) {
        std::vector<eng::Object*> out;
        if (auto* team = hub()->team(s))
            for (int i = 0; i < team->childCount(); ++i)
                out.push_back(team->child(i));
        return out;
    }
    std::string slotToy(int i) { return tt::findToyMagazine(*world)->deck(tt::Side::Red)[i].name; }
    // Places with real taps: a slot on the panel, then a tile of the own half.
    void placeByTaps() {
        for (auto [slot, x, z] : {std::tuple{0, 2, 8}, {1, 4, 8}, {4, 6, 8}, {6, 3, 9}}) {
            screen->click(ui("DashBoard/ToySlot/" + std::to_string(slot)));
            tapTile(x, z);
        }
        for (auto [tile, slot] : {std::pair{"47", 0}, {"27", 1}, {"66", 4}})
            hub()->blueTeamSpawnAI(tile, slot);
        world->runFor(0.5f);
    }
    void untilRedTurn() {
        ASSERT_TRUE(world->runUntil([&] { return hub()->state().cycle.word() == "red"; }, 40));
    }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_F(BattleScreen, APressedSlotShowsItsToyAndIsMarkedAndATapPlacesIt) {
    start();
    world->runFor(2.f); // past the placement banner
    expectClean("placement", "battle-placement.png");
    // The first slot is preselected: its figures are shown before any tap, the same a tap shows.
    const std::string figures[] = {text("DashBoard/MoveEn"), text("DashBoard/DamageNu"),
                                   text("DashBoard/LiveNu")};
    for (const std::string& f : figures)
        EXPECT_FALSE(f.empty()) << "a figure of the preselected toy is missing";
    screen->click(ui("DashBoard/ToySlot/0"));
    EXPECT_EQ(text("DashBoard/MoveEn"), figures[0]);
    EXPECT_EQ(text("DashBoard/DamageNu"), figures[1]);
    EXPECT_EQ(text("DashBoard/LiveNu"), figures[2]);
    for (int slot : {3, 6, 1}) {
        SCOPED_TRACE(slot);
        screen->click(ui("DashBoard/ToySlot/" + std::to_string(slot)));
        EXPECT_EQ(hub()->targetStatue, slot);
        EXPECT_EQ(text("DashBoard/SelectedName").rfind(slotToy(slot) + " · ", 0), 0u)
            << text("DashBoard/SelectedName");
        eng::Rect mark = eng::screenRectOf(ui("DashBoard/SlotMark"));
        EXPECT_TRUE(
            mark.contains(eng::screenRectOf(ui("DashBoard/ToySlot/" + std::to_string(slot))).center()));
    }
    const std::size_t before = units(tt::Side::Red).size();
    tapTile(4, 9);
    ASSERT_EQ(units(tt::Side::Red).size(), before + 1);
    auto* placed = units(tt::Side::Red).back();
    bool husk = false;
    for (int i = 0; i < placed->childCount(); ++i)
        husk = husk || placed->child(i)->name() == slotToy(1);
    EXPECT_TRUE(husk) << "the unit placed is not the slot's toy";
}

TEST_F(BattleScreen, MoveAttackAndCastleShotPassTheCheckAndATappedUnitIsRingedWithItsDetails) {
    start();
    placeByTaps();
    untilRedTurn();
    world->runFor(2.f);
    tapTile(4, 8);
    auto* ring = world->find("SelectedRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeSelf()) << "the selected unit is not ringed";
    {
        // The unit picked to move shows its details on the panel.
        eng::Object* own = nullptr;
        for (auto* b : units(tt::Side::Red))
            if (std::abs(b->transform().position().x - 4) < 0.1f &&
                std::abs(b->transform().position().z - 8) < 0.1f)
                own = b;
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(text("DashBoard/LiveNu"), std::to_string(own->getComponent<tt::toy>()->lives));
        EXPECT_EQ(text("DashBoard/MoveEn"), std::to_string(own->getComponent<tt::toy>()->moveEnergy));
    }
    expectClean("move", "battle-move.png");

    // Holding a finger on an enemy shows its details on the panel.
    eng::Object* enemy = units(tt::Side::Blue).front();
    eng::Vec3 p = eng::Camera::main(*world)->worldToScreenPoint(enemy->transform().position());
    screen->press({p.x, p.y});
    world->runFor(0.1f);
    const auto* u = enemy->getComponent<tt::toy>();
    EXPECT_EQ(text("DashBoard/LiveNu"), std::to_string(u->lives));
    EXPECT_NE(text("DashBoard/SelectedName").find("Lv " + std::to_string(u->level)), std::string::npos);
    screen->release();

    // The castle's shot: hold a finger on the own castle until it aims, then let go.
    eng::Object* castle = world->find("RedCastle");
    ASSERT_NE(castle, nullptr);
    eng::Vec3 c = eng::Camera::main(*world)->worldToScreenPoint(castle->transform().position());
    screen->press({c.x, c.y});
    world->runFor(1.2f);
    screen->release();
    world->runFor(0.3f);
    expectClean("castle shot", "battle-castle-shot.png");

    world->runFor(2.5f);
    screen->click(ui("TwoButton/EndTurn"));
    ASSERT_TRUE(world->runUntil([&] { return hub()->state().cycle.attacking(); }, 3));
    world->runFor(1.8f);
    expectClean("attack", "battle-attack.png");
}

TEST_F(BattleScreen, TheGiveUpDialogShowsBothButtonsAndGivesUpWithRealClicks) {
    start();
    hub()->setRules({.giveUpTurn = 0}); // the give-up button is offered from the first turn on
    placeByTaps();
    untilRedTurn();
    world->runFor(2.5f);
    screen->click(ui("TwoButton/EndTurn"));
    ASSERT_TRUE(world->runUntil([&] { return ui("ThreeButton").activeSelf(); }, 2));
    ASSERT_TRUE(world->runUntil(
        [&] { return hub()->state().cycle.word() == "red" && !hub()->state().cycle.attacking(); }, 60));

    auto dialog = [&] { return world->find("Canvas")->findChild("giveUpBattle(Clone)"); };
    screen->click(ui("ThreeButton/GiveUp"));
    ASSERT_NE(dialog(), nullptr);
    world->runFor(0.3f);
    expectClean("give-up dialog", "battle-give-up.png");
    EXPECT_EQ(text("giveUpBattle(Clone)/Ok/Caption"), "Give up");
    EXPECT_EQ(text("giveUpBattle(Clone)/Cancel/Caption"), "Cancel");

    // Cancel and the back key both close it without giving up.
    screen->click(ui("giveUpBattle(Clone)/Cancel"));
    world->runFor(0.4f);
    EXPECT_EQ(dialog(), nullptr);
    screen->click(ui("ThreeButton/GiveUp"));
    ASSERT_NE(dialog(), nullptr);
    screen->key(SDLK_ESCAPE);
    world->runFor(0.4f);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(hub()->castle(tt::Side::Red)->giveUp);

    screen->click(ui("ThreeButton/GiveUp"));
    ASSERT_NE(dialog(), nullptr);
    screen->click(ui("giveUpBattle(Clone)/Ok"));
    EXPECT_TRUE(hub()->castle(tt::Side::Red)->giveUp) << "Ok did not give up";
    // The banner names the player who gave up, not a side.
    const std::string me = tt::findToyMagazine(*world)->nickMn;
    ASSERT_FALSE(me.empty());
    EXPECT_EQ(text("GiveUp(Clone)/CenterTextRed"), me + " gave up");
    world->runFor(0.4f);
    EXPECT_EQ(dialog(), nullptr);

    // The match ends with the drain; the end offers the way back, and a tap on it reaches the lobby.
    tt::registerLobby(*world);
    ASSERT_TRUE(world->runUntil([&] { return hub()->matchOver(); }, 60));
    eng::Object* back = nullptr;
    ASSERT_TRUE(world->runUntil(
        [&] {
            eng::Object* end = world->find("EndCanvas");
            back = end && end->activeInHierarchy() ? end->findChild("BattleOver") : nullptr;
            return back != nullptr;
        },
        10));
    world->runFor(0.5f);
    EXPECT_EQ(front::describe(screen->check({}, "battle-over.png")), "");
    screen->click(*back);
    world->runFor(0.2f);
    EXPECT_NE(world->find("LobbyCanvas"), nullptr) << "the end's button did not lead to the lobby";
}

TEST_F(BattleScreen, TheChatFieldTakesAClickAndATypedLineAndThePanelCloses) {
    start();
    world->runFor(2.f);
    eng::Object& back = ui("Chat/ChatBack");
    auto* field = ui("Chat/ChatBack/ChatInput").getComponent<eng::InputField>();
    screen->click(ui("Chat/ChatButton"));
    ASSERT_TRUE(back.activeSelf());
    expectClean("chat panel", "battle-chat.png");

    screen->click(ui("Chat/ChatBack/ChatInput"));
    ASSERT_TRUE(field->focused()) << "a click does not reach the chat field";
    screen->typeText("gg 잘 부탁해요");
    screen->key(SDLK_RETURN);
    EXPECT_FALSE(back.activeSelf()) << "the panel stays open after sending";
    EXPECT_EQ(text("Chat/MyBubble/Image/Text"), "gg 잘 부탁해요");
    EXPECT_TRUE(field->text().empty());

    // The send button sends too; the close button and the back key close the panel unsent.
    screen->click(ui("Chat/ChatButton"));
    screen->click(ui("Chat/ChatBack/ChatInput"));
    screen->typeText("hello");
    screen->click(ui("Chat/ChatBack/Send"));
    EXPECT_FALSE(back.activeSelf());
    EXPECT_EQ(text("Chat/MyBubble/Image/Text"), "hello");
    for (auto close : {+[](front::ScreenSession&s, eng::Object&panel) { s.click(*panel.findChild("Close")); },
                       +[](front::ScreenSession&s, eng::Object&) { s.key(SDLK_ESCAPE); }}) {
        screen->click(ui("Chat/ChatButton"));
        screen->click(ui("Chat/ChatBack/ChatInput"));
        screen->typeText("unsent");
        close(*screen, back);
        EXPECT_FALSE(back.activeSelf());
        EXPECT_FALSE(field->focused());
        EXPECT_EQ(text("Chat/MyBubble/Image/Text"), "hello");
        field->setText("");
    }
}

// What the screen shows, in each language: the captions of the language, and never an object's name.
TEST_F(BattleScreen, CaptionsFollowTheLanguageAndNoObjectNameIsShown) {
    struct Case {
        const char* language;
        const char* endTurn;
        const char* chat;
    } cases[] = {{"English", "End turn", "Chat"}, {"Korean", "턴 종료", "채팅"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        start(c.language);
        world->runFor(0.2f);
        EXPECT_EQ(text("TwoButton/EndTurn/Caption"), c.endTurn);
        EXPECT_EQ(text("Chat/ChatButton/Caption"), c.chat);
        EXPECT_EQ(world->find("Canvas")->findChild("toyPlace(Clone)/Title")->getComponent<eng::Text>()->text,
                  Vaultmere::caption("banner.place", Vaultmere::languageFromName(c.language)));
        world->runFor(2.f); // past the placement banner
        screen->click(ui("Chat/ChatButton"));
        std::set<std::string> names;
        std::vector<eng::Object*> stack(world->roots().begin(), world->roots().end());
        std::vector<std::string> shown;
        while (!stack.empty()) {
            eng::Object* o = stack.back();
            stack.pop_back();
            names.insert(o->name());
            if (o->activeInHierarchy()) {
                if (auto* t = o->getComponent<eng::Text>(); t && !t->text.empty()) shown.push_back(t->text);
                if (auto* f = o->getComponent<eng::InputField>()) shown.push_back(f->placeholder);
                if (auto* s = o->getComponent<eng::Shape>(); s && s->label.size() > 2)
                    shown.push_back(s->label);
            }
            for (int i = 0; i < o->childCount(); ++i)
                stack.push_back(o->child(i));
        }
        // A caption may happen to be a word an object is also named by ("Chat"); anything else is a name.
        const auto language = Vaultmere::languageFromName(c.language);
        auto isCaption = [&](const std::string& s) {
            for (const auto& e : Vaultmere::allCaptions())
                if (Vaultmere::caption(e.key, language) == s) return true;
            return false;
        };
        // Counts and times are numbers, whatever a tile or a slot happens to be called.
        auto isNumber = [](const std::string& s) {
            return s.find_first_not_of("0123456789:") == std::string::npos;
        };
        for (const std::string& s : shown)
            EXPECT_TRUE(names.count(s) == 0 || isCaption(s) || isNumber(s))
                << "an object's name is on screen: " << s;
        expectClean("chat panel", c.language == std::string("Korean") ? "battle-chat-ko.png" : "");
        screen.reset();
        world.reset();
    }
}

// The top bar counts the turns, so the draw after the last comes as no surprise: the counter starts at
// the first turn, follows each turn and is marked for the last few; the count at the top right is
// labelled as the opponent's.
TEST_F(BattleScreen, TheTopBarCountsTheTurnsAndMarksTheLastOnes) {
    struct Case {
        const char* language;
        const char* first;
        const char* late;
        const char* enemyLeft;
        const char* shot;
    } cases[] = {{"English", "Turn 1 / 30", "Turn 29 / 30", "Enemy toys left", "battle-hud.png"},
                 {"Korean", "턴 1 / 30", "턴 29 / 30", "상대 남은 토이", "battle-hud-ko.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        start(c.language);
        placeByTaps();
        ASSERT_NO_FATAL_FAILURE(untilRedTurn());
        world->runFor(2.f); // past the turn's banner
        EXPECT_EQ(text("TurnCounter"), c.first);
        EXPECT_EQ(text("DashBoard/EnemyLeftLabel"), c.enemyLeft);
        expectClean("first turn", c.shot);
        const eng::Color early = eng::testkit::colorAt(*world, "Canvas/TurnCounter");
        // Late in the match: the next turn is the 29th of 30.
        tt::BattleState late = hub()->state();
        late.turn = hub()->state().maxTurn - 2;
        hub()->standAt(late);
        screen->click(ui("TwoButton/EndTurn"));
        ASSERT_TRUE(world->runUntil([&] { return hub()->state().cycle.word() == "blue"; }, 40));
        EXPECT_EQ(text("TurnCounter"), c.late);
        EXPECT_FALSE(eng::testkit::colorAt(*world, "Canvas/TurnCounter") == early)
            << "the last turns are not marked";
        screen.reset();
        world.reset();
    }
}

// A turn in which the player does nothing is followed by a short one, and the player is told so when it
// starts: its banner carries the short-turn line and the clock starts at ten seconds, not the full turn.
TEST_F(BattleScreen, AnIdleTurnIsFollowedByAShortTurnItsBannerAnnounces) {
    for (const auto& [language, shot] :
         {std::pair{"English", "battle-short-turn.png"}, std::pair{"Korean", "battle-short-turn-ko.png"}}) {
        SCOPED_TRACE(language);
        start(language);
        placeByTaps();
        ASSERT_NO_FATAL_FAILURE(untilRedTurn());
        EXPECT_FALSE(ui("RedTurn(Clone)/Lock").activeSelf()) << "the first turn is a full one";
        // The player lets the clock run out without a move (ending the turn by its button is an act).
        ASSERT_TRUE(world->runUntil([&] { return hub()->state().cycle.word() == "blue"; }, 40));
        ASSERT_NO_FATAL_FAILURE(untilRedTurn());
        world->runFor(0.5f);
        eng::Object& lock = ui("RedTurn(Clone)/Lock");
        EXPECT_TRUE(lock.activeInHierarchy()) << "the short turn comes unannounced";
        EXPECT_EQ(lock.getComponent<eng::Text>()->text,
                  Vaultmere::caption("banner.shortTurn", Vaultmere::languageFromName(language)));
        const std::string clock = text("Timer");
        EXPECT_TRUE(clock == "00:10" || clock == "00:09") << clock;
        expectClean("short turn", shot);
        screen.reset();
        world.reset();
    }
}

TEST_F(BattleScreen, TheOpponentLeftDialogShowsBothChoicesInTheLanguage) {
    for (const char* language : {"English", "Korean"}) {
        SCOPED_TRACE(language);
        start(language);
        // Shown as the hub shows it when the room empties (online only).
        eng::Object* d = world->instantiate("Load/userOutBattle", world->find("Canvas"));
        ASSERT_NE(d, nullptr);
        d->setActive(true);
        world->runFor(2.f);
        const auto lang = Vaultmere::languageFromName(language);
        EXPECT_EQ(d->findChild("Win/Caption")->getComponent<eng::Text>()->text,
                  Vaultmere::caption("userOut.win", lang));
        EXPECT_EQ(d->findChild("Keep/Caption")->getComponent<eng::Text>()->text,
                  Vaultmere::caption("userOut.keep", lang));
        EXPECT_EQ(front::describe(screen->check()), "");
        screen->key(SDLK_ESCAPE);
        world->runFor(0.4f);
        EXPECT_EQ(world->find("Canvas")->findChild("userOutBattle(Clone)"), nullptr)
            << "the back key left it open";
        screen.reset();
        world.reset();
    }
}

TEST_F(BattleScreen, ADamagedSaveIsToldToThePlayerAndTheNoticeClosesWithAClick) {
    start("English", [](const std::filesystem::path& d) {
        std::filesystem::create_directories(d);
        std::ofstream(d / "SoundData.json") << "{ this is not a save";
    });
    world->runFor(0.2f);
    auto* notice = world->find("SaveNotice")->getComponent<Vaultmere::SaveNotice>();
    ASSERT_NE(notice->shown(), nullptr) << "nothing tells the player the save was set aside";
    EXPECT_TRUE(std::filesystem::exists(dir / "SoundData.json.bad"));
    EXPECT_EQ(notice->shown()->findChild("Text")->getComponent<eng::Text>()->text,
              Vaultmere::caption("startup.saveReset", Vaultmere::Language::English));
    EXPECT_EQ(world->log().count(eng::LogKind::Exception, "SoundData.json is damaged"), 1);
    front::ScreenCheckOptions damaged; // the damaged file's report is the point here
    damaged.loggedErrorsFail = false;
    EXPECT_EQ(front::describe(screen->check(damaged)), "");
    screen->click(*notice->shown()->findChild("Ok"));
    EXPECT_EQ(notice->shown(), nullptr);
}

TEST(GameStart, AFolderThatCannotHoldFilesIsRefusedAndAWritableOneIsTaken) {
    auto base = std::filesystem::temp_directory_path() / ("tt_start_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    std::ofstream(base / "a-file") << "x";
    EXPECT_NE(app::dataFolderProblem((base / "a-file").string()), "");
    EXPECT_NE(app::dataFolderProblem((base / "a-file" / "below").string()), "");
    EXPECT_EQ(app::dataFolderProblem((base / "fresh").string()), "");
    EXPECT_TRUE(std::filesystem::is_directory(base / "fresh"));
    EXPECT_TRUE(std::filesystem::is_empty(base / "fresh")) << "the probe file was left behind";

    // The language asked for once is the player's choice at the next start too.
    for (const char* asked : {"Korean", "English"}) {
        {
            eng::WorldOptions o;
            o.dataDir = base / "fresh";
            eng::World w(o);
            EXPECT_EQ(app::chooseLanguage(w, asked), asked);
        }
        eng::WorldOptions o;
        o.dataDir = base / "fresh";
        eng::World again(o);
        EXPECT_EQ(app::chooseLanguage(again, ""), asked);
    }
    std::filesystem::remove_all(base);
}

} // namespace
