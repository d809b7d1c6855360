// The lobby's castle panel as the player drives it, drawn off screen: the puzzle board, the browser's
// arrows, the unlock of a locked race, the info popup's upgrade and the celebration, all by taps at what
// is drawn, in English and Korean; the screen check passes on each. With TT_SCREENSHOT_DIR set the
// screens are written there (docs/screenshots/).
#include <gtest/gtest.h>

#include "economy/castle_panel.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "frontend/lobby_account.h"
#include "frontend/screen_check.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "previews/castle_preview_slot.h"
#include "records/captions.h"
#include "records/field.h"
#include "records/saver.h"
#include "services/backend/world_client.h"
#include "services/backend_fixture.h"
#include "services/losing_service.h"
#include "startup/loading.h"

namespace {

class CastleScreen : public betest::BackendTest {
  protected:
    // Human at level 3 with four of each piece, Elf locked with one of each, 5000 time chips; the same
    // on the server and the phone.
    void start(Vaultmere::Language language, backend::Service* through = nullptr) {
        session = std::make_unique<lobbytest::LobbySession>();
        world = &session->world;
        eng::World& w = *world;
        session->faults = std::make_unique<backend::FaultService>(through ? *through : *service);
        backend::Client& c = backend::attach(w, *session->faults);
        lobbytest::Rows rows;
        rows.toyCastle = {{"Human", std::int64_t{3}}, {"Elf", std::int64_t{0}}};
        rows.userInfo = {{"timeChip", std::int64_t{5000}}};
        for (int i = 1; i <= 9; ++i) {
            const std::string n = std::to_string(i);
            rows.toyCastle.push_back({"hcastle" + n, std::int64_t{4}});
            rows.toyCastle.push_back({"ecastle" + n, std::int64_t{1}});
        }
        Vaultmere::GameSd g =
            lobbytest::signUp(*service, c, "id_castle_" + std::to_string(++players), "Mina", std::move(rows));
        g.userLv = 7;
        g.userT = 5000;
        g.ground = "HUMAN";
        g.castle = "3";
        g.HumanLv = 3;
        for (int i = 1; i <= 9; ++i) {
            Vaultmere::setInt(g, "hCastle" + std::to_string(i), 4);
            Vaultmere::setInt(g, "eCastle" + std::to_string(i), 1);
        }
        Vaultmere::CastleSd chart;
        for (char r : {'H', 'E', 'U', 'G'})
            for (int n = 1; n <= 13; ++n) {
                const std::string s(1, r), l = std::to_string(n);
                Vaultmere::setInt(chart, s + "cLi" + l, 1000 + 100 * n);
                Vaultmere::setInt(chart, s + "cAa" + l, 50 + 5 * n);
                Vaultmere::setInt(chart, s + "cAe" + l, n);
                Vaultmere::setInt(chart, s + "neTi" + l, 300 * n);
            }
        chart.EneTi0 = 2500;
        ASSERT_TRUE(Vaultmere::Saver::of(w).Save(chart, "CastleData"));
        Vaultmere::setLanguage(w, language);
        startup::registerStartup(w);
        tt::registerCastlePanel(w);
        tt::installCastlePreviewSlot(w);
        session->screen = lobbytest::openLobby(w, g, 20);
        screen = session->screen.get();
    }
    void TearDown() override {
        if (session) session->close();
        session.reset();
        BackendTest::TearDown();
    }
    eng::Object& at(const std::string& path) {
        eng::Object* o = eng::testkit::objectAt(*world, "LobbyCanvas/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    eng::Object& panel(const std::string& path) { return at("Scaler/Main/Sub2/Scaler/" + path); }
    std::string text(eng::Object& o) { return o.getComponent<eng::Text>()->text; }
    tt::LobbySv& lobby() { return *tt::findLobbySv(*world); }
    std::int64_t server(const char* table, const char* column) {
        return own(backend::client(*world), table, column);
    }
    void tap(eng::Object& o) {
        screen->click(o);
        screen->frames(5);
    }
    // An arrow, and the roll it starts played out.
    void roll(eng::Object& arrow) {
        tap(arrow);
        screen->frames(30);
    }
    std::string shot(const char* name, bool ko) { return std::string(name) + (ko ? "-ko.png" : ".png"); }

    int players = 0;
    std::unique_ptr<lobbytest::LobbySession> session; // one a start: each language on a fresh account
    eng::World* world = nullptr;
    front::ScreenSession* screen = nullptr;
};

TEST_F(CastleScreen, ARaceUnlocksUpgradesCelebratesAndReachesTheDeck) {
    for (auto language : {Vaultmere::Language::English, Vaultmere::Language::Korean}) {
        const bool ko = language == Vaultmere::Language::Korean;
        SCOPED_TRACE(ko ? "Korean" : "English");
        start(language);
        tap(at("Scaler/NavBar/CastleBtn"));
        ASSERT_TRUE(panel("Puzzle").activeInHierarchy());
        EXPECT_EQ(text(panel("Level")), "Lv.3");
        EXPECT_EQ(text(panel("Puzzle/Slot9/pieceT")), "4/3");
        EXPECT_EQ(front::describe(screen->check({}, shot("castle-board", ko))), "");

        // The right arrow rolls to the locked Elf castle (a second press during the roll is ignored);
        // its lock, which can be opened, shakes; it asks, and the unlock spends and raises it.
        tap(panel("Right"));
        EXPECT_EQ(text(panel("Level")), "Lv.3") << "the race shown changes half way through the roll";
        tap(panel("Right"));
        screen->frames(30);
        EXPECT_FALSE(panel("Level").activeInHierarchy());
        EXPECT_EQ(text(panel("Puzzle/Slot1/pieceT")), "1/1");
        EXPECT_EQ(front::describe(screen->check({}, shot("castle-browser-locked", ko))), "");
        ASSERT_TRUE(world->runUntil(
            [&] { return panel("Lock").getComponent<eng::RectTransform>()->anchoredPosition.x != 0; }, 2.f))
            << "an openable lock shakes";
        tap(panel("Lock"));
        EXPECT_EQ(front::describe(screen->check({}, shot("castle-unlock", ko))), "");
        tap(at("CastleUnlockAsk/Shade/window/button"));
        EXPECT_EQ(lobby().record().ElfLv, 1);
        EXPECT_EQ(lobby().record().eCastle1, 0);
        EXPECT_EQ(lobby().record().userT, 2000) << "the castle chart's Elf price, as the server charges it";
        EXPECT_EQ(server("toyCastle", "Elf"), 1);
        EXPECT_EQ(server("toyCastle", "ecastle9"), 0);
        EXPECT_EQ(server("userInfo", "timeChip"), 2000);
        EXPECT_EQ(text(panel("Level")), "Lv.1");
        EXPECT_EQ(lobby().record().castle, "3") << "browsing to another race leaves the deck's castle alone";
        EXPECT_NE(eng::testkit::objectAt(*world, "LobbyCanvas/Scaler/Main/Sub2/Scaler/LockOpening"), nullptr)
            << "the lock opens";
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kCastleUnlockClip), 0);
        screen->frames(40);
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/Scaler/Main/Sub2/Scaler/LockOpening"), nullptr);

        // The Elf's popup shows its range but no arrow count (it casts).
        tap(panel("Info"));
        ASSERT_NE(world->find("ElfCastleInfo(Clone)"), nullptr);
        EXPECT_EQ(eng::testkit::objectAt(*world, "LobbyCanvas/ElfCastleInfo(Clone)/Shade/window/CountArrow"),
                  nullptr);
        tap(at("ElfCastleInfo(Clone)/Shade/window/Close"));

        // Back to Human: the info popup upgrades 3 -> 4 for three of each piece and the chips of the
        // server's castle chart (1100; the popup shows this record's 900); it shows
        // the range bar and the arrows.
        roll(panel("Left"));
        tap(panel("Info"));
        ASSERT_NE(world->find("HumanCastleInfo(Clone)"), nullptr);
        EXPECT_EQ(text(at("HumanCastleInfo(Clone)/Shade/window/CountArrow")), "2");
        EXPECT_FLOAT_EQ(at("HumanCastleInfo(Clone)/Shade/window/RangeBar/DistanceArrow")
                            .getComponent<eng::Image>()
                            ->fillAmount(),
                        3.f / tt::kMaxCastleRange);
        EXPECT_EQ(front::describe(screen->check({}, shot("castle-info", ko))), "");
        tap(at("HumanCastleInfo(Clone)/Shade/window/UpButton"));
        EXPECT_EQ(world->find("HumanCastleInfo(Clone)"), nullptr);
        EXPECT_EQ(server("toyCastle", "Human"), 4);
        EXPECT_EQ(server("toyCastle", "hcastle5"), 1);
        EXPECT_EQ(server("userInfo", "timeChip"), 900);
        screen->frames(30); // the cover, then the celebration
        eng::Object* up = world->find("CastleUp");
        ASSERT_NE(up, nullptr);
        ASSERT_TRUE(up->activeInHierarchy());
        EXPECT_EQ(text(*up->findChild("levelN")), "Lv.4");
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kCastleLevelUpClip), 0) << "the fanfare";
        EXPECT_GT(eng::testkit::audioPlays(*world, tt::kCastleUpMusic), 0) << "the celebration's tune";
        EXPECT_EQ(front::describe(screen->check({}, shot("castle-celebration", ko))), "");
        // The deck's castle took the new level from the upgrade, for the next battle.
        EXPECT_EQ(lobby().record().castle, "4");
        EXPECT_EQ(lobby().lobbyDeck().sendCastle, "4");
        EXPECT_EQ(Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData").castle, "4");
        // Counted up by its gains (100 life, 5 attack), a tap closes it and the lobby is back.
        screen->frames(60 * 12);
        EXPECT_EQ(text(*up->findChild("live")), "1400");
        tap(panel("Puzzle")); // anywhere: the celebration covers the screen
        screen->frames(30);
        EXPECT_FALSE(up->activeInHierarchy());
        EXPECT_TRUE(at("Scaler").activeInHierarchy());
        TearDown();
        SetUp();
    }
}

