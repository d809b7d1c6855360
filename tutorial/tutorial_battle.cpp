/*
 * Plays the battle part of the tutorial over the live battle screen. enter() takes one step by
 * name and prepares the board for it: which tiles can be touched, what is framed or marked, which
 * controls are held. Steps that wait for the player also write a status word into the hub on the
 * same object; update() polls the condition behind that word each frame, clears it and calls
 * statusMet(). Two missions follow the guided moves, and the second cannot start until the units
 * of the first are cleared. The object sits under the battle canvas from setUpBattle() on and goes
 * back to its box before the lobby is loaded.
 */
#include "tutorial/tutorial_battle.h"

#include <algorithm>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/count_hub.h"
#include "battle/dash_board_hub.h"
#include "battle/toy.h"
#include "battle/toy_magazine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "rules/ticks.h"
#include "tutorial/tutorial_hub.h"
#include "ui/kit.h"
#include "ui/scenes.h"

namespace tt {

namespace tutorial {

// Each entry is a tile name and a slot number, which placeBlue() hands to blueTeamSpawnAI() in
// this order. The array is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const std::array<BluePlacement, 5>& missionOneUnits() {
    static const std::array<BluePlacement, 5> k = {{{"75", 2}, {"64", 2}, {"57", 3}, {"24", 3}, {"36", 3}}};
    return k;
}

const std::array<BluePlacement, 10>& missionTwoUnits() {
    static const std::array<BluePlacement, 10> k = {{{"410", 2},
                                                     {"111", 2},
                                                     {"511", 3},
                                                     {"310", 3},
                                                     {"19", 3},
                                                     {"28", 2},
                                                     {"210", 2},
                                                     {"59", 3},
                                                     {"411", 3},
                                                     {"610", 3}}};
    return k;
}

// Rows the castle's arrow may cover, from the middle to one short of cubeZ. The division drops the
// remainder: cubeZ 11 gives 5 to 10, cubeZ 10 gives 5 to 9.
Rows missionTwoZone(int cubeZ) {
    return {cubeZ / 2, cubeZ - 1};
}

// Gives a new time only for a blue turn with strictly more than 3 left: 10 gives 2, while 3 or 2
// gives nothing. A turn already cut to 2 is therefore not cut again on the next frame.
std::optional<float> shortenedTurn(std::string_view phase, float timeLeft) {
    if (phase == "blue" && timeLeft > 3) return 2.f;
    return std::nullopt;
}

// Over as soon as one more shot cannot be paid: with a cost of 2, energy 2 still goes on and
// energy 1 ends it. A cost of zero or less also ends it, which covers the 0 that update() passes
// when there is no red castle.
bool missionTwoOver(int energy, int shotCost) {
    return shotCost <= 0 || energy < shotCost;
}

// One lost unit is enough. An empty list is not over, so the mission survives its first frame,
// before any unit has been recorded.
bool missionOneOver(const std::vector<Watched>& units) {
    return std::any_of(units.begin(), units.end(),
                       [](const Watched& u) { return !u.present || u.lives <= 0; });
}

} // namespace tutorial

namespace {

// The turn limit while the tutorial runs: out of its reach, so no match ends on the turn count.
constexpr int kTutorialTurnLimit = 1000;
constexpr const char* kMissionBanner = "missionTop";
// Shared by the frame on the selected-slot window and the one on the energy gauge. frame() removes
// its namesake first, so the two never stand together and one removeFrame() call serves both.
constexpr const char* kSelectFrame = "SelectBack";
// The slot's index is appended, as in "Canvas/DashBoard/ToySlot/0".
constexpr const char* kSlotPath = "Canvas/DashBoard/ToySlot/";

// Layout over the battle screen (1080 x 1920 canvas units, from its centre): the bubble and the mission
// banner stand under the top bar, over the far half of the board, clear of the tiles the player touches
// and of the battle panel at the bottom.
const eng::Vec2 kBubbleSize{960, 250};
const eng::Vec2 kBubbleAt{0, 600};
const eng::Vec2 kBannerSize{980, 170};
const eng::Vec2 kBannerAt{0, 690};
const eng::Color kBannerColour = eng::Color::rgb8(30, 36, 52, 235);
// Highlight frames: gold over the deck slots and the selected-slot window, red over the energy gauge.
const eng::Color kFrameGold = eng::Color::rgb8(255, 214, 64, 90);
const eng::Color kFrameRed = eng::Color::rgb8(224, 60, 71, 120);
// Passed whole for the window and the gauge; the deck slots get half of it, 7.
const float kFrameMargin = 14;
// A marked tile: a gold plate at the tile, under the units.
const eng::Color kSignColour = eng::Color::rgb8(255, 200, 40, 200);

// Registers the marker's template once per world; later calls find it and return, so sign() can
// call this every time.
void ensureSignTemplate(eng::World& w) {
    if (w.templates().has(kTutorialSignTemplate)) return;
    w.templates().add(kTutorialSignTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::Shape>(eng::ShapeKind::Tile, kSignColour);
    });
}

} // namespace

