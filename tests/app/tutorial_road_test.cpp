// The first-run tutorial on the game's road: a new player reaches the lobby, the tutorial lays its
// backdrop, bubble and pointer over it, and the player follows it with taps at what it points at,
// rebuilds the emptied deck by dragging toys from the roster into the deck cells, and reaches the
// fight button; the tutorial is then recorded as done. A game that ends during the refill gets its
// deck back at the next start.
#include "cards/roster_card.h"
#include "cards/toy_popups.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "road_fixture.h"
#include "tutorial/tutorial_hub.h"

using namespace roadtest;

namespace {

constexpr const char* kHub = "LobbyCanvas/TutorialMain";
constexpr const char* kContent =
    "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View/Viewport/Content";
constexpr const char* kViewport = "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View/Viewport";
constexpr const char* kCells[] = {"firstSlot", "secondSlot", "thirdSlot",   "fourthSlot",
                                  "fifthSlot", "sixthSlot",  "seventhSlot", "eighthSlot"};

eng::Object* findShown(eng::Object& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        eng::Object* c = root.child(i);
        if (!c || !c->activeInHierarchy()) continue;
        if (c->name() == name) return c;
        if (eng::Object* d = findShown(*c, name)) return d;
    }
    return nullptr;
}

class TutorialRoad : public Road {
  public:
    tt::TutorialHub* hub() { return world->findComponent<tt::TutorialHub>(); }
    const tt::tutorial::Step& step() { return hub()->script().step(); }
    Vaultmere::GameSd saved() { return Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData"); }
    tt::tutorial::DeckNames deckOf(const Vaultmere::GameSd& g) {
        return {g.firstSlot, g.secondSlot, g.thirdSlot,   g.fourthSlot,
                g.fifthSlot, g.sixthSlot,  g.seventhSlot, g.eighthSlot};
    }

    void toTheLobby() {
        start();
        ASSERT_NO_FATAL_FAILURE(signUpNewPlayer());
        ASSERT_EQ(runToNextScene(), 100.f);
        ASSERT_EQ(world->activeScene(), "Lobby");
        world->runFor(0.5f, dt);
    }

    // Follows the tutorial with taps until it reaches `stop` (or its end).
    void follow(std::string_view stop, int shotEvery = 0) {
        for (int guard = 0; guard < 80 && hub() && step().name != stop; ++guard) {
            const tt::tutorial::Step& s = step();
            const std::string name(s.name);
            if (s.wait == tt::tutorial::Wait::Bubble) {
                ASSERT_NO_FATAL_FAILURE(tap(std::string(kHub) + "/Bubble")) << name;
            } else if (s.wait == tt::tutorial::Wait::Pointer) {
                ASSERT_NO_FATAL_FAILURE(tap(std::string(kHub) + "/Pointer")) << name;
            } else {
                FAIL() << "the tutorial waits for the game at " << name;
            }
            world->runFor(0.4f, dt);
            if (shotEvery && guard % shotEvery == 0) check("tutorial at " + name);
        }
        if (!stop.empty()) ASSERT_TRUE(hub() && step().name == stop) << "never reached " << stop;
    }

    // The roster list dragged until the card stands inside its viewport.
    void bringIntoView(eng::Object& card) {
        eng::Object* view = world->find(kViewport);
        ASSERT_TRUE(view);
        for (int i = 0; i < 12; ++i) {
            const eng::Rect v = eng::screenRectOf(*view);
            const eng::Vec2 c = eng::screenRectOf(card).center();
            if (v.contains(c)) return;
            const eng::Vec2 from = v.center();
            const float dy = std::clamp(v.center().y - c.y, -v.h * 0.4f, v.h * 0.4f);
            const float dx = std::clamp(v.center().x - c.x, -v.w * 0.4f, v.w * 0.4f);
            screen->press(from);
            screen->moveTo({from.x + dx, from.y + dy}, 6);
            screen->release();
            world->runFor(0.8f, dt);
        }
        ADD_FAILURE() << card.name() << " never came into view";
    }

    // A toy held on its roster card and dragged onto a deck cell, as a player does.
    void dragToCell(const std::string& toy, int cell) {
        eng::Object* content = world->find(kContent);
        ASSERT_TRUE(content);
        eng::Object* card = content->findChild(toy);
        ASSERT_TRUE(card) << "no roster card " << toy;
        ASSERT_NO_FATAL_FAILURE(bringIntoView(*card));
        eng::Object* target =
            world->find(std::string("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox/Slot/") + kCells[cell]);
        ASSERT_TRUE(target);
        screen->press(eng::screenRectOf(*card).center());
        screen->frames(30);
        screen->moveTo(eng::screenRectOf(*target).center(), 10);
        screen->release();
        screen->frames(5);
    }
};

TEST_F(TutorialRoad, ANewPlayerIsLedThroughTheLobbyByTapsAtWhatThePointerShows) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    ASSERT_TRUE(shown(kHub)) << "no tutorial for a new player";
    ASSERT_TRUE(world->find(tt::kTutorialObject));
    const tt::tutorial::DeckNames deck = deckOf(saved());
    check("tutorial start", "tutorial-lobby-start.png");

