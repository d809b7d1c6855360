#include "tutorial/tutorial_zero.h"

#include <algorithm>

#include "battle/toy_magazine.h"
#include "engine/animator.h"
#include "engine/world.h"
#include "lobby/lobby_scene.h"
#include "lobby/lobby_sv.h"
#include "match/lobby_deck.h"
#include "match/match_rules.h"
#include "match/match_ui.h"
#include "match/memory_of_t.h"
#include "match/zero_hands.h"
#include "match/zero_m.h"
#include "records/captions.h"
#include "tutorial/tutorial_hub.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

namespace tutorial {

void fillTutorialRecord(ToyMagazine& rec, const LobbyDeck& me, int castleFallback,
                        const std::string& opponent) {
    std::string* tags[] = {&rec.firstTag, &rec.secondTag, &rec.thirdTag,   &rec.fourthTag,
                           &rec.fifthTag, &rec.sixthTag,  &rec.seventhTag, &rec.eighthTag};
    for (int i = 0; i < kDeckSlots; ++i)
        *tags[i] = me.tags[static_cast<std::size_t>(i)];
    rec.nickMn = me.senduserName;
    rec.levMn = std::to_string(me.senduserLv);
    rec.ttabMn = std::to_string(me.sendTTAN);
    // Every unit of the tutorial match has level 1, whatever the player's toys have reached.
    rec.redSlot.clear();
    for (int i = 0; i < kDeckSlots; ++i)
        rec.redSlot.push_back(
            {me.slots[static_cast<std::size_t>(i)], 1, me.CO[static_cast<std::size_t>(i)], 0});
    rec.blueSlot.clear();
    for (int from : kOpponentDeckOrder)
        rec.blueSlot.push_back(rec.redSlot[static_cast<std::size_t>(from)]);
    const int castle = castleLevelOr(me.sendCastle, castleFallback);
    rec.Fground = me.sendGround;
    rec.FcastleLv = castle;
    rec.Sground = me.sendGround;
    rec.ScastleLv = castle;
    rec.wPlayer = kRedSide;
    rec.nickEn = opponent;
    rec.ttabEn = kOpponentRating;
    rec.blueTeamAI = true;
    rec.Tutorial = true;
    // No back-end rows: nothing of the tutorial match can be written to the back end.
    rec.userInfoIndate.clear();
    rec.userTicketIndate.clear();
    rec.userWindowIndate.clear();
}

std::string_view missionOutcome(std::string_view status, int sum) {
    if (status == "zeroOne") return sum == 3 ? "missionOneMet" : "";
    if (status == "zeroTwo") return sum == 2 ? "missionTwoMet" : "";
    if (status == "zeroZet") return "luckyPickMet";
    return "";
}

std::string_view missionBannerKey(std::string_view status) {
    if (status == "zeroOne") return "tutorial.mission.1";
    if (status == "zeroTwo") return "tutorial.mission.2";
    if (status == "zeroZet") return "tutorial.mission.3";
    return "";
}

std::shared_ptr<eng::AnimatorController> thumbHintController() {
    // The thumb's drawing follows these state names (match/zero_props.cpp); no state sends a value.
    auto c = std::make_shared<eng::AnimatorController>("ThumbHint");
    c->addState("Up", 0.35f);
    c->addState("Lowering", 0.25f);
    c->addState("Down", 0.15f);
    c->addState("Raising", 0.25f);
    c->entry = "Up";
    c->thenTo("Up", "Lowering").thenTo("Lowering", "Down").thenTo("Down", "Raising").thenTo("Raising", "Up");
    return c;
}

} // namespace tutorial