TutorialHub* TutorialBattle::hub() const {
    return object().getComponent<TutorialHub>();
}

// Looked up afresh on each call, since the tutorial exists before the battle does. Callers must
// expect null.
BattleHub* TutorialBattle::battle() const {
    return findBattleHub(world());
}

// Null-safe before the first mission, when showMission() has not built the banner yet. Only the
// banner's own active flag counts, not that of its parents.
bool TutorialBattle::missionBannerShown() const {
    eng::Object* b = object().findChild(kMissionBanner);
    return b && b->activeSelf();
}

// ---- the steps ----------------------------------------------------------------------------------------

void TutorialBattle::enter(const tutorial::Step& s) {
    BattleHub* b = battle();
    TutorialHub* h = hub();
    if (!h) return;
    const std::string_view n = s.name;
    if (n == "moveToBattle") return; // the Zero stage loads the battle; the set-up follows (update)
    // Handled before the battle check, so the tutorial can be ended even when no battle is found.
    if (n == "EndTutroial") return endTutorial();
    // Without a battle the step is dropped and the status stays as it was, so nothing new is
    // waited for.
    if (!b) {
        world().log().error("tutorial: no battle for step " + std::string(n));
        return;
    }
    if (n == "speach41") {
        for (std::string_view f : tutorial::kSlotFrames)
            removeFrame(f);
        b->stageMoves(Side::Red);
    } else if (n == "speach42") {
        if (eng::Object* window = world().find("Canvas/DashBoard/SelectWindow"))
            frame(kSelectFrame, *window, kFrameMargin, kFrameGold);
        if (b->DashBoardHub) b->DashBoardHub->SelectedToyInfo(0, 1, nullptr);
    } else if (n == "speach43" || n == "speach49") {
        removeFrame(kSelectFrame);
    } else if (n == "speach44") {
        sign(statueTile, tutorial::kPlaceTile);
        // update() counts this tile's children: the step is met when the count reaches 1, the unit
        // just placed.
        targetTile = tile(tutorial::kPlaceTile);
        setTileTouch(tutorial::kPlaceTile, true);
        b->stageMoves(Side::Red);
        holdPanel(true);
        h->status = "toySpawn";
    } else if (n == "speach45") {
        holdPanel(false);
        clearSigns();
        setTileTouch(tutorial::kPlaceTile, false);
    } else if (n == "speach46") {
        setTileTouch(tutorial::kPlaceTile, true);
        sign(statueTile, tutorial::kPlaceTile);
        holdPanel(true);
        // Met when an object named "moveSign(Clone)" turns up in the world.
        h->status = "toyMoveTileOpen";
    } else if (n == "speach47") {
        clearSigns();
        setTileTouch(tutorial::kPlaceTile, false);
        // One reference per marked tile. The loop indexes this array by kMoveTiles, so that list
        // must not grow past three entries without more references here and in clearSigns().
        eng::ObjectRef* slots[] = {&statueTile, &statueTile1, &statueTile2};
        for (std::size_t i = 0; i < tutorial::kMoveTiles.size(); ++i) {
            setTileTouch(tutorial::kMoveTiles[i], true);
            sign(*slots[i], tutorial::kMoveTiles[i]);
        }
        // Still the tile the unit stands on, not a destination: the step is met when its child
        // count drops to 0. Only the move tiles take a touch meanwhile.
        targetTile = tile(tutorial::kPlaceTile);
        h->status = "toyMove";
    } else if (n == "speach48") {
        holdPanel(false);
        clearSigns();
        if (eng::Object* gauge = world().find("Canvas/EnergyBar"))
            frame(kSelectFrame, *gauge, kFrameMargin, kFrameRed);
        for (std::string_view t : tutorial::kMoveTiles)
            setTileTouch(t, false);
    } else if (n == "attackTime") {
        attackTime();
    } else if (n == "speach50") {
        setAllTilesTouch(false);
        setBackdrop(true);
        clearing_ = true; // the units go once nothing on the board still plays out (update)
    } else if (n == "castleAttackTime") {
        castleAttackTime();
    } else if (n == "speach52") {
        holdPanel(false);
    }
}

