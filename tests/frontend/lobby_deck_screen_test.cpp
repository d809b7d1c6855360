// The deck panel and the race picker in the lobby as the player sees them, in English and Korean: a
// roster card dragged into the deck, the race turned with the arrows (a locked castle refused by the
// fight button), each screen checked and, with TT_SCREENSHOT_DIR set, written there.
#include "frontend/screen_check.h"

#include "cards/deck_editor.h"
#include "cards/toy_bench.h"
#include "cards/toy_panel.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/castle_picker.h"
#include "lobby/deck_rules.h"
#include "lobby/deck_screens.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "records/saver.h"
#include "startup/loading.h"

#include <gtest/gtest.h>

namespace {

using Vaultmere::Language;

// Drives the lobby by simulated clicks and judges the outcome mostly by the record stored
// afterwards. SetUp stores an account and its toy stats, loads the lobby scene on them and opens a
// screen session, which the helpers then click, check and read through. The first two tests work
// on that World; the last builds a second World with its own session and takes only the stored
// record from the fixture. Every test runs once per language.
class DeckScreen : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        Vaultmere::GameSd g = toybench::newAccount();
        g.userName = GetParam() == Language::Korean ? "미나" : "Mina";
        g.userLv = 3;
        g.Tutorial = true;
        // Only Human and Undead get a level here. The picker tests rely on that: one step right of
        // HUMAN stores ELFLOCK, two steps store UNDEAD with castle "2".
        g.HumanLv = 1;
        g.UndeadLv = 2;
        g.ground = "HUMAN";
        g.castle = "1";
        // Rania is in none of the eight deck slots below, so her card can be dragged in from the
        // roster.
        g.RaniaCo = 1;
        const char* names[] = {"Adam", "Vudoz", "Justin", "Edgar", "Baba", "Esteban", "Eve", "Farrell"};
        int k = 0;
        // Each word is the prefix of four record fields, and k walks the names in step with it:
        // "second" puts Vudoz in secondSlot, "fifth" puts Baba in fifthSlot. Every name must be
        // one findToy knows, since its result is used directly.
        for (const char* w : {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"}) {
            const auto stats = toybench::statsFor(Vaultmere::findToy(names[k])->statIndex);
            Vaultmere::setText(g, std::string(w) + "Slot", names[k]);
            Vaultmere::setText(g, std::string(w) + "Tag", stats.vs);
            Vaultmere::setInt(g, std::string(w) + "CO", stats.qt);
            Vaultmere::setInt(g, std::string(w) + "LV", 1);
            ++k;
        }
        g.EdgarCo = 1;
        // Stats are stored for the whole roster, not just the deck; toys with a negative statIndex
        // are passed over.
        for (const auto& t : Vaultmere::toys())
            if (t.statIndex >= 0)
                Vaultmere::saveToyStats(Vaultmere::Saver::of(world), t.name, toybench::statsFor(t.statIndex));
        // The record has to be stored before the scene loads, because the lobby starts from what
        // the Saver holds. A failed ASSERT here also keeps the test body from running.
        ASSERT_TRUE(Vaultmere::Saver::of(world).Save(g, "gameData"));
        Vaultmere::setLanguage(world, GetParam());
        startup::registerStartup(world);
        tt::registerLobby(world);
        tt::registerDeckEditor(world);
        world.loadScene(tt::kLobbyScene);
        world.step(1.f / 60);
        screen = std::make_unique<front::ScreenSession>(world);
        ASSERT_TRUE(screen->ok()) << screen->error();
        screen->frames(20);
    }
    // Drops the session while the World it was opened on still exists.
    void TearDown() override { screen.reset(); }
    std::string shot(const char* name) const {
        return std::string(name) + (GetParam() == Language::Korean ? "-ko.png" : "-en.png");
    }
    void expectClean(const char* name) {
        // Comparing the description with an empty string makes a failure print what the check
        // found.
        EXPECT_EQ(front::describe(screen->check({}, shot(name))), "") << name;
    }
    eng::Object& ui(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(world, "LobbyCanvas/Scaler/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Loads the record afresh on each call, so tests see what was really stored and not a copy
    // held in memory.
    Vaultmere::GameSd file() { return Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData"); }
    void closeWarning() {
        for (ui::InfoOuter* io : world.findComponents<ui::InfoOuter>())
            if (eng::Object* board = io->warningBoard.get())
                if (eng::Object* close = board->findChild("Close")) screen->click(*close);
        screen->frames(5);
    }
    // Returns the LoadLine of the last InfoOuter found, or an empty string when there is none.
    std::string openBoard() {
        std::string last;
        for (ui::InfoOuter* io : world.findComponents<ui::InfoOuter>())
            last = io->LoadLine;
        return last;
    }

    eng::World world;
    std::unique_ptr<front::ScreenSession> screen;
};

TEST_P(DeckScreen, TheRacePickerStoresTheRaceAndALockedCastleIsRefused) {
    const std::string battle = "Main/Sub3/Scaler/";
    expectClean("castle-picker");
    screen->click(ui(battle + "RightArrow"));
    EXPECT_EQ(file().ground, "ELFLOCK");
    EXPECT_EQ(file().castle, "1") << "a locked race keeps the castle level chosen before";
    EXPECT_TRUE(ui(battle + "CastleShow/Lock").activeInHierarchy());
    screen->click(ui(battle + "GoFight"));
    EXPECT_EQ(openBoard(), tt::kPuzzleLockBoard);
    // The refusal has two halves: the warning board is up, and no MatchingLine was created.
    EXPECT_FALSE(world.find("MatchingLine"));
    // The board has to go first, so that the next check sees the locked picker itself.
    closeWarning();
    expectClean("castle-picker-locked");
    screen->click(ui(battle + "RightArrow"));
    EXPECT_EQ(file().ground, "UNDEAD");
    EXPECT_EQ(file().castle, "2");
    EXPECT_FALSE(ui(battle + "CastleShow/Lock").activeInHierarchy());
    // Two steps, because the way back from UNDEAD passes the locked Elf castle again.
    screen->click(ui(battle + "LeftArrow"));
    screen->click(ui(battle + "LeftArrow"));
    EXPECT_EQ(file().ground, "HUMAN");
    EXPECT_EQ(file().castle, "1");
}

// The middle side lives while the fight panel shows: leaving the panel destroys it, coming back makes a
// new one whose picker starts from the race stored meanwhile, and whose arrows step once a tap.
TEST_P(DeckScreen, TheMiddleSideIsMadeAgainWhenTheFightPanelShowsAgain) {
    const std::string battle = "Main/Sub3/Scaler/";
    eng::Object* first = world.find("middleSide");
    ASSERT_TRUE(first);
    screen->click(ui(battle + "RightArrow"));
    screen->click(ui(battle + "RightArrow"));
    EXPECT_EQ(file().ground, "UNDEAD");

    screen->click(ui("NavBar/ToyBtn"));
    screen->frames(30);
    EXPECT_FALSE(world.find("middleSide")) << "the middle side outlived its panel";
    screen->click(ui("NavBar/BattleBtn"));
    screen->frames(30);
    eng::Object* again = world.find("middleSide");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->transform().position(), (eng::Vec3{-500, 24, 600}));
    auto* picker = again->findChild("BATTLE")->getComponent<tt::BattleCastle>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->statue, 2) << "the new picker starts from the stored race";
    EXPECT_EQ(ui(battle + "CastleShow").getComponent<eng::Image>()->sprite, "Castle/UNDEAD");
    EXPECT_EQ(eng::testkit::textAt(world, "LobbyCanvas/Scaler/" + battle + "RaceName"),
              Vaultmere::captionFor(world, "race.UNDEAD"));
    // A handler left over from the destroyed picker would show here: a tap handled twice would go
    // from UNDEAD past ELFLOCK to HUMAN.
    screen->click(ui(battle + "LeftArrow"));
    EXPECT_EQ(file().ground, "ELFLOCK") << "one tap, one step";
    screen->click(ui(battle + "RightArrow"));
    EXPECT_EQ(file().ground, "UNDEAD");
    EXPECT_EQ(file().castle, "2");
}

// The toy panel with its roster, as the roster's own screens draw it, with the deck panel below the list.
TEST_P(DeckScreen, ARosterCardDraggedIntoTheDeckIsSaved) {
    // Separate from the fixture's World, so file(), openBoard() and expectClean() don't apply to
    // it; the lambdas below do their work on w and s.
    eng::World w;
    Vaultmere::setLanguage(w, GetParam());
    tt::registerDeckScreens(w);
    toybench::Bench bench{w};
    Vaultmere::GameSd g = Vaultmere::Saver::of(world).Load<Vaultmere::GameSd>("gameData");
    bench.prepare(g);
    bench.open();
    eng::Object* box = bench.panel->findChild(tt::kDeckBoxName);
    ASSERT_TRUE(box);
    box->send("FirstPanel");
    front::ScreenSession s(w);
    ASSERT_TRUE(s.ok()) << s.error();
    s.frames(10);
    auto load = [&] { return Vaultmere::Saver::of(w).Load<Vaultmere::GameSd>("gameData"); };
    auto clean = [&](const char* name) { EXPECT_EQ(front::describe(s.check({}, shot(name))), "") << name; };
    EXPECT_EQ(box->findChild("Slot/secondSlot")->child(1)->name(), "Vudoz");
    clean("deck-panel");

    // Rania held a moment and dragged onto the second cell.
    s.press(eng::screenRectOf(bench.card("Rania")).center());
    // The card is held still for these frames before it moves; the deck cell's card further down
    // is dragged without such a wait.
    s.frames(30);
    s.moveTo(eng::screenRectOf(*box->findChild("Slot/secondSlot")).center(), 10);
    // Checked before the release, so the picture shows the card in mid-drag.
    clean("deck-drag");
    s.release();
    s.frames(5);
    EXPECT_EQ(load().secondSlot, "Rania");
    EXPECT_EQ(box->findChild("Slot/secondSlot")->child(1)->name(), "Rania");

    // The fifth cell's rook dragged onto the first cell: only pawns stand there, so nothing moves.
    s.press(eng::screenRectOf(*box->findChild("Slot/fifthSlot")).center());
    s.moveTo(eng::screenRectOf(*box->findChild("Slot/firstSlot")).center(), 10);
    s.release();
    s.frames(10);
    std::string board;
    for (ui::InfoOuter* io : w.findComponents<ui::InfoOuter>())
        board = io->LoadLine;
    EXPECT_EQ(board, tt::kOnlyPawnBoard);
    // Both cells are read back, which rules out a swap as well as an overwrite.
    EXPECT_EQ(load().fifthSlot, "Baba");
    EXPECT_EQ(load().firstSlot, "Adam");
}

INSTANTIATE_TEST_SUITE_P(Languages, DeckScreen, ::testing::Values(Language::English, Language::Korean),
                         [](const ::testing::TestParamInfo<Language>& i) {
                             // The returned text becomes the last part of the test's name, so it
                             // must be unique per language and free of spaces.
                             return i.param == Language::Korean ? "Korean" : "English";
                         });

} // namespace