namespace {

using tutorial::Effect;

constexpr const char* kZeroScene = "Zero";
constexpr const char* kZeroCanvas = "Canvas";
constexpr const char* kGuessPath = "Canvas/DashBoard/pawbSlotPot/";
constexpr const char* kGuessButtons[] = {"FirstBack", "SecondBack", "ThirdBack", "FourthBack"};
constexpr const char* kChatButton = "Canvas/DashBoard/chat";
constexpr const char* kCardStar = "Canvas/CardSpace/starBack/star";
constexpr const char* kCardPawn = "Canvas/CardSpace/pawnBack/pawn";
constexpr const char* kPotTrays[] = {"Pot/redPot/toyPot/toys", "Pot/bluePot/toyPot/toys"};
constexpr const char* kFrameNames[] = {"FirstBack", "SecondBack", "ThirdBack", "FourthBack"};

// Layout of this stage's parts, in canvas units of the Zero screen (1080 x 1920): the bubble over the
// opponent's half of the table; the mission banner a strip in the gap between the opponent's slot panel
// and the opponent's thumbs, so the pot and both pairs of thumbs stay in view; the thumbs' hints where
// the player's fingers go (left, right and middle third of the screen, as the hands read them).
const eng::Vec2 kSecondBubbleAt{0, 300};
const eng::Vec2 kBannerSize{960, 100};
const eng::Vec2 kMissionAt{0, 486};
// The lucky pick's banner goes over the score at the top: the shuffled cards the mission asks for
// fill the table, and the gap above them holds the pause button.
const eng::Vec2 kLuckyMissionAt{0, 660};
const eng::Vec2 kHintSize{200, 200};
const float kHintY = -110, kHintSideX = 380;
const float kFrameMargin = 14;
const eng::Color kBannerColor = ui::kBoard;
const eng::Color kBannerTextColor = eng::Color::rgb8(255, 226, 120);

ZeroM* zeroOf(eng::World& w) {
    eng::Object* o = w.find("ZeroM");
    return o ? o->getComponent<ZeroM>() : nullptr;
}

eng::Object* part(TutorialHub& hub, std::string_view path) {
    return hub.object().findChild(path);
}

// The box "TutorialBox(Clone)" the hub rides in between scenes.
void carryIntoBox(TutorialHub& hub) {
    if (eng::Object* box = hub.world().find(kTutorialObject)) hub.object().setParent(box, false);
}

void settleUnder(TutorialHub& hub, eng::Object& canvas) {
    hub.object().setParent(&canvas, false);
    if (auto* rt = hub.object().getComponent<eng::RectTransform>()) rt->stretch();
    hub.object().transform().localScale = {1, 1, 1};
    hub.object().setAsLastSibling();
}

void setBubbleTouchable(TutorialHub& hub, bool on) {
    if (eng::Object* b = hub.Bubble.get()) mui::setInteractable(b, on);
}

// ---- the thumbs --------------------------------------------------------------------------------------

// The touch control of a thumb that the local player's fingers move (the kind not mirrored over a room).
HandControl* localControl(eng::Object* thumb) {
    if (!thumb) return nullptr;
    for (HandControl* h : thumb->getComponents<HandControl>())
        if (!h->networked()) return h;
    return nullptr;
}

void setRedHands(ZeroM& z, bool on) {
    for (eng::Object* t : {z.lThumbRed.get(), z.rThumbRed.get()})
        if (HandControl* h = localControl(t)) h->setEnabled(on);
}

// The opponent's thumbs are the tutorial's: no touch moves them, and they stand raised, so the player's
// thumbs alone make the sums 3 and 2.
void holdBlueThumbs(ZeroM& z) {
    for (eng::Object* t : {z.lThumbBlue.get(), z.rThumbBlue.get()}) {
        if (HandControl* h = localControl(t)) h->setEnabled(false);
        mui::setBool(t, "Fist", false);
    }
}

void setController(eng::Object* thumb, const std::shared_ptr<const eng::AnimatorController>& c) {
    auto* a = thumb ? thumb->getComponent<eng::Animator>() : nullptr;
    if (a && c && a->controller() != c) a->setController(c);
}

std::shared_ptr<const eng::AnimatorController> ordinaryThumb(ZeroM& z) {
    auto* a = z.rThumbBlue ? z.rThumbBlue->getComponent<eng::Animator>() : nullptr;
    return a ? a->controller() : nullptr;
}

void showHints(TutorialHub& hub, bool on) {
    if (eng::Object* t = part(hub, "Thumbs")) {
        t->setActive(on);
        if (on) t->setAsFirstSibling(); // under the bubble
    }
}

void hintsOff(TutorialHub& hub, ZeroM& z) {
    hub.cancelCalls(ui::opName<&TutorialHub::LeftHandMove>());
    hub.cancelCalls(ui::opName<&TutorialHub::RightHandMove>());
    showHints(hub, false);
    setController(z.lThumbRed.get(), ordinaryThumb(z));
    setController(z.rThumbRed.get(), ordinaryThumb(z));
}

// ---- turns and banners -----------------------------------------------------------------------------------

// The next turn, started by the tutorial as the Zero game's own end of a turn would start it.
void startNextTurn(ZeroM& z) {
    mui::setBool(z.Pot.get(), "popUp", false);
    if (MemoryOfT* panel = z.MemoryOfToy.get()) panel->checkTurn(z.turn);
    z.stopHand = false;
    mui::setBool(z.CardSpace.get(), "Special", false);
    mui::setBool(z.CardSpace.get(), "out", false);
    z.GameReady = true;
}

void showMission(TutorialHub& hub, std::string_view status) {
    eng::Object* banner = part(hub, "missionMiddle");
    if (!banner) return;
    if (eng::Object* text = banner->findChild("Text"))
        Vaultmere::captionKey(*text, tutorial::missionBannerKey(status));
    if (auto* rt = banner->getComponent<eng::RectTransform>())
        rt->anchoredPosition = status == "zeroZet" ? kLuckyMissionAt : kMissionAt;
    banner->setActive(true);
}

void hideMission(TutorialHub& hub) {
    if (eng::Object* banner = part(hub, "missionMiddle")) banner->setActive(false);
}

// ---- highlight frames ----------------------------------------------------------------------------------

void frameOver(TutorialHub& hub, const char* name, eng::Object* target) {
    eng::Object* pattern = part(hub, "Slot");
    if (!pattern || !target) return;
    eng::Object* frame = hub.object().findChild(name);
    if (!frame) {
        frame = hub.world().instantiate(*pattern, &hub.object());
        if (!frame) return;
        frame->setName(name);
    }
    frame->setActive(true);
    placeOver(*frame, *target, true, kFrameMargin);
}

void dropFrames(TutorialHub& hub) {
    for (const char* name : kFrameNames)
        if (eng::Object* f = hub.object().findChild(name)) {
            f->setName(std::string(name) + "(gone)"); // never found again before the end of the frame
            hub.world().destroy(*f);
        }
}

void lockGuessButtons(eng::World& w) {
    for (const char* b : kGuessButtons)
        mui::setInteractable(w.find(std::string(kGuessPath) + b), false);
    mui::setInteractable(w.find(kChatButton), false);
}

// ---- the scenes -------------------------------------------------------------------------------------------

void moveToZero(TutorialHub& hub) {
    eng::World& w = hub.world();
    LobbySv* lobby = hub.LobbySv.get();
    if (!lobby) w.log().error("tutorial: no lobby service; the tutorial's match takes a new player's deck");
    const LobbyDeck me = lobby ? lobby->lobbyDeck() : starterLobbyDeck({});
    // The record replaces any record left behind, so this match never reads another one's and no later
    // match reads this one.
    ToyMagazine& rec = createToyMagazine(w);
    tutorial::fillTutorialRecord(rec, me, lobby ? std::max(1, lobby->record().HumanLv) : 1,
                                 Vaultmere::captionFor(w, "tutorial.opponent"));
    hub.ToyMagazineGA = rec.object().ref();
    hub.ToyMagazine = eng::Ref<ToyMagazine>(&rec);
    carryIntoBox(hub);
    hub.status = "moveToZero";
    if (!w.sceneLoadPending()) w.loadScene(kZeroScene);
}

// The Zero scene is there: the hub lies over its screen, the controls the player must leave alone are
// locked, and the game is set to last longer than the tutorial.
void setUpZero(TutorialHub& hub) {
    eng::World& w = hub.world();
    eng::Object* canvas = w.find(kZeroCanvas);
    ZeroM* z = zeroOf(w);
    if (!canvas || !z) return;
    settleUnder(hub, *canvas);
    lockGuessButtons(w);
    if (eng::Object* b = hub.Bubble.get()) b->setActive(true);
    setBubbleTouchable(hub, true);
    z->CountMaxTurn = tutorial::kTutorialZeroTurns;
    // The tutorial's Zero game has no real turn limit: no count of turns left.
    if (MemoryOfT* panel = z->MemoryOfToy.get()) panel->hideTurnsLeft();
    holdBlueThumbs(*z);
    hub.status.clear();
}

void moveToBattle(TutorialHub& hub) {
    eng::World& w = hub.world();
    ToyMagazine* rec = hub.ToyMagazine.get();
    if (!rec) {
        w.log().error("tutorial: the tutorial's match record is gone; the battle is not loaded");
        return;
    }
    // Both castles of the tutorial's battle are Human.
    rec->Fground = "HUMAN";
    rec->Sground = "HUMAN";
    carryIntoBox(hub);
    setBubbleTouchable(hub, false);
    hub.status = "moveToBattle";
    if (!w.sceneLoadPending()) w.loadScene("battle");
}

} // namespace