TEST_F(CastleScreen, AnUnlockTheServerRefusesChangesNothingHereAndWarns) {
    start(Vaultmere::Language::English);
    // The server holds no third Elf piece (spent on another phone); this phone still shows one.
    ASSERT_TRUE(
        operatorWrite(
            {backend::update("toyCastle", lobby().record().toyCastleIndate).set("ecastle3", std::int64_t{0})})
            .ok());
    tap(at("Scaler/NavBar/CastleBtn"));
    roll(panel("Right"));
    tap(panel("Lock"));
    tap(at("CastleUnlockAsk/Shade/window/button"));
    EXPECT_EQ(lobby().record().ElfLv, 0);
    EXPECT_EQ(lobby().record().eCastle1, 1);
    EXPECT_EQ(lobby().record().userT, 5000);
    EXPECT_EQ(server("toyCastle", "Elf"), 0);
    EXPECT_EQ(server("toyCastle", "ecastle1"), 1);
    EXPECT_EQ(server("userInfo", "timeChip"), 5000);
    EXPECT_FALSE(world->findComponents<ui::InfoOuter>().empty()) << "the refusal is shown";
    EXPECT_EQ(world->find("CastleUnlockAsk"), nullptr);
}

TEST_F(CastleScreen, AnUpgradeWhoseReplyIsLostIsTappedAgainAndSpendsOnce) {
    betest::LosingService losing(*service, backend::op::kCastleUpgrade);
    start(Vaultmere::Language::English, &losing);
    tap(at("Scaler/NavBar/CastleBtn"));
    tap(panel("Info"));
    losing.lose = 2; // the call and its one retry
    tap(at("HumanCastleInfo(Clone)/Shade/window/UpButton"));
    // No answer: nothing here changed, the player is told and the popup stays for another try.
    EXPECT_EQ(lobby().record().HumanLv, 3);
    EXPECT_EQ(lobby().record().userT, 5000);
    ASSERT_NE(world->find("HumanCastleInfo(Clone)"), nullptr);
    auto warnings = world->findComponents<ui::InfoOuter>();
    ASSERT_FALSE(warnings.empty());
    tap(*warnings.front()->object().findChild("panel/castleFailed(Clone)/Close"));
    screen->frames(60);
    tap(at("HumanCastleInfo(Clone)/Shade/window/UpButton"));
    EXPECT_EQ(losing.writes, 3) << "the call, its retry, and the tap again";
    EXPECT_EQ(server("toyCastle", "Human"), 4);
    EXPECT_EQ(server("toyCastle", "hcastle1"), 1) << "three of each piece, spent once";
    EXPECT_EQ(server("userInfo", "timeChip"), 3900);
    EXPECT_EQ(lobby().record().HumanLv, 4);
    EXPECT_EQ(lobby().record().hCastle1, 1);
    EXPECT_EQ(lobby().record().userT, 3900);
}

} // namespace