void TutorialBattle::placeBubble() {
    // The hub is used unchecked here; update() has already made sure of it before the set-up runs.
    eng::Object* bubble = hub()->Bubble.get();
    auto* rt = bubble ? bubble->getComponent<eng::RectTransform>() : nullptr;
    if (!rt) return;
    rt->anchoredPosition = kBubbleAt;
    rt->sizeDelta = kBubbleSize;
}

void TutorialBattle::setUpBattle() {
    eng::World& w = world();
    BattleHub* b = battle();
    TutorialHub* h = hub();
    // Goes in before the battle is held and long before red gets its first move, so no turn is
    // played under another limit.
    b->setRules({.maxTurn = kTutorialTurnLimit});
    // No handshake starts this battle: it stays held until the steps hand the red side its moves.
    b->holdBattle();
    if (eng::Object* canvas = w.find("Canvas")) {
        // Under the battle's canvas the bubble and frames share its layout, and holdPanel() can
        // reach the battle's controls through the parent. Being the last sibling puts them over
        // the rest of the screen.
        object().setParent(canvas, false);
        if (auto* rt = object().getComponent<eng::RectTransform>()) rt->stretch();
        object().transform().localScale = {1, 1, 1};
        object().setAsLastSibling();
    }
    placeBubble();
    if (eng::Object* bubble = h->Bubble.get()) {
        bubble->setActive(true);
        if (auto* button = bubble->getComponent<eng::Button>()) button->interactable = true;
    }
    // Everything starts untouchable; each step then opens just the tiles it needs.
    setAllTilesTouch(false);
    setCastleTouch(false);
    for (std::size_t i = 0; i < tutorial::kSlotFrames.size(); ++i)
        if (eng::Object* slot = w.find(kSlotPath + std::to_string(i)))
            frame(std::string(tutorial::kSlotFrames[i]), *slot, kFrameMargin / 2, kFrameGold);
    setUp_ = true;
}

// Starts the first mission. The battle is held while the blue units are placed and resumed for red
// only when they all have been asked for, so neither side acts on a half-filled board.
void TutorialBattle::attackTime() {
    BattleHub* b = battle();
    TutorialHub* h = hub();
    showMission("tutorial.mission.battle1");
    setBackdrop(false); // the battle panel, its end-turn button included, is the player's now
    b->holdBattle();
    for (const tutorial::BluePlacement& p : tutorial::missionOneUnits())
        placeBlue(p);
    b->resumeTurn(Side::Red);
    // Starts empty; watchMissionOne() fills it from the blue team on the following frames.
    watched_.clear();
    h->status = "toyAttack";
    setAllTilesTouch(true);
}

void TutorialBattle::castleAttackTime() {
    // The step can arrive while the first mission's units are still leaving. Starting now would
    // let clearUnits() meet the new units too, so the start is only noted and update() makes it
    // later.
    if (clearing_) {
        missionTwoDue_ = true; // once the first mission's units are gone
        return;
    }
    startMissionTwo();
}

void TutorialBattle::startMissionTwo() {
    BattleHub* b = battle();
    TutorialHub* h = hub();
    // Checked again because update() can call this some frames after the step was entered.
    if (!b || !h) return;
    showMission("tutorial.mission.battle2");
    b->holdBattle();
    for (const tutorial::BluePlacement& p : tutorial::missionTwoUnits())
        placeBlue(p);
    b->resumeTurn(Side::Red);
    const tutorial::Rows zone = tutorial::missionTwoZone(b->CubeZ);
    b->aim.arrowStartZ = zone.start;
    b->aim.arrowEndZ = zone.end;
    b->targetLine("HUMAN", "red");
    // The red turn never times out: the mission ends when the energy is spent.
    if (b->countTerm) b->countTerm->timeRunning = false;
    // The other tiles stay off since "speach50", so on the board only the red castle answers a
    // touch.
    setCastleTouch(true);
    // Released again by "speach52".
    holdPanel(true);
    h->status = "castleAttack";
}

