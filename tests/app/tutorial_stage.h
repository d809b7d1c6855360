// The guided tutorial on the game's road, as a player follows it: taps at the bubble and at what the
// pointer shows, and in the battle taps at the board's tiles and holds on the castle where they are
// drawn. Shared by the tutorial's road tests.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/tile_cell.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/render.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "road_fixture.h"
#include "tutorial/tutorial_battle.h"
#include "tutorial/tutorial_hub.h"
#include "tutorial/tutorial_zero.h"

namespace roadtest {

constexpr const char* kRosterContent =
    "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View/Viewport/Content";
constexpr const char* kRosterViewport =
    "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View/Viewport";
constexpr const char* kDeckSlotNames[] = {"firstSlot", "secondSlot", "thirdSlot",   "fourthSlot",
                                          "fifthSlot", "sixthSlot",  "seventhSlot", "eighthSlot"};

// Counts the activations of the object it sits on (the battle's result screen "EndCanvas").
class Activations : public eng::Component {
  public:
    int count = 0;
    void enabled() override { ++count; }
};

class TutorialStage : public Road {
  public:
    tt::TutorialHub* hub() { return world->findComponent<tt::TutorialHub>(); }
    tt::TutorialBattle* stage() { return world->findComponent<tt::TutorialBattle>(); }
    const tt::tutorial::Step& step() { return hub()->script().step(); }
    std::string stepName() { return hub() ? std::string(step().name) : std::string("<no tutorial>"); }
    tt::BattleHub* battle() { return tt::findBattleHub(*world); }
    Vaultmere::GameSd saved() { return Vaultmere::Saver::of(*world).Load<Vaultmere::GameSd>("gameData"); }
    static tt::tutorial::DeckNames deckOf(const Vaultmere::GameSd& g) {
        return {g.firstSlot, g.secondSlot, g.thirdSlot,   g.fourthSlot,
                g.fifthSlot, g.sixthSlot,  g.seventhSlot, g.eighthSlot};
    }
    // The hub's own parts wherever it stands (the lobby's canvas, the battle's, the box).
    std::string hubPath() {
        eng::Object* h = hub() ? &hub()->object() : nullptr;
        return h ? front::objectPath(*h) : std::string("<no hub>");
    }
    eng::Object* bubble() { return hub() ? hub()->Bubble.get() : nullptr; }
    // The first shown object of that name under the lobby's or the battle's screens.
    eng::Object* shownNamed(std::string_view name, eng::Object* root = nullptr) {
        if (!root) {
            for (const char* canvas : {"LobbyCanvas", "Canvas"})
                if (eng::Object* c = world->find(canvas))
                    if (eng::Object* o = shownNamed(name, c)) return o;
            return nullptr;
        }
        for (int i = 0; i < root->childCount(); ++i) {
            eng::Object* c = root->child(i);
            if (!c || !c->activeInHierarchy()) continue;
            if (c->name() == name) return c;
            if (eng::Object* d = shownNamed(name, c)) return d;
        }
        return nullptr;
    }

    // Requests the back end saw that change what it holds.
    int writes() {
        int n = 0;
        for (const char* op :
             {backend::op::kTransactionWrite, backend::op::kUpdateRow, backend::op::kUpdateRowWhere,
              backend::op::kInsertRow, backend::op::kClaimColumn, backend::op::kRankUpdate})
            n += faults->calls(op);
        return n;
    }

    // The roster list dragged until the card stands inside its viewport.
    void bringIntoView(eng::Object& card) {
        eng::Object* view = world->find(kRosterViewport);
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
        eng::Object* content = world->find(kRosterContent);
        ASSERT_TRUE(content);
        eng::Object* card = content->findChild(toy);
        ASSERT_TRUE(card) << "no roster card " << toy;
        ASSERT_NO_FATAL_FAILURE(bringIntoView(*card));
        eng::Object* target = world->find(std::string("LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox/Slot/") +
                                          kDeckSlotNames[cell]);
        ASSERT_TRUE(target);
        screen->press(eng::screenRectOf(*card).center());
        screen->frames(30);
        screen->moveTo(eng::screenRectOf(*target).center(), 10);
        screen->release();
        screen->frames(5);
    }