// ---- the box's parts -------------------------------------------------------------------------------------

void buildZeroStageParts(eng::Object& hubObject, TutorialHub& hub) {
    eng::Object& second = addBubble(hubObject, "bubbleTwo", kSecondBubbleAt);
    second.setActive(false);
    hub.thumbsUP = tutorial::thumbHintController();

    eng::Object& thumbs = ui::place(hubObject, "Thumbs", {1080, 300}, {0, kHintY});
    const std::pair<const char*, float> hints[] = {
        {"Left", -kHintSideX}, {"Right", kHintSideX}, {"Center", 0}};
    for (const auto& [name, x] : hints) {
        eng::Object& h = ui::panel(thumbs, name, kHintSize, {x, 0}, eng::Color::white(), "Tutorial/Hold");
        h.getComponent<eng::Image>()->raycastTarget = false;
    }
    thumbs.setActive(false);

    eng::Object& banner =
        ui::panel(hubObject, "missionMiddle", kBannerSize, kMissionAt, kBannerColor, "UI/panel");
    banner.getComponent<eng::Image>()->raycastTarget = false;
    eng::Object& text = ui::caption(banner, "Text", "tutorial.mission.1",
                                    {kBannerSize.x - 40, kBannerSize.y - 10}, {0, 0}, 30, kBannerTextColor);
    if (auto* t = text.getComponent<eng::Text>()) t->raycastTarget = false;
    banner.setActive(false);

    eng::Object& slot =
        ui::panel(hubObject, "Slot", {100, 100}, {0, 0}, eng::Color::white(), "Tutorial/Frame");
    slot.getComponent<eng::Image>()->raycastTarget = false;
    slot.setActive(false);
}