void TutorialBattle::endTutorial() {
    eng::World& w = world();
    TutorialHub* h = hub();
    h->ButtonSfx();
    // A failed save only logs a warning; the player still gets to the lobby.
    if (!h->recordDone()) w.log().warning("tutorial: the lobby will offer the tutorial again");
    // Leaves the battle canvas before the scene changes, so this object does not depend on a
    // canvas of the old scene.
    if (eng::Object* box = w.find(kTutorialObject); box && object().parent() != box)
        object().setParent(box, false);
    // update() goes on polling under this word and cleans up once the lobby's canvas exists.
    h->status = "EndToLobby";
    w.loadScene("Lobby");
}

void TutorialBattle::leaveForTheLobby() {
    eng::World& w = world();
    // Detached first because its parent may be the box destroyed below. Its own object goes last,
    // and update() calls this as its final act, so nothing runs on it afterwards.
    object().setParent(nullptr, false);
    // The tutorial's match record and its box go with it: nothing of it reaches a later match.
    if (eng::Object* rec = w.find(kToyMagazineObject)) w.destroy(*rec);
    if (eng::Object* box = w.find(kTutorialObject)) w.destroy(*box);
    w.destroy(object());
}

void TutorialBattle::placeBlue(const tutorial::BluePlacement& p) {
    if (BattleHub* b = battle()) b->blueTeamSpawnAI(std::string(p.tile), p.slot);
}

// ---- the frame ------------------------------------------------------------------------------------------

void TutorialBattle::update() {
    TutorialHub* h = hub();
    if (!h) return;
    // A reference into the hub, not a copy. Each branch clears it before calling statusMet(), so
    // that a status set by a following step during that call is not wiped, and a condition that
    // still holds cannot fire twice.
    std::string& st = h->status;
    BattleHub* b = battle();
    // The word alone is not enough: the set-up waits until the battle can be found, then moves the
    // status on so it runs once.
    if (st == "moveToBattle" && b) {
        setUpBattle();
        st = "BattleCastleLock";
    }
    // Repeated each frame while the status lasts, because the castle may appear after the set-up
    // has already switched castle touch off.
    if (st == "BattleCastleLock" && world().find("RedCastle/HUMAN")) setCastleTouch(false);
    if (st == "toySpawn") {
        // The marker stands beside the tile, so an empty tile counts 0 and a placed unit makes it
        // 1.
        if (eng::Object* t = targetTile.get(); t && t->childCount() == 1) {
            st.clear();
            h->statusMet();
        }
    } else if (st == "toyMoveTileOpen") {
        if (world().find("moveSign(Clone)")) {
            st.clear();
            h->statusMet();
        }
    } else if (st == "toyMove") {
        if (eng::Object* t = targetTile.get(); t && t->childCount() == 0) {
            st.clear();
            h->statusMet();
        }
    } else if (st == "toyAttack") {
        watchMissionOne();
    } else if (st == "castleAttack" && b) {
        // A missing castle gives a cost of 0, which ends the mission instead of leaving the player
        // stuck in it.
        const CastleHub* c = b->castle(Side::Red);
        if (tutorial::missionTwoOver(b->state().energy, c ? c->arrowEnergy : 0)) {
            hideMission();
            st.clear();
            h->statusMet();
        }
    }
    // Asked every frame until it reports true. This runs apart from the status, so the steps can
    // go on while units are still leaving.
    if (clearing_ && b && b->clearUnits()) {
        clearing_ = false;
        if (missionTwoDue_) {
            // Reset before the start so one request starts the mission once.
            missionTwoDue_ = false;
            startMissionTwo();
        }
    }
    if (st == "EndToLobby" && world().find(ui::kLobbyCanvas)) leaveForTheLobby();
}