    void tapBubble() {
        eng::Object* b = bubble();
        ASSERT_TRUE(b && b->activeInHierarchy()) << "no bubble at " << stepName();
        screen->click(*b);
        world->runFor(0.3f, dt);
    }
    void tapPointer() {
        eng::Object* p = hub() ? hub()->Pointer.get() : nullptr;
        ASSERT_TRUE(p && p->activeInHierarchy()) << "no pointer at " << stepName();
        screen->click(*p);
        world->runFor(0.3f, dt);
    }
    // Taps the bubble or the pointer, whichever the step waits for, until step `stop`.
    void followTo(std::string_view stop) {
        for (int guard = 0; guard < 40 && hub() && step().name != stop; ++guard) {
            const tt::tutorial::Wait w = step().wait;
            if (w == tt::tutorial::Wait::Bubble)
                ASSERT_NO_FATAL_FAILURE(tapBubble());
            else if (w == tt::tutorial::Wait::Pointer)
                ASSERT_NO_FATAL_FAILURE(tapPointer());
            else
                FAIL() << "the tutorial waits for the game at " << stepName();
        }
        ASSERT_TRUE(hub() && step().name == stop) << "never reached " << stop << ", stands at " << stepName();
    }

    // ---- the battle -----------------------------------------------------------------------------------

    eng::Vec2 screenOf(eng::Vec3 p) {
        const eng::Vec3 s = eng::Camera::main(*world)->worldToScreenPoint(p);
        return {s.x, s.y};
    }
    eng::Vec2 tilePoint(int x, int z) {
        eng::Object* t = battle()->tile({x, z});
        return screenOf(t->transform().position());
    }
    // A tap on a board tile where it is drawn.
    void tapTile(int x, int z) {
        ASSERT_TRUE(battle() && battle()->tile({x, z})) << "no tile " << x << "," << z;
        screen->click(tilePoint(x, z));
        world->runFor(0.2f, dt);
    }
    int units(tt::Side s) {
        int n = 0;
        if (eng::Object* t = battle()->team(s))
            for (int i = 0; i < t->childCount(); ++i)
                if (auto* u = t->child(i)->getComponent<tt::toy>();
                    u && u->lives > 0 && !t->child(i)->destroyed())
                    ++n;
        return n;
    }
    bool hasMoveSign(int x, int z) {
        auto* c = battle()->cell({x, z});
        return c && c->hasMoveSign();
    }
    // Holds a press on the own castle (its middle tile) for `seconds`, then lets go: aim, then fire.
    void holdCastle(float seconds) {
        screen->press(screenOf(eng::Vec3{4, 0.5f, 14}));
        world->runFor(seconds, dt);
        screen->release();
        world->runFor(0.2f, dt);
    }
    // The end-turn button, once the turn is old enough to be ended.
    void endTurn() {
        ASSERT_TRUE(until([&] { return battle()->countTerm->endTurnOpen(); }, 5));
        tap("Canvas/TwoButton/EndTurn");
        world->runFor(0.2f, dt);
    }

    // The tutorial's match record as the Zero stage leaves it (the Zero stage's own record, with the
    // units its missions granted: slot 3's, then slot 2's and a bonus), held by the hub, which speaks
    // through its second bubble.
    tt::ToyMagazine& zeroStageRecord() {
        const tt::LobbyDeck d = tt::findLobbySv(*world)->lobbyDeck();
        tt::ToyMagazine& rec = tt::createToyMagazine(*world);
        tt::tutorial::fillTutorialRecord(rec, d, 1, "Drill Instructor");
        for (int slot : {2, 1})
            rec.redSlot[slot].sumCount = d.CO[slot];
        rec.redSlot[0].sumCount = 1; // the bonus
        hub()->ToyMagazine = eng::Ref<tt::ToyMagazine>(&rec);
        tt::useSecondBubble(*hub());
        return rec;
    }

