// The first-run tutorial on the game's road: a new player reaches the lobby, the tutorial lays its
// backdrop, bubble and pointer over it, and the player follows it with taps at what it points at,
// rebuilds the emptied deck by dragging toys from the roster into the deck cells, and reaches the
// fight button. The pointer there starts the tutorial's own Zero game, where the player meets three
// missions with real fingers on the screen (a thumb sum of 3, of 2 after the guess 2, and the lucky
// pick), and the tutorial then carries its box into the battle with its match record, where the player
// places and moves a toy on the marked tiles, wins both missions and comes back to the lobby with the
// tutorial recorded as done, the deck whole, nothing written to the back end and no result screen. A game
// that ends during the refill gets its deck back at the next start; a tutorial cut short in the Zero game
// leaves the deck whole and nothing behind for the next real match.
#include "battle/toy_magazine.h"
#include "cards/roster_card.h"
#include "cards/toy_popups.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "match/card_shuffle.h"
#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/waiting_op.h"
#include "match/zero_hands.h"
#include "match/zero_m.h"
#include "match/zero_props.h"
#include "records/captions.h"
#include "road_fixture.h"
#include "road_player.h"
#include "tutorial/tutorial_hub.h"
#include "tutorial/tutorial_zero.h"
#include "tutorial_stage.h"

using namespace roadtest;

namespace {

constexpr const char* kHub = "LobbyCanvas/TutorialMain";
constexpr const char* kZeroHub = "Canvas/TutorialMain";

eng::Object* findShown(eng::Object& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        eng::Object* c = root.child(i);
        if (!c || !c->activeInHierarchy()) continue;
        if (c->name() == name) return c;
        if (eng::Object* d = findShown(*c, name)) return d;
    }
    return nullptr;
}

class TutorialRoad : public TutorialStage {
  public:
    void toTheLobby() {
        start();
        if (!systemLanguage.empty()) world->device().systemLanguage = systemLanguage;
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
                ASSERT_NO_FATAL_FAILURE(tapBubble()) << name;
            } else if (s.wait == tt::tutorial::Wait::Pointer) {
                ASSERT_NO_FATAL_FAILURE(tapPointer()) << name;
            } else {
                FAIL() << "the tutorial waits for the game at " << name;
            }
            world->runFor(0.4f, dt);
            if (shotEvery && guard % shotEvery == 0) check("tutorial at " + name);
        }
        if (!stop.empty()) {
            ASSERT_TRUE(hub() && step().name == stop) << "never reached " << stop;
        }
    }

    // Taps at the bubble and the pointer the tutorial shows now, wherever the hub lies.
    void tapShown(eng::Object* o, const char* what) {
        ASSERT_TRUE(o && o->activeInHierarchy()) << "no " << what << " shown at " << step().name;
        screen->click(*o);
    }
    void tapBubble() { tapShown(hub() ? hub()->Bubble.get() : nullptr, "bubble"); }
    void tapPointer() { tapShown(hub() ? hub()->Pointer.get() : nullptr, "pointer"); }
    // One bubble tap, then a short pause; the step it leads to is `next`.
    void bubbleTo(std::string_view next) {
        ASSERT_NO_FATAL_FAILURE(tapBubble());
        world->runFor(0.3f, dt);
        ASSERT_EQ(step().name, next);
    }
    std::string shot(const std::string& name) const { return name + (korean ? "-ko.png" : ".png"); }

    // The lobby stage from its start to the pointer on the fight button, the deck refilled with `deck`.
    void throughTheLobby(const tt::tutorial::DeckNames& deck) {
        ASSERT_NO_FATAL_FAILURE(follow("toyPlace"));
        world->runFor(0.3f, dt);
        for (int i = 0; i < 8; ++i)
            ASSERT_NO_FATAL_FAILURE(dragToCell(deck[i], i));
        world->runFor(0.3f, dt);
        ASSERT_NO_FATAL_FAILURE(follow("speach23"));
    }

    // The pointer on the fight button, then the Zero game set up under the tutorial.
    void intoTheZeroGame() {
        ASSERT_NO_FATAL_FAILURE(tapPointer());
        ASSERT_TRUE(until(
            [&] { return world->activeScene() == "Zero" && shown(std::string(kZeroHub) + "/bubbleTwo"); }, 5))
            << "the Zero game did not open under the tutorial";
        world->runFor(0.5f, dt);
        ASSERT_EQ(step().name, "moveToZero");
    }

    tt::ZeroM* zero() {
        eng::Object* o = world->find("ZeroM");
        return o ? o->getComponent<tt::ZeroM>() : nullptr;
    }
    std::vector<int> granted() {
        std::vector<int> out;
        if (tt::ToyMagazine* m = tt::findToyMagazine(*world))
            for (const auto& p : m->redSlot)
                out.push_back(p.sumCount);
        return out;
    }
    // A finger held at a fraction of the screen's width over the table while a mission's turn is decided,
    // lifted once the hands are frozen; then the turn's end is awaited.
    void holdThroughTheTurn(float x) {
        tt::ZeroM* z = zero();
        ASSERT_TRUE(z);
        const float w = static_cast<float>(world->options().screenWidth);
        const float h = static_cast<float>(world->options().screenHeight);
        screen->press({x * w, 0.55f * h});
        const bool frozen = until([&] { return z->stopHand; }, 20);
        screen->release();
        ASSERT_TRUE(frozen) << "the turn never read the hands";
    }

    std::string systemLanguage;
    bool korean = false;
};