void TutorialBattle::watchMissionOne() {
    BattleHub* b = battle();
    TutorialHub* h = hub();
    if (!b) return;
    // A player left with no toy on the board and none to place could never end the mission: the
    // second deck slot gets one more toy to place.
    if (CastleHub* red = b->castle(Side::Red); red && red->outOfUnits() && b->ToyMagazine) {
        // Needs a second slot; with fewer, nothing is added.
        if (b->ToyMagazine->redSlot.size() > 1) ++b->ToyMagazine->redSlot[1].sumCount;
        if (b->DashBoardHub) b->DashBoardHub->toyCountCheck();
    }
    std::vector<tutorial::Watched> now;
    // Judges the units recorded on earlier frames before adding new ones. That way a unit that has
    // vanished from the team since is still noticed, as its reference no longer leads to a living
    // toy.
    for (const eng::ObjectRef& r : watched_) {
        eng::Object* o = r.get();
        const tt::toy* u = o && !o->destroyed() ? o->getComponent<tt::toy>() : nullptr;
        now.push_back({u != nullptr, u ? u->lives : 0});
    }
    if (tutorial::missionOneOver(now)) {
        hideMission();
        b->holdBattle(); // neither side acts any more; what is under way plays out
        watched_.clear();
        h->status.clear();
        h->statusMet();
        // Leaves before the list is refilled, so it stays empty once the mission is over.
        return;
    }
    // Units the computer placed since are watched too.
    if (eng::Object* team = b->team(Side::Blue))
        for (int i = 0; i < team->childCount(); ++i) {
            eng::Object* body = team->child(i);
            const tt::toy* u = body->getComponent<tt::toy>();
            // A unit already dead when first seen is not recorded, so it does not end the mission.
            if (!u || u->lives <= 0 || body->destroyed()) continue;
            // Compared by object, so each unit is recorded once however many frames it lives.
            if (std::none_of(watched_.begin(), watched_.end(),
                             [&](const eng::ObjectRef& r) { return r.get() == body; }))
                watched_.emplace_back(body);
        }
    if (b->countTerm)
        if (auto t = tutorial::shortenedTurn(b->state().cycle.word(), b->countTerm->timeLeft))
            b->shortenTimer(ticks::of(*t));
}

// ---- the board, frames and banner
// --------------------------------------------------------------------------

eng::Object* TutorialBattle::tile(std::string_view name) const {
    // Null both without a battle and for an unknown name; callers skip the tile in either case.
    BattleHub* b = battle();
    return b ? b->tileByName(std::string(name)) : nullptr;
}

void TutorialBattle::setTileTouch(std::string_view name, bool on) {
    // Touch is switched through the tile's box collider; the tile stays visible and in place.
    if (eng::Object* t = tile(name))
        if (auto* c = t->getComponent<eng::BoxCollider>()) c->setEnabled(on);
}

void TutorialBattle::setAllTilesTouch(bool on) {
    BattleHub* b = battle();
    if (!b) return;
    // Both bounds are included: a CubeX of 7 visits columns 0 to 7. Cells without a tile are
    // skipped.
    for (int x = 0; x <= b->CubeX; ++x)
        for (int z = 0; z <= b->CubeZ; ++z) {
            eng::Object* t = b->tile({x, z});
            if (!t) continue;
            // The castle's own tiles stay off: the castle is touched only in the second mission.
            bool castle = false;
            // One castle child of either colour marks the whole tile.
            for (int i = 0; i < t->childCount(); ++i)
                castle = castle || t->child(i)->tag() == "redCastle" || t->child(i)->tag() == "blueCastle";
            // Turning touch off reaches castle tiles as well; only turning it on leaves them out.
            if (auto* c = t->getComponent<eng::BoxCollider>()) c->setEnabled(on && !castle);
        }
}

// Switches the colliders of the red castle's parts, which are children of tiles, and leaves the
// tiles' own colliders to setAllTilesTouch().
void TutorialBattle::setCastleTouch(bool on) {
    BattleHub* b = battle();
    if (!b) return;
    for (int x = 0; x <= b->CubeX; ++x)
        for (int z = 0; z <= b->CubeZ; ++z)
            if (eng::Object* t = b->tile({x, z}))
                for (int i = 0; i < t->childCount(); ++i)
                    if (eng::Object* point = t->child(i); point->tag() == "redCastle")
                        if (auto* c = point->getComponent<eng::BoxCollider>()) c->setEnabled(on);
}

void TutorialBattle::sign(eng::ObjectRef& slot, std::string_view tileName) {
    eng::World& w = world();
    eng::Object* t = tile(tileName);
    if (!t) return;
    ensureSignTemplate(w);
    // Each reference owns at most one marker, so marking a tile again replaces the old one. If the
    // tile is not found, the old marker stays.
    if (slot) w.destroy(slot);
    // Beside the tile, not under it: the steps count the tile's children (the unit's move object).
    const eng::Vec3 p = t->transform().position();
    eng::Object* s = w.instantiate(kTutorialSignTemplate, eng::Vec3{p.x, -0.1f, p.z}, eng::Quat{});
    if (!s) return;
    s->setActive(true);
    slot = eng::ObjectRef(s);
}