    // The backdrop takes the touches meant for the lobby: the castle panel does not open.
    tap("LobbyCanvas/Scaler/NavBar/CastleBtn");
    world->runFor(0.3f, dt);
    EXPECT_EQ(step().name, "start");
    EXPECT_FALSE(shown("LobbyCanvas/Scaler/Main/Sub2/Scaler/Info"));

    ASSERT_NO_FATAL_FAILURE(follow("speach4"));
    check("pointer on the toy button", "tutorial-lobby-pointer.png");
    // The toy button keeps the one click handler it had: the pointer shares nothing with it.
    eng::Object* toyBtn = world->find("LobbyCanvas/Scaler/NavBar/ToyBtn");
    const int handlers = toyBtn->getComponent<eng::Button>()->onClick->callCount();
    ASSERT_NO_FATAL_FAILURE(follow("speach8"));
    EXPECT_TRUE(shown("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox")) << "the pointer did not open the roster";
    EXPECT_FALSE(world->findComponents<tt::notiCharacter>().empty())
        << "the roster card's popup did not open";
    EXPECT_EQ(toyBtn->getComponent<eng::Button>()->onClick->callCount(), handlers);
    check("toy popup", "tutorial-lobby-toy-popup.png");

    ASSERT_NO_FATAL_FAILURE(follow("toyPlace"));
    // The deck is emptied for the player to rebuild, while the kept copy stands ready for a crash.
    world->runFor(0.5f, dt);
    EXPECT_FALSE(hub()->backdropOn());
    EXPECT_TRUE(world->findComponents<tt::notiCharacter>().empty());
    EXPECT_EQ(deckOf(saved()), tt::tutorial::DeckNames{});
    check("deck emptied", "tutorial-lobby-refill.png");
    for (int i = 0; i < 8; ++i) {
        ASSERT_NO_FATAL_FAILURE(dragToCell(deck[i], i));
        if (i < 7) EXPECT_EQ(step().name, "toyPlace") << "the refill ended with " << i + 1 << " toys";
    }
    world->runFor(0.3f, dt);
    EXPECT_EQ(step().name, "speach13");
    EXPECT_TRUE(hub()->backdropOn());
    EXPECT_EQ(deckOf(saved()), deck);

    ASSERT_NO_FATAL_FAILURE(follow("speach17"));
    EXPECT_TRUE(findShown(*world->find("LobbyCanvas"), "HumanCastleInfo(Clone)")) << "no castle popup";
    check("castle popup", "tutorial-lobby-castle.png");
    ASSERT_NO_FATAL_FAILURE(follow("speach21"));
    EXPECT_FALSE(findShown(*world->find("LobbyCanvas"), "HumanCastleInfo(Clone)"))
        << "the castle popup stays";
    ASSERT_NO_FATAL_FAILURE(follow("speach23"));
    check("pointer on the fight button", "tutorial-lobby-fight.png");
    ASSERT_NO_FATAL_FAILURE(follow({}));
    world->runFor(0.5f, dt);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr);
    EXPECT_EQ(hub(), nullptr);
    EXPECT_TRUE(saved().Tutorial);
    EXPECT_EQ(deckOf(saved()), deck);
    // The pointer on the fight button started no room search and no match.
    EXPECT_EQ(world->find("MatchingLine"), nullptr);
    EXPECT_EQ(world->activeScene(), "Lobby");
    check("lobby after the tutorial");
    // Every pointer found its target in this lobby.
    for (const std::string& m : eng::testkit::logMessages(*world, eng::LogKind::Warning))
        EXPECT_EQ(m.find("tutorial:"), std::string::npos) << m;
}

TEST_F(TutorialRoad, AGameEndedDuringTheRefillGetsItsDeckBackAndNoSecondTutorialStarts) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    const tt::tutorial::DeckNames deck = deckOf(saved());
    ASSERT_NO_FATAL_FAILURE(follow("toyPlace"));
    world->runFor(0.3f, dt);
    ASSERT_NO_FATAL_FAILURE(dragToCell(deck[0], 0));
    EXPECT_EQ(saved().firstSlot, deck[0]);
    EXPECT_TRUE(saved().secondSlot.empty());

    // The settings' tutorial button while one runs starts none (the refill leaves the header free).
    tap("LobbyCanvas/Scaler/HeaderMain/Settings");
    world->runFor(0.5f, dt);
    eng::Object* again = findShown(*world->find("LobbyCanvas"), "TutorialButton");
    ASSERT_TRUE(again) << "no tutorial button in the settings";
    screen->click(*again);
    world->runFor(0.5f, dt);
    EXPECT_EQ(world->findComponents<tt::TutorialHub>().size(), 1u);

    restart(); // the game ends half way through the refill
    ASSERT_EQ(runToNextScene(), 100.f);
    world->runFor(0.5f, dt);
    EXPECT_EQ(deckOf(saved()), deck) << "the deck kept aside was not put back";
}

} // namespace