// The whole road in English and in Korean (the screenshots of each language).
class TutorialRoadIn : public TutorialRoad, public ::testing::WithParamInterface<Vaultmere::Language> {
  protected:
    void SetUp() override {
        TutorialRoad::SetUp();
        korean = GetParam() == Vaultmere::Language::Korean;
        systemLanguage = korean ? "Korean" : "English";
    }
};

TEST_P(TutorialRoadIn, ANewPlayerIsLedThroughTheLobbyTheZeroGameAndTheBattleByTapsAtWhatThePointerShows) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    ASSERT_TRUE(shown(kHub)) << "no tutorial for a new player";
    ASSERT_TRUE(world->find(tt::kTutorialObject));
    const tt::tutorial::DeckNames deck = deckOf(saved());
    check("tutorial start", shot("tutorial-lobby-start"));

    // The backdrop takes the touches meant for the lobby: the castle panel does not open.
    tap("LobbyCanvas/Scaler/NavBar/CastleBtn");
    world->runFor(0.3f, dt);
    EXPECT_EQ(step().name, "start");
    EXPECT_FALSE(shown("LobbyCanvas/Scaler/Main/Sub2/Scaler/Info"));

    ASSERT_NO_FATAL_FAILURE(follow("speach4"));
    check("pointer on the toy button", shot("tutorial-lobby-pointer"));
    // The toy button keeps the one click handler it had: the pointer shares nothing with it.
    eng::Object* toyBtn = world->find("LobbyCanvas/Scaler/NavBar/ToyBtn");
    const int handlers = toyBtn->getComponent<eng::Button>()->onClick->callCount();
    ASSERT_NO_FATAL_FAILURE(follow("speach8"));
    EXPECT_TRUE(shown("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox")) << "the pointer did not open the roster";
    EXPECT_FALSE(world->findComponents<tt::notiCharacter>().empty())
        << "the roster card's popup did not open";
    EXPECT_EQ(toyBtn->getComponent<eng::Button>()->onClick->callCount(), handlers);
    check("toy popup", shot("tutorial-lobby-toy-popup"));

    ASSERT_NO_FATAL_FAILURE(follow("toyPlace"));
    // The deck is emptied for the player to rebuild, while the kept copy stands ready for a crash.
    world->runFor(0.5f, dt);
    EXPECT_FALSE(hub()->backdropOn());
    EXPECT_TRUE(world->findComponents<tt::notiCharacter>().empty());
    EXPECT_EQ(deckOf(saved()), tt::tutorial::DeckNames{});
    check("deck emptied", shot("tutorial-lobby-refill"));
    for (int i = 0; i < 8; ++i) {
        ASSERT_NO_FATAL_FAILURE(dragToCell(deck[i], i));
        if (i < 7) {
            EXPECT_EQ(step().name, "toyPlace") << "the refill ended with " << i + 1 << " toys";
        }
    }
    world->runFor(0.3f, dt);
    EXPECT_EQ(step().name, "speach13");
    EXPECT_TRUE(hub()->backdropOn());
    EXPECT_EQ(deckOf(saved()), deck);

    ASSERT_NO_FATAL_FAILURE(follow("speach17"));
    EXPECT_TRUE(findShown(*world->find("LobbyCanvas"), "HumanCastleInfo(Clone)")) << "no castle popup";
    check("castle popup", shot("tutorial-lobby-castle"));
    ASSERT_NO_FATAL_FAILURE(follow("speach21"));
    EXPECT_FALSE(findShown(*world->find("LobbyCanvas"), "HumanCastleInfo(Clone)"))
        << "the castle popup stays";
    ASSERT_NO_FATAL_FAILURE(follow("speach23"));
    check("pointer on the fight button", shot("tutorial-lobby-fight"));
    // Every pointer found its target in this lobby.
    for (const std::string& m : eng::testkit::logMessages(*world, eng::LogKind::Warning))
        EXPECT_EQ(m.find("tutorial:"), std::string::npos) << m;

    // ---- the Zero game ----
    const std::size_t requestsAtTheFight = faults->requests().size();
    ASSERT_NO_FATAL_FAILURE(intoTheZeroGame());
    // The pointer started the tutorial's own match: no room search, the record made by the tutorial.
    EXPECT_EQ(world->find("MatchingLine"), nullptr);
    tt::ToyMagazine* rec = tt::findToyMagazine(*world);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Tutorial);
    EXPECT_TRUE(rec->blueTeamAI);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rec->redSlot[i].name, deck[i]);
        EXPECT_EQ(rec->blueSlot[i].name, deck[tt::tutorial::kOpponentDeckOrder[i]]);
    }
    EXPECT_EQ(world->findComponent<tt::WaitingOp>(), nullptr) << "the start handshake stayed";
    tt::ZeroM* z = zero();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->CountMaxTurn, tt::tutorial::kTutorialZeroTurns);
    // Its turns are not counted, so no count of them is shown.
    EXPECT_FALSE(shown("Canvas/DashBoard/MemoryOfT/TurnNum")) << text("Canvas/DashBoard/MemoryOfT/TurnNum");
    EXPECT_FALSE(shown("Canvas/DashBoard/MemoryOfT/TurnsLeftLabel"));
    EXPECT_EQ(hub()->object().parent()->name(), "Canvas");
    EXPECT_FALSE(shown(std::string(kHub) + "/Bubble")) << "the lobby's bubble is still out";
    check("Zero game under the tutorial", shot("tutorial-zero-start"));
    // The guess buttons are the tutorial's until it points at one: a tap on them changes no guess.
    tap("Canvas/DashBoard/pawbSlotPot/ThirdBack");
    world->runFor(0.2f, dt);
    EXPECT_EQ(z->KarmyNum, 1);

    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach25"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach26"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach27"));
    // The hints show the player's fingers, left and right by turns.
    bool left = false, right = false;
    until(
        [&] {
            left = left || shown(std::string(kZeroHub) + "/Thumbs/Left");
            right = right || shown(std::string(kZeroHub) + "/Thumbs/Right");
            return left && right;
        },
        3);
    EXPECT_TRUE(left && right) << "the hints do not alternate";
    check("thumb hints", shot("tutorial-zero-hints"));

    // Mission 1: a sum of 3. The opponent's thumbs are the tutorial's and stay raised, so a first turn
    // with no finger down makes 4: missed, its capsules cleared, and another turn follows.
    ASSERT_NO_FATAL_FAILURE(bubbleTo("zeroOne"));
    EXPECT_TRUE(shown(std::string(kZeroHub) + "/missionMiddle"));
    EXPECT_FALSE(shown(std::string(kZeroHub) + "/Thumbs"));
    check("first mission", shot("tutorial-zero-mission1"));
    {
        // The banner leaves the pot and the opponent's thumbs, foot to tip, in view.
        const eng::Rect banner =
            eng::screenRectOf(*eng::testkit::objectAt(*world, std::string(kZeroHub) + "/missionMiddle"));
        const eng::Camera& cam = *eng::Camera::main(*world);
        for (const char* what : {"Pot", "ZeroScene/Hands/rThumbBlue", "ZeroScene/Hands/lThumbBlue"}) {
            const eng::Vec3 at = world->find(what)->transform().position();
            for (const eng::Vec3 p : {at, at + eng::Vec3{0, tt::kThumbHandSize.y, 0}}) {
                const eng::Vec3 s = cam.worldToScreenPoint(p);
                EXPECT_FALSE(banner.contains({s.x, s.y})) << "the mission banner covers " << what;
            }
        }
    }
    ASSERT_TRUE(until([&] { return z->turn == 2; }, 30)) << "no second turn after a missed one";
    EXPECT_EQ(step().name, "zeroOne");
    EXPECT_TRUE(shown(std::string(kZeroHub) + "/missionMiddle"));
    for (const char* tray : {"Pot/redPot/toyPot/toys", "Pot/bluePot/toyPot/toys"})
        EXPECT_EQ(world->find(tray)->childCount(), 0) << tray << " kept the missed turn's capsules";
    std::vector<int> before = granted();
    EXPECT_GT(before[3], 0) << "the missed turn's slot 4 is granted all the same";
    // A finger on the left lowers the left thumb only: 3.
    ASSERT_NO_FATAL_FAILURE(holdThroughTheTurn(0.15f));
    ASSERT_TRUE(until([&] { return step().name == "missionOneMet"; }, 15)) << "mission 1 never met";
    EXPECT_EQ(z->sumThumb, 3);
    EXPECT_EQ(z->rightThumbBlue + z->leftThumbBlue, 2);
    EXPECT_GT(granted()[2], before[2]) << "no units of slot 3";
    EXPECT_FALSE(shown(std::string(kZeroHub) + "/missionMiddle"));

    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach29"));
    world->runFor(0.2f, dt);
    for (const auto& [frame, card] : {std::pair{"FirstBack", "Canvas/CardSpace/starBack/star"},
                                      std::pair{"SecondBack", "Canvas/CardSpace/pawnBack/pawn"}}) {
        eng::Object* f = hub()->object().findChild(frame);
        ASSERT_TRUE(f && f->activeInHierarchy()) << frame;
        EXPECT_TRUE(eng::screenRectOf(*f).contains(eng::screenRectOf(*world->find(card)).center())) << frame;
    }
    check("card frames", shot("tutorial-zero-cards"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach30"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach31"));
    check("pointer on the guess 2", shot("tutorial-zero-guess"));
    eng::Object* guessTwo = world->find("Canvas/DashBoard/pawbSlotPot/SecondBack");
    ASSERT_TRUE(guessTwo);
    const int guessHandlers = guessTwo->getComponent<eng::Button>()->onClick->callCount();
    ASSERT_NO_FATAL_FAILURE(tapPointer());
    world->runFor(0.3f, dt);
    ASSERT_EQ(step().name, "speach32");
    EXPECT_EQ(z->KarmyNum, 2) << "the pointer did not make the guess";
    // The guess button keeps the handlers it had, and the player cannot touch it again.
    EXPECT_EQ(guessTwo->getComponent<eng::Button>()->onClick->callCount(), guessHandlers);
    EXPECT_FALSE(tt::mui::interactable(guessTwo));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach33"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("zeroTwo"));

    // Mission 2: a finger in the middle lowers both thumbs: 2, guessed, so slot 2 and its bonus slot.
    before = granted();
    ASSERT_TRUE(until([&] { return !z->stopHand; }, 5));
    ASSERT_NO_FATAL_FAILURE(holdThroughTheTurn(0.5f));
    ASSERT_TRUE(until([&] { return step().name == "missionTwoMet"; }, 15)) << "mission 2 never met";
    EXPECT_EQ(z->sumThumb, 2);
    std::vector<int> want = before;
    for (int i : tt::turnGrants(2, true, false).red)
        want[i] += rec->redSlot[i].count;
    EXPECT_EQ(granted(), want);
    world->runFor(0.2f, dt);
    check("second mission met", shot("tutorial-zero-mission2"));

    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach35"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach36"));
    EXPECT_TRUE(shown(std::string(kZeroHub) + "/Thumbs/Center"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach37"));
    ASSERT_NO_FATAL_FAILURE(bubbleTo("zeroZet"));

    // Mission 3: every thumb down, the lucky pick; the backdrop lets the player reach the cards.
    EXPECT_FALSE(hub()->backdropOn());
    auto* shuffle = world->findComponent<tt::CardShuffle>();
    // The pick is open once the cards are dealt, turned and swapped, and they lie still.
    ASSERT_TRUE(until(
        [&] {
            shuffle = world->findComponent<tt::CardShuffle>();
            return shuffle && shuffle->timeStart && !shuffle->shuffling;
        },
        30))
        << "no lucky pick";
    check("lucky pick", shot("tutorial-zero-lucky"));
    {
        // "Lucky cards: open two" lies clear of the count pill, the count-down and every card.
        auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        eng::Object* label = world->find("Canvas")->findChild("ZeroShuffle/LuckyLabel");
        ASSERT_TRUE(label && label->activeInHierarchy());
        const eng::Rect at = eng::screenRectOf(*label);
        std::vector<const eng::Object*> others;
        for (auto* pill : world->findComponents<tt::ZeroCountSfx>())
            others.push_back(&pill->object());
        others.push_back(world->find("Canvas")->findChild("ZeroShuffle/timer/Time"));
        const eng::Object* cards = world->find("Canvas")->findChild("ZeroShuffle/cardPot");
        for (int i = 0; cards && i < cards->childCount(); ++i)
            others.push_back(cards->child(i));
        EXPECT_GT(others.size(), 8u) << "the pill or the cards are missing";
        for (const eng::Object* o : others)
            if (o->activeInHierarchy()) {
                EXPECT_FALSE(overlap(at, eng::screenRectOf(*o)))
                    << "the lucky label runs under " << o->name();
            }
    }
    {
        // The mission's banner covers none of the cards it asks the player to pick from.
        eng::Object* banner = world->find(std::string(kZeroHub) + "/missionMiddle");
        ASSERT_TRUE(banner && banner->activeInHierarchy());
        const eng::Rect b = eng::screenRectOf(*banner);
        for (const eng::ObjectRef& card : shuffle->cards) {
            ASSERT_TRUE(card.get());
            const eng::Rect c = eng::screenRectOf(*card.get());
            const bool overlap = c.x < b.x + b.w && b.x < c.x + c.w && c.y < b.y + b.h && b.y < c.y + c.h;
            EXPECT_FALSE(overlap) << "the banner covers card " << card.get()->name();
        }
    }
    before = granted();
    for (const char* card : {"3", "6"}) {
        eng::Object* c = shuffle->object().findDescendant(card);
        ASSERT_TRUE(c) << card;
        screen->click(*c);
    }
    ASSERT_TRUE(until([&] { return step().name == "luckyPickMet"; }, 30)) << "the lucky pick never ended";
    want = before;
    for (int i : {3, 6})
        want[i] += rec->redSlot[i].count;
    EXPECT_EQ(granted(), want);
    EXPECT_TRUE(hub()->backdropOn());
    // The computer's guess and hands never moved in the tutorial's match.
    EXPECT_EQ(z->SKarmyNum, 1);
    ASSERT_NO_FATAL_FAILURE(bubbleTo("speach39"));
    const std::vector<int> won = granted();

    // ---- into the battle ----
    ASSERT_NO_FATAL_FAILURE(tapBubble());
    ASSERT_TRUE(until([&] { return world->activeScene() == "battle" && world->find("BattleHub"); }, 5))
        << "no battle after the Zero game";
    world->runFor(0.5f, dt);
    // The battle stage takes it from here: the box with its hub, on the battle's screen, and the
    // tutorial's record.
    ASSERT_TRUE(world->find(tt::kTutorialObject));
    ASSERT_TRUE(hub());
    EXPECT_EQ(step().name, "moveToBattle");
    EXPECT_EQ(hub()->status, "BattleCastleLock");
    EXPECT_EQ(hub()->object().parent()->name(), "Canvas");
    tt::ToyMagazine* inBattle = tt::findToyMagazine(*world);
    ASSERT_TRUE(inBattle);
    EXPECT_EQ(inBattle, hub()->ToyMagazine.get());
    EXPECT_TRUE(inBattle->Tutorial);
    EXPECT_EQ(inBattle->Fground, "HUMAN");
    EXPECT_EQ(inBattle->Sground, "HUMAN");
    EXPECT_EQ(granted(), won);
    EXPECT_EQ(world->findComponent<tt::WaitingOp>(), nullptr) << "the battle's handshake stayed";
    // Nothing of the tutorial's match reached the back end, and the deck stands as the player made it.
    const auto& seen = faults->requests();
    for (std::size_t i = requestsAtTheFight; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i].op == backend::op::kTransactionRead || seen[i].op == backend::op::kReadOwnRows ||
                    seen[i].op == backend::op::kServerTime)
            << "the tutorial's match called " << seen[i].op;
    EXPECT_EQ(deckOf(saved()), deck);

    // ---- the battle, to the end of the tutorial back in the lobby ----
    // The board bare of obstacles, the placing, the move, both missions with a kill each, no back-end
    // write and no result screen: checked on the way (tutorial_stage.h).
    ASSERT_NO_FATAL_FAILURE(playTheBattleStage(false));
    EXPECT_EQ(world->activeScene(), "Lobby");
    EXPECT_EQ(world->findComponents<tt::TutorialHub>(true).size(), 0u) << "a second tutorial started";
    EXPECT_EQ(deckOf(saved()), deck) << "the battle's kills took from the deck";
    check("lobby after the whole tutorial", shot("tutorial-end-lobby"));

    // ---- the newcomer's first match of its own ----
    // The fight button, the matching screen, the computer's Zero game, the battle to its end (the turns
    // closed with their button, then the give-up), the result and the way back, all by taps; the
    // game logs no error on the whole road (the fixture fails the test on any).
    Player first(*this);
    first.before = readRows(*world);
    ASSERT_NO_FATAL_FAILURE(first.fight(60));
    ASSERT_NO_FATAL_FAILURE(first.playToTheResult(true));
    check("result of the first match", shot("newcomer-result"));
    ASSERT_NO_FATAL_FAILURE(first.rowsMatchTheScreenAndBack());
    EXPECT_EQ(eng::testkit::errorCount(*world), 0);
    // Nor any warning, but the first start's notice that no sign-in was kept yet.
    for (const std::string& m : eng::testkit::logMessages(*world, eng::LogKind::Warning))
        if (m.find("tokenLogin: 410") == std::string::npos) ADD_FAILURE() << "warning on the road: " << m;
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialRoadIn,
                         ::testing::Values(Vaultmere::Language::English, Vaultmere::Language::Korean),
                         [](const auto& info) {
                             return info.param == Vaultmere::Language::Korean ? "Korean" : "English";
                         });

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