void TutorialBattle::clearSigns() {
    for (eng::ObjectRef* r : {&statueTile, &statueTile1, &statueTile2})
        if (*r) {
            // The reference is emptied afterwards, so a later sign() or clearSigns() does not
            // destroy the same marker again.
            world().destroy(*r);
            *r = {};
        }
}

void TutorialBattle::frame(const std::string& name, eng::Object& target, float margin, eng::Color colour) {
    // Makes the call repeatable: a frame of this name is replaced, not doubled.
    removeFrame(name);
    // A copy of the box's frame pattern, tinted; a plain highlight where the box has none.
    eng::Object* f = nullptr;
    if (eng::Object* pattern = object().findChild("Slot")) f = world().instantiate(*pattern, &object());
    if (!f) {
        f = &world().createObject(name, &object());
        f->addComponent<eng::RectTransform>();
        f->addComponent<eng::Image>();
    }
    // The copy would otherwise not carry the name by which removeFrame() finds it.
    f->setName(name);
    if (auto* img = f->getComponent<eng::Image>()) {
        img->color = colour;
        // Lets touches pass through the highlight to the slot or window under it.
        img->raycastTarget = false;
    }
    f->setActive(true);
    placeOver(*f, target, true, margin);
    // Drawn under the bubble and the pointer.
    f->setSiblingIndex(0);
}

void TutorialBattle::removeFrame(std::string_view name) {
    // Looks at direct children only and passes over those already marked destroyed, which is how
    // frame() can remove and rebuild under one name.
    for (int i = 0; i < object().childCount(); ++i)
        if (eng::Object* c = object().child(i); c->name() == name && !c->destroyed()) world().destroy(*c);
}

void TutorialBattle::showMission(std::string_view key) {
    eng::Object* banner = object().findChild(kMissionBanner);
    // Built for the first mission and kept; the second reuses it and only the caption key changes.
    if (!banner) {
        banner = &ui::panel(object(), kMissionBanner, kBannerSize, kBannerAt, kBannerColour, "");
        if (auto* img = banner->getComponent<eng::Image>()) img->raycastTarget = false;
        ui::caption(*banner, "Text", std::string(key), {kBannerSize.x - 40, kBannerSize.y - 20}, {0, 0}, 34,
                    eng::Color::rgb8(255, 230, 120));
    }
    if (eng::Object* t = banner->findChild("Text")) Vaultmere::captionKey(*t, key);
    banner->setActive(true);
}

void TutorialBattle::hideMission() {
    // Hidden rather than destroyed, so showMission() can bring it back.
    if (eng::Object* banner = object().findChild(kMissionBanner)) banner->setActive(false);
}

// Holding switches off the canvas's controls and remembers them; releasing restores exactly those.
// It also drives the backdrop, off while held and on after release. A second hold without a
// release adds only controls that became usable meanwhile, so the first list is not lost.
void TutorialBattle::holdPanel(bool held) {
    if (!held) {
        for (auto& r : held_)
            if (eng::Selectable* s = r.get()) s->interactable = true;
        held_.clear();
        setBackdrop(true);
        return;
    }
    setBackdrop(false);
    eng::Object* canvas = object().parent();
    // With no parent there is nothing to hold, though the backdrop is already off.
    if (!canvas) return;
    for (eng::Selectable* s : canvas->getComponentsInChildren<eng::Selectable>(true)) {
        // Controls the game itself had disabled are not recorded, so the release does not enable
        // them by mistake.
        if (!s->interactable) continue;
        bool ours = false;
        // Climbs the parents to see whether the control belongs to the tutorial. Its own controls,
        // the bubble's button among them, must stay usable.
        for (const eng::Object* o = &s->object(); o && !ours; o = o->parent())
            ours = o == &object();
        if (ours) continue;
        s->interactable = false;
        held_.emplace_back(s);
    }
}

void TutorialBattle::setBackdrop(bool on) {
    if (TutorialHub* h = hub()) h->setBackdrop(on);
}

} // namespace tt