void useSecondBubble(TutorialHub& hub) {
    if (eng::Object* first = hub.Bubble.get()) {
        mui::setInteractable(first, false);
        first->setActive(false);
    }
    if (eng::Object* second = part(hub, "bubbleTwo")) hub.Bubble = second->ref();
}

// ---- steps ---------------------------------------------------------------------------------------------

void zeroStageEffect(TutorialHub& hub, Effect effect) {
    eng::World& w = hub.world();
    if (effect == Effect::MoveToZero) return moveToZero(hub);
    if (effect == Effect::MoveToBattle) return moveToBattle(hub);
    ZeroM* z = zeroOf(w);
    if (!z) {
        w.log().error("tutorial: no Zero game for this step");
        return;
    }
    switch (effect) {
    case Effect::HandHints:
        showHints(hub, true);
        hub.LeftHandMove();
        break;
    case Effect::ZeroOne:
        showMission(hub, "zeroOne");
        hub.status = "zeroOne";
        hintsOff(hub, *z);
        holdBlueThumbs(*z);
        setRedHands(*z, true);
        z->StartZero();
        break;
    case Effect::MissionMet:
        hideMission(hub);
        hub.setBackdrop(true);
        hub.object().setAsLastSibling(); // above the turn's call banners
        break;
    case Effect::CardShine:
        mui::setBool(z->CardSpace.get(), "Special", false);
        mui::setBool(z->CardSpace.get(), "out", false);
        frameOver(hub, "FirstBack", w.find(kCardStar));
        frameOver(hub, "SecondBack", w.find(kCardPawn));
        setRedHands(*z, false);
        hub.status = "CardShine";
        break;
    case Effect::CardsOut:
        hub.status.clear();
        dropFrames(hub);
        mui::setBool(z->CardSpace.get(), "out", true);
        break;
    case Effect::OpenGuessTwo:
        // Only through the pointer: the backdrop still covers the button.
        mui::setInteractable(w.find(std::string(kGuessPath) + "SecondBack"), true);
        break;
    case Effect::GuessFrames:
        lockGuessButtons(w);
        for (int i = 0; i < 4; ++i)
            frameOver(hub, kFrameNames[i], w.find(std::string(kGuessPath) + kGuessButtons[i]));
        break;
    case Effect::DropFrames:
        dropFrames(hub);
        break;
    case Effect::ZeroTwo:
        showMission(hub, "zeroTwo");
        setRedHands(*z, true);
        holdBlueThumbs(*z);
        startNextTurn(*z);
        hub.status = "zeroTwo";
        break;
    case Effect::RedHandsOff:
        setRedHands(*z, false);
        break;
    case Effect::CenterHint:
        showHints(hub, true);
        for (const char* n : {"Thumbs/Left", "Thumbs/Right"})
            if (eng::Object* h = part(hub, n)) h->setActive(false);
        if (eng::Object* c = part(hub, "Thumbs/Center")) c->setActive(true);
        setController(z->lThumbRed.get(), hub.thumbsUP);
        setController(z->rThumbRed.get(), hub.thumbsUP);
        break;
    case Effect::HintsOff:
        hintsOff(hub, *z);
        break;
    case Effect::ZeroZet:
        showMission(hub, "zeroZet");
        setRedHands(*z, false);
        for (eng::Object* t :
             {z->rThumbRed.get(), z->lThumbRed.get(), z->rThumbBlue.get(), z->lThumbBlue.get()})
            mui::setBool(t, "Fist", true);
        z->leftThumbRed = 0;
        z->rightThumbRed = 0;
        startNextTurn(*z);
        // The lucky cards are the game's own buttons: the backdrop lets the player reach them.
        hub.setBackdrop(false);
        hub.status = "zeroZet";
        break;
    default:
        break;
    }
}