TEST_F(TutorialRoad, ATutorialCutShortInTheZeroGameLeavesTheDeckWholeAndNothingForTheNextMatch) {
    ASSERT_NO_FATAL_FAILURE(toTheLobby());
    const tt::tutorial::DeckNames deck = deckOf(saved());
    ASSERT_NO_FATAL_FAILURE(throughTheLobby(deck));
    ASSERT_NO_FATAL_FAILURE(intoTheZeroGame());
    ASSERT_TRUE(tt::findToyMagazine(*world) && tt::findToyMagazine(*world)->Tutorial);

    // A resume in the Zero game takes the game back to "Loading" (the connection watchdog), and the
    // tutorial's hub goes with the scene.
    world->notifyPause(true);
    world->notifyPause(false);
    world->step(dt);
    ASSERT_EQ(world->activeScene(), "Loading");
    ASSERT_EQ(runToNextScene(5), 100.f);
    ASSERT_EQ(world->activeScene(), "Lobby");
    world->runFor(0.5f, dt);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr) << "an empty tutorial box is left";
    EXPECT_EQ(hub(), nullptr);
    EXPECT_EQ(tt::findToyMagazine(*world), nullptr) << "the tutorial's match record is left behind";
    EXPECT_EQ(deckOf(saved()), deck);

    // The next fight is a real match against the computer, with nothing of the tutorial in it.
    tap("LobbyCanvas/Scaler/Main/Sub3/Scaler/GoFight");
    ASSERT_TRUE(until([&] { return world->activeScene() == "Zero" && zero(); }, 240)) << "no match";
    world->runFor(0.5f, dt);
    tt::ToyMagazine* rec = tt::findToyMagazine(*world);
    ASSERT_TRUE(rec);
    EXPECT_FALSE(rec->Tutorial);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr);
    EXPECT_EQ(world->find(kZeroHub), nullptr);

    // The game killed in the middle of it all: the deck is whole at the next start.
    restart();
    ASSERT_EQ(runToNextScene(), 100.f);
    world->runFor(0.5f, dt);
    EXPECT_EQ(deckOf(saved()), deck);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr);
}

} // namespace