    // From the battle's set-up to the end of the tutorial, as a player follows it; the moments of the
    // stage are checked on the screen with the names given (screenshots when `shots`).
    void playTheBattleStage(bool shots);
};

inline void TutorialStage::playTheBattleStage(bool shots) {
    auto shot = [&](const char* what, const char* file) { check(what, shots ? file : ""); };
    ASSERT_TRUE(until([&] { return stage() && stage()->setUp() && world->activeScene() == "battle"; }, 15))
        << "the battle was not set up; the tutorial stands at " << stepName();
    ASSERT_NE(world->find("Canvas/TutorialMain"), nullptr) << "the hub is not on the battle's canvas";
    eng::Object* end = battle()->countTerm->EndCanvas.get(); // the result screen, hidden
    ASSERT_TRUE(end);
    auto& results = end->addComponent<Activations>();
    world->runFor(0.5f, dt);
    EXPECT_EQ(battle()->state().cycle.word(), "stop") << "the battle started on its own";
    EXPECT_EQ(battle()->state().maxTurn, 1000);
    EXPECT_EQ(world->find("WaitingOp"), nullptr);
    // No obstacle stands on the board: every tile is bare but the castles'.
    for (int x = 0; x <= battle()->CubeX; ++x)
        for (int z = 1; z < battle()->CubeZ; ++z)
            EXPECT_EQ(battle()->tile({x, z})->childCount(), 0) << "something stands on " << x << "," << z;
    const int writesBefore = writes();
    shot("battle set up", "tutorial-battle-start.png");

    // A tile tapped before the steps ask for one takes nothing.
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 10));
    EXPECT_EQ(units(tt::Side::Red), 0);

    ASSERT_NO_FATAL_FAILURE(followTo("speach41"));
    EXPECT_EQ(battle()->state().cycle.word(), "red");
    EXPECT_EQ(battle()->state().energy, 24);
    shot("pointer on the second deck slot", "tutorial-battle-slot.png");
    ASSERT_NO_FATAL_FAILURE(tapPointer());
    EXPECT_EQ(stepName(), "speach42");
    EXPECT_EQ(battle()->targetStatue, 1) << "the pointer did not select the second slot";
    // The slot keeps the one click handler it had.
    auto* slot = world->find("Canvas/DashBoard/ToySlot/1")->getComponent<eng::Button>();
    EXPECT_EQ(slot->onClick->callCount(), 1);

    ASSERT_NO_FATAL_FAILURE(followTo("speach44"));
    // Only the marked tile takes the toy.
    ASSERT_NO_FATAL_FAILURE(tapTile(3, 10));
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 12));
    EXPECT_EQ(units(tt::Side::Red), 0);
    EXPECT_EQ(stepName(), "speach44");
    shot("the tile to place on", "tutorial-battle-place.png");
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 10));
    EXPECT_EQ(units(tt::Side::Red), 1);
    EXPECT_EQ(stepName(), "speach45");

    ASSERT_NO_FATAL_FAILURE(followTo("speach46"));
    ASSERT_NO_FATAL_FAILURE(tapTile(4, 10));
    EXPECT_EQ(stepName(), "speach47") << "the toy's moves were not shown";
    int tx = -1;
    for (int x : {3, 4, 5})
        if (hasMoveSign(x, 9)) tx = x;
    ASSERT_GE(tx, 0) << "none of the three marked tiles is in the toy's reach";
    shot("the tiles to move to", "tutorial-battle-move.png");
    ASSERT_NO_FATAL_FAILURE(tapTile(tx, 9));
    ASSERT_TRUE(until([&] { return stepName() == "speach48"; }, 8)) << "the move did not end the step";
    EXPECT_LT(battle()->state().energy, 24);
    shot("the energy gauge", "tutorial-battle-energy.png");

    // The first mission: five enemy toys, real turns, the end-turn button in the player's hands.
    ASSERT_NO_FATAL_FAILURE(followTo("attackTime"));
    EXPECT_TRUE(stage()->missionBannerShown());
    EXPECT_FALSE(hub()->backdropOn());
    EXPECT_EQ(units(tt::Side::Blue), 5);
    EXPECT_EQ(battle()->state().cycle.word(), "red");
    EXPECT_TRUE(battle()->countTerm->timeRunning);
    world->runFor(0.5f, dt);
    shot("the first mission", "tutorial-battle-mission-one.png");
    // Two more toys in front of the enemy, placed with the panel's slots and taps on the board.
    for (auto [s, x] : {std::pair{1, 5}, {2, 6}}) {
        screen->click(*world->find("Canvas/DashBoard/ToySlot/" + std::to_string(s)));
        world->runFor(0.1f, dt);
        ASSERT_NO_FATAL_FAILURE(tapTile(x, 8));
    }
    // Every enemy toy falls to its first hit, so the mission ends within a few turns.
    for (int i = 0; i < battle()->team(tt::Side::Blue)->childCount(); ++i)
        if (auto* u = battle()->team(tt::Side::Blue)->child(i)->getComponent<tt::toy>()) u->lives = 1;
    float longestBlue = 0;
    auto movesOf = [&](tt::Side s) {
        return battle()->state().cycle.phase() == tt::Phase::Moves && battle()->state().cycle.inTurn() == s &&
               !battle()->state().cycle.attacking();
    };
    for (int round = 0; round < 12 && stepName() == "attackTime"; ++round) {
        if (movesOf(tt::Side::Red)) {
            ASSERT_NO_FATAL_FAILURE(endTurn());
        }
        float blueFor = 0;
        bool left = false;
        until(
            [&] {
                if (movesOf(tt::Side::Blue)) blueFor += dt;
                left = left || !movesOf(tt::Side::Red);
                return stepName() != "attackTime" || (left && movesOf(tt::Side::Red));
            },
            60);
        longestBlue = std::max(longestBlue, blueFor);
    }
    ASSERT_EQ(stepName(), "speach50") << "no enemy toy was removed";
    EXPECT_LE(longestBlue, 3.f) << "a computer turn was not cut short";
    EXPECT_EQ(battle()->state().cycle.word(), "stop");
    EXPECT_FALSE(battle()->countTerm->timeRunning);
    // Nothing scheduled before the stop takes the battle over.
    world->runFor(5, dt);
    EXPECT_EQ(battle()->state().cycle.word(), "stop");
    EXPECT_TRUE(hub()->backdropOn());
    EXPECT_EQ(units(tt::Side::Red) + units(tt::Side::Blue), 0) << "the units were not removed";
    EXPECT_EQ(battle()->castle(tt::Side::Red)->lives > 0, true);
    shot("the first mission done", "tutorial-battle-mission-one-done.png");

    // The second mission: ten enemy toys in the castle's reach, the energy spent on castle shots.
    ASSERT_NO_FATAL_FAILURE(followTo("castleAttackTime"));
    world->runFor(0.3f, dt);
    EXPECT_EQ(units(tt::Side::Blue), 10);
    EXPECT_EQ(battle()->aim.arrowStartZ, 7);
    EXPECT_EQ(battle()->aim.arrowEndZ, 13);
    EXPECT_FALSE(battle()->countTerm->timeRunning);
    shot("the second mission", "tutorial-battle-mission-two.png");
    const int cost = battle()->castle(tt::Side::Red)->arrowEnergy;
    ASSERT_GT(cost, 0);
    for (int shotNo = 0; shotNo < 30 && stepName() == "castleAttackTime"; ++shotNo) {
        const int before = battle()->state().energy;
        ASSERT_NO_FATAL_FAILURE(holdCastle(1.5f));
        world->runFor(0.5f, dt);
        if (stepName() == "castleAttackTime") {
            EXPECT_LT(battle()->state().energy, before) << "a castle shot spent no energy";
            EXPECT_GE(battle()->state().energy, cost) << "the mission stays open with no shot left";
        }
    }
    ASSERT_EQ(stepName(), "speach52");
    EXPECT_LT(battle()->state().energy, cost);
    EXPECT_FALSE(stage()->missionBannerShown());
    world->runFor(1, dt);
    shot("the second mission done", "tutorial-battle-mission-two-done.png");

    ASSERT_NO_FATAL_FAILURE(followTo("speach53"));
    EXPECT_EQ(writes(), writesBefore) << "the tutorial's battle wrote to the back end";
    EXPECT_EQ(results.count, 0) << "the result screen came up";
    ASSERT_NO_FATAL_FAILURE(tapBubble());
    ASSERT_TRUE(until([&] { return world->activeScene() == "Lobby" && !hub(); }, 10))
        << "the tutorial did not come back to the lobby; it stands at " << stepName();
    world->runFor(0.5f, dt);
    EXPECT_EQ(world->find(tt::kTutorialObject), nullptr);
    EXPECT_EQ(world->find(tt::kToyMagazineObject), nullptr);
    EXPECT_TRUE(saved().Tutorial);
}

} // namespace roadtest