void zeroStageHandHint(TutorialHub& hub, bool left) {
    ZeroM* z = zeroOf(hub.world());
    if (!z) return;
    if (hub.status == "zeroOne") return hintsOff(hub, *z);
    if (eng::Object* l = part(hub, "Thumbs/Left")) l->setActive(left);
    if (eng::Object* r = part(hub, "Thumbs/Right")) r->setActive(!left);
    if (eng::Object* c = part(hub, "Thumbs/Center")) c->setActive(false);
    setController((left ? z->lThumbRed : z->rThumbRed).get(), hub.thumbsUP);
    setController((left ? z->rThumbRed : z->lThumbRed).get(), ordinaryThumb(*z));
    hub.callLater(left ? ui::opName<&TutorialHub::RightHandMove>() : ui::opName<&TutorialHub::LeftHandMove>(),
                  tutorial::kHintSwitch);
}

void zeroStageUpdate(TutorialHub& hub) {
    eng::World& w = hub.world();
    if (hub.status == "moveToZero" && w.activeScene() == kZeroScene && !w.sceneLoadPending()) setUpZero(hub);
    if (hub.status == "CardShine") {
        frameOver(hub, "FirstBack", w.find(kCardStar));
        frameOver(hub, "SecondBack", w.find(kCardPawn));
    }
}

void zeroStageSpawnEnd(TutorialHub& hub) {
    eng::World& w = hub.world();
    ZeroM* z = zeroOf(w);
    if (!z) return;
    z->nextCount = tutorial::kRetryAfter;
    // The turn's capsules go in every case: the next turn's drop starts on empty trays.
    for (const char* tray : kPotTrays)
        if (eng::Object* t = w.find(tray))
            for (int i = 0; i < t->childCount(); ++i)
                if (eng::Object* c = t->child(i)) w.destroy(*c);
    if (tutorial::missionOutcome(hub.status, z->sumThumb).empty()) {
        z->SpawnEnd(); // another turn of the game, with the same mission
        return;
    }
    hub.statusMet();
}

// ---- the lobby's clean-up
// ----------------------------------------------------------------------------------

void clearStrandedTutorial(eng::World& w) {
    // A hub that waits for the Zero game or the battle to open will never see it from the lobby.
    bool hubRuns = false;
    for (TutorialHub* h : w.findComponents<TutorialHub>(true))
        if (!h->destroying() && h->status != "moveToZero" && h->status != "moveToBattle") hubRuns = true;
    if (hubRuns) return;
    if (eng::Object* box = w.find(kTutorialObject)) {
        w.log().warning("tutorial: a tutorial box cut off from its stage was removed");
        box->setName("TutorialBox(stranded)");
        w.destroy(*box);
    }
    for (TutorialHub* h : w.findComponents<TutorialHub>(true))
        if (!h->destroying()) w.destroy(h->object());
    if (ToyMagazine* rec = findToyMagazine(w); rec && rec->Tutorial) {
        w.log().warning("tutorial: a tutorial match record left behind was removed");
        rec->object().setName("ToyMagazine(stranded)");
        w.destroy(rec->object());
    }
}

} // namespace tt
