/*
 * Runs the lobby side of the guided tutorial as a step machine. Taps on the bubble or the pointer,
 * and conditions that update() sees fulfilled, go to the script as inputs; when the script answers
 * with a step, enter() shows its text, aims the pointer and runs its effect. Effects of the Zero
 * stage and the battle stage are handed on to their own code. While the deck is being refilled, a
 * copy of the old one is kept in a separate save record, so that the next lobby can put it back
 * after a crash. Finishing records the tutorial as done before its objects are destroyed.
 */
#include "tutorial/tutorial_hub.h"
#include "battle/toy_magazine.h"

#include "cards/deck_editor.h"

#include "cards/roster_card.h"
#include "cards/toy_popups.h"
#include "engine/audio.h"
#include "lobby/lobby_scene.h"
#include "records/captions.h"
#include "records/dont_destory.h"
#include "records/game_data.h"
#include "records/saver.h"
#include "records/sound.h"
#include "tutorial/tutorial_zero.h"

#include "tutorial/tutorial_battle.h"
#include "ui/kit.h"
#include "ui/op_name.h"
#include "ui/scenes.h"
#include <cmath>
#include <filesystem>

namespace tt {

namespace {

using tutorial::Backdrop;
using tutorial::Effect;
using tutorial::Step;
using tutorial::Touch;
using tutorial::Wait;
using Input = tutorial::TutorialScript::Input;

constexpr const char* kLobbyCanvas = ui::kLobbyCanvas;
// The roster cards are direct children of this object, in display order; the steps that need the
// second card take child 1 of it.
constexpr const char* kRosterContent =
    "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyScroll/All/Scroll View/Viewport/Content";
constexpr const char* kDeckBox = "LobbyCanvas/Scaler/Main/Sub1/Scaler/ToyBox";
constexpr const char* kNavButtons[] = {"ToyBtn", "CastleBtn", "BattleBtn", "ShopBtn", "SocialBtn"};
constexpr const char* kHeaderButtons[] = {"Quest/Quest", "moneyBar/plus", "TimeChip/plus"};
// In slot order; the first cell is where the drag hint ends its slide.
constexpr const char* kCellNames[] = {"firstSlot", "secondSlot", "thirdSlot",   "fourthSlot",
                                      "fifthSlot", "sixthSlot",  "seventhSlot", "eighthSlot"};

// Layout of the box, in canvas units (the lobby's 1080 x 1920 canvas).
const eng::Vec2 kBubbleSize{960, 300};
const eng::Vec2 kBubbleAt{0, -620};
const eng::Vec2 kPointerSize{150, 150};
// The drag hint of the deck refill: a toy's picture over the second roster card, shown long enough
// for its slide towards the deck to be seen once, then put away.
const eng::Vec2 kCardSliderSize{180, 180};
constexpr float kCardSliderSeconds = 2.8f;
constexpr float kCardSlideSeconds = 1.4f; // one slide from the card to the deck: two in the hint's time
constexpr const char* kBattleArrows[] = {"LobbyCanvas/Scaler/Main/Sub3/Scaler/LeftArrow",
                                         "LobbyCanvas/Scaler/Main/Sub3/Scaler/RightArrow"};
// The glow on the battle panel's arrows: a slow pulse between the arrow's own colour and a warm light.
const eng::Color kShineColor = eng::Color::rgb8(255, 246, 200);
constexpr float kShineGrow = 0.15f; // and a swell of a seventh at its brightest
const eng::Color kBackdropColor = eng::Color::rgb8(10, 10, 16);
const eng::Color kBubbleColor = eng::Color::rgb8(255, 248, 226);

// Depth-first search below `root`, which is not tested itself. A child's whole subtree is searched
// before its next sibling, so with duplicate names a deeper match under an earlier child wins over
// a direct child further on. Destroyed children are skipped together with everything below them.
eng::Object* findNamed(eng::Object& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        eng::Object* c = root.child(i);
        if (!c || c->destroyed()) continue;
        if (c->name() == name) return c;
        if (eng::Object* deeper = findNamed(*c, name)) return deeper;
    }
    return nullptr;
}

// Reads the slots through the same field table that setNames writes through, so index i means the
// same slot in both directions.
tutorial::DeckNames namesOf(const Vaultmere::GameSd& g) {
    tutorial::DeckNames n;
    for (std::size_t i = 0; i < n.size(); ++i)
        n[i] = g.*Vaultmere::deckSlotFields()[i].toy;
    return n;
}

void setNames(Vaultmere::GameSd& g, const tutorial::DeckNames& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        g.*Vaultmere::deckSlotFields()[i].toy = names[i];
}

// Keeps (or, with an empty deck, forgets) the deck the player is refilling.
bool keepDeck(eng::World& w, const tutorial::DeckNames& names) {
    // Only the deck names are filled in; the other fields keep their defaults. This is therefore
    // no copy of the player's record and must be saved under its own id, never as the game data.
    Vaultmere::GameSd kept;
    setNames(kept, names);
    auto& s = Vaultmere::Saver::of(w);
    s.InitializeDefault();
    return s.Save(kept, kTutorialDeckId);
}

} // namespace

// A speech bubble: a button with its text on the child "Text"; its touch goes to the hub.
eng::Object& addBubble(eng::Object& hubObj, const std::string& name, eng::Vec2 at) {
    eng::Object& bubble =
        ui::button(hubObj, name, tutorial::textKey(0), kBubbleSize, at, {ui::Face::Drawn, kBubbleColor},
                   {hubObj, ui::opName<&TutorialHub::bubbleTapped>()});
    if (auto* t = bubble.findChild("Label")) {
        // enter() looks the caption up by this name; under the button's own "Label" the step texts
        // would not reach the bubble.
        t->setName("Text");
        if (auto* text = t->getComponent<eng::Text>()) text->fontSize = 38;
        // Kept off the bubble's rounded rim.
        if (auto* rt = t->getComponent<eng::RectTransform>()) rt->sizeDelta = {-90, -40};
    }
    return bubble;
}

namespace tutorial {
// Two states of 0.6 s that follow each other endlessly, a pulse of 1.2 s. The controller only
// keeps time: drawShine() turns the state's name and progress into colour and size, so the names
// must match there.
std::shared_ptr<eng::AnimatorController> arrowShineController() {
    auto c = std::make_shared<eng::AnimatorController>("Shine");
    c->addState("Glow", 0.6f);
    c->addState("Dim", 0.6f);
    c->entry = "Glow";
    c->thenTo("Glow", "Dim").thenTo("Dim", "Glow");
    return c;
}
} // namespace tutorial

namespace {

// Builds the box from its template: a root that outlives scene loads and, below it, the hub with
// its full-screen backdrop, bubble, pointer and drag hint. Pointer and hint start inactive, as
// enter() and showCardSlider() switch them on when a step needs them.
void buildBox(eng::World& w, eng::Object& root) {
    root.addComponent<Vaultmere::DontDestory>();
    eng::Object& hubObj = w.createObject(kTutorialHubName, &root);
    hubObj.addComponent<eng::RectTransform>().stretch();
    auto& backdrop = hubObj.addComponent<eng::Image>();
    backdrop.color = kBackdropColor;
    backdrop.color.a = kBackdropShownAlpha;
    auto& hub = hubObj.addComponent<TutorialHub>();

    hub.Bubble = eng::ObjectRef(&addBubble(hubObj, "Bubble", kBubbleAt));
    eng::Object& pointer = ui::iconButton(hubObj, "Pointer", "Tutorial/Pointer", kPointerSize, {0, 0},
                                          {hubObj, ui::opName<&TutorialHub::pointerTapped>()});
    pointer.setActive(false);
    hub.Pointer = eng::ObjectRef(&pointer);
    eng::Object& slider = ui::place(hubObj, "CardSlider", kCardSliderSize, {0, 0});
    // The picture is a placeholder until showCardSlider() sets the card's own. It takes no
    // raycasts, so the hint cannot catch the drag it is demonstrating.
    ui::panel(slider, "Slide", kCardSliderSize, {0, 0}, eng::Color::white(), "Common_Toy/SquarePic/Adam")
        .getComponent<eng::Image>()
        ->raycastTarget = false;
    slider.setActive(false);
    hub.shine = tutorial::arrowShineController();
    buildZeroStageParts(hubObj, hub);
}

} // namespace

// ---- start and the steps -------------------------------------------------------------------------------

void TutorialHub::started() {
    eng::World& w = world();
    // startAt() has already entered its step; going on would enter the script's current step a
    // second time.
    if (begun_) return; // entered at a later stage (startAt)
    // One tutorial at a time: a second box (a double start) removes itself at once.
    for (TutorialHub* other : w.findComponents<TutorialHub>(true))
        if (other != this && !other->destroying()) {
            // Destroys the parent, not just the hub, so the whole second box goes.
            if (eng::Object* box = object().parent()) w.destroy(*box);
            return;
        }
    // Moves the hub out of its box onto the lobby canvas, as last sibling so that it is drawn over
    // the panels there. From then on box and hub are separate trees, which is why EndTutroial()
    // has to destroy both.
    if (eng::Object* canvas = w.find(kLobbyCanvas)) {
        object().setParent(canvas, false);
        if (auto* rt = object().getComponent<eng::RectTransform>()) rt->stretch();
        object().transform().localScale = {1, 1, 1};
        object().setAsLastSibling();
    }
    LobbySv = eng::Ref<tt::LobbySv>(findLobbySv(w));
    // A race outside the four words would leave the castle steps without a castle popup.
    if (tt::LobbySv* l = LobbySv.get(); l && !tutorial::knownRace(l->record().ground)) {
        // The castle level is set along with the race, so that the two agree in the record the
        // castle steps read.
        l->ground("HUMAN");
        l->castle(std::to_string(l->record().HumanLv));
    }
    enter(script_.step());
}

// An unknown step name returns false before anything is changed. Otherwise begun_ is set before
// the step is entered, so a later started() leaves the chosen stage alone.
bool TutorialHub::startAt(std::string_view step) {
    if (!script_.jump(step)) return false;
    LobbySv = eng::Ref<tt::LobbySv>(findLobbySv(world()));
    begun_ = true;
    enter(script_.step());
    return true;
}

void TutorialHub::bubbleTapped() {
    if (const Step* s = script_.take(Input::BubbleTap)) enter(*s);
}

void TutorialHub::pointerTapped() {
    // The target's action runs before the script moves on, so that a popup it opens can be found
    // when enter() looks up the next step's target. If the target has gone in the meantime, the
    // action is skipped but the script still gets the tap, and the tutorial does not get stuck.
    const Step& now = script_.step();
    if (now.wait != Wait::Pointer) return;
    if (eng::Object* target = pointerPosit.get(); target && !target->destroyed()) {
        if (now.touch == Touch::Shares) {
            // The target's own click, as the player would have made it; the target's event is only read.
            if (auto* b = target->getComponent<eng::Button>(); b && b->onClick && b->interactable) {
                // The local copy keeps the event alive through the call, even if the click
                // destroys the button that owns it.
                std::shared_ptr<eng::Event> click = b->onClick;
                click->invoke();
            }
        } else if (now.touch == Touch::RosterPop) {
            if (auto* card = target->getComponent<CharacterStatus>()) {
                openWindow = target->name();
                card->show();
            }
        }
    }
    if (const Step* s = script_.take(Input::PointerTap)) enter(*s);
}

void TutorialHub::enter(const Step& s) {
    if (s.name != "start" && s.wait != Wait::Nothing) ButtonSfx();
    // Must come before Bubble is read below, so that the text and the touch state go to the bubble
    // the Zero stage uses.
    if (s.effect == Effect::MoveToZero) useSecondBubble(*this);
    eng::Object* bubble = Bubble.get();
    if (bubble) {
        // A negative text index leaves the caption as it was.
        if (s.text >= 0)
            if (eng::Object* t = bubble->findChild("Text"))
                Vaultmere::captionKey(*t, tutorial::textKey(s.text));
        bubble->setActive(s.bubbleShown);
        // A tap on the bubble counts only in steps that wait for it; in the others it is just a
        // sign.
        if (auto* b = bubble->getComponent<eng::Button>()) b->interactable = s.wait == Wait::Bubble;
    }
    eng::Object* pointer = Pointer.get();
    // Forgets the last step's target first, so that a step without a pointer cannot leave an old
    // object to be clicked.
    pointerPosit = {};
    if (pointer) pointer->setActive(false);
    if (s.wait == Wait::Pointer && pointer) {
        eng::Object* target = targetOf(s.target);
        if (!target) {
            // A target this lobby does not have: the pointer lies on the bubble, so the road goes on.
            world().log().warning("tutorial: nothing to point at for " + std::string(s.name));
            target = bubble;
        }
        if (target) {
            pointerPosit = eng::ObjectRef(target);
            pointer->setActive(true);
            // Last among the siblings, so that the pointer lies over the bubble and gets the touch
            // even when the bubble itself is the target.
            pointer->setAsLastSibling();
            pointAt(*target);
        }
    }
    // Only the wish is stored here; update() applies it each frame. A step that asks for neither
    // keeps the previous state.
    if (s.backdrop == Backdrop::Hide) backStatue = "hide";
    if (s.backdrop == Backdrop::Show) backStatue = "show";
    begun_ = true;
    effect(s.effect);
    // MoveToBattle is served twice: effect() has just passed it to the Zero stage, and now the
    // battle stage gets the same step. The stage component is created on first need and reused
    // afterwards.
    if (s.effect == Effect::Battle || s.effect == Effect::MoveToBattle) {
        auto* stage = object().getComponent<TutorialBattle>();
        if (!stage) stage = &object().addComponent<TutorialBattle>();
        stage->enter(s);
    }
}

eng::Object* TutorialHub::targetOf(std::string_view target) {
    eng::World& w = world();
    if (target == tutorial::kSecondRosterCard) {
        eng::Object* content = w.find(kRosterContent);
        return content ? content->child(1) : nullptr;
    }
    if (target == tutorial::kToyPopupMoveTab || target == tutorial::kToyPopupAttackTab) {
        auto popups = w.findComponents<notiCharacter>();
        // With several popups found, the last in the list is searched. The tab's object name is
        // the part of the target after the slash; without a slash, find() gives npos, npos + 1
        // wraps to 0 and the whole string is the name.
        if (popups.empty()) return nullptr;
        const auto tab = target.substr(target.find('/') + 1);
        return findNamed(popups.back()->object(), tab);
    }
    return w.find(target);
}

void TutorialHub::pointAt(eng::Object& target) {
    if (eng::Object* pointer = Pointer.get()) placeOver(*pointer, target);
}

// Puts `element` over `target` by measuring instead of knowing the canvas scale. Suppose the
// centre is at (540, 960) for position (0, 0) and at (590, 910) for (100, 100): one unit is then
// 0.5 across and -0.5 down the other axis. A target centred at (640, 860) gives (100 / 0.5, -100 /
// -0.5) = (200, 200).
void placeOver(eng::Object& element, const eng::Object& target, bool fitSize, float margin) {
    auto* rt = element.getComponent<eng::RectTransform>();
    if (!rt) return;
    // The canvas may be scaled and its y may run either way: measure one step of each axis.
    rt->anchoredPosition = {0, 0};
    const eng::Vec2 at0 = eng::screenRectOf(element).center();
    rt->anchoredPosition = {100, 100};
    const eng::Vec2 at1 = eng::screenRectOf(element).center();
    const eng::Rect goal = eng::screenRectOf(target);
    const float sx = (at1.x - at0.x) / 100, sy = (at1.y - at0.y) / 100;
    // An axis that did not move between the two probes has no usable scale; its position becomes 0
    // instead of a division by zero.
    rt->anchoredPosition = {sx != 0 ? (goal.center().x - at0.x) / sx : 0,
                            sy != 0 ? (goal.center().y - at0.y) / sy : 0};
    // The size needs the scale without its sign, since an axis may run backwards. A target 100
    // wide at scale 0.5 with a margin of 10 gives 100 / 0.5 + 20 = 220; the margin is in canvas
    // units and not scaled.
    if (fitSize && sx != 0 && sy != 0)
        rt->sizeDelta = {goal.w / std::abs(sx) + 2 * margin, goal.h / std::abs(sy) + 2 * margin};
}

void TutorialHub::effect(Effect e) {
    eng::World& w = world();
    switch (e) {
    case Effect::None:
        break;
    case Effect::ScrollRosterTop:
        if (eng::Object* content = w.find(kRosterContent))
            if (auto* rt = content->getComponent<eng::RectTransform>()) rt->anchoredPosition.y = 0;
        break;
    case Effect::DrawnLast:
        object().setAsLastSibling();
        break;
    case Effect::EmptyDeck:
        emptyDeck();
        for (notiCharacter* popup : w.findComponents<notiCharacter>())
            popup->Out();
        break;
    case Effect::StartRefill:
        // The player now has to drag toys: navigation and header are locked so that the deck panel
        // stays open, and the backdrop is switched off so that touches reach it. The status makes
        // update() wait for a full deck.
        showCardSlider();
        setNavTouchable(false, true);
        setBackdrop(false);
        status = "toyPlace";
        break;
    case Effect::ArrowsShine:
        setArrowsShine(true);
        break;
    case Effect::ArrowsPlain:
        setArrowsShine(false);
        break;
    case Effect::UnlockNav:
        setNavTouchable(true, false);
        break;
    case Effect::CloseToyPopup:
        for (notiCharacter* popup : w.findComponents<notiCharacter>())
            popup->Out();
        break;
    case Effect::CloseCastlePopup:
        if (eng::Object* canvas = w.find(kLobbyCanvas))
            for (int i = 0; i < canvas->childCount(); ++i) {
                // The popup is recognised by its clone name among the canvas's direct children,
                // and closed by invoking its own Close button, so that its usual closing code
                // runs.
                eng::Object* c = canvas->child(i);
                if (!c || c->destroyed() || c->name().find("CastleInfo(Clone)") == std::string::npos)
                    continue;
                if (eng::Object* close = findNamed(*c, "Close"))
                    if (auto* b = close->getComponent<eng::Button>())
                        std::shared_ptr<eng::Event>(b->onClick)->invoke();
            }
        break;
    case Effect::Finish:
        EndTutroial();
        break;
    case Effect::Battle:
        break; // the battle stage's own (enter)
    case Effect::MoveToZero:
    case Effect::HandHints:
    case Effect::ZeroOne:
    case Effect::MissionMet:
    case Effect::CardShine:
    case Effect::CardsOut:
    case Effect::OpenGuessTwo:
    case Effect::GuessFrames:
    case Effect::DropFrames:
    case Effect::ZeroTwo:
    case Effect::RedHandsOff:
    case Effect::CenterHint:
    case Effect::HintsOff:
    case Effect::ZeroZet:
    case Effect::MoveToBattle:
        zeroStageEffect(*this, e);
        break;
    }
}

void TutorialHub::emptyDeck() {
    tt::LobbySv* l = LobbySv.get();
    // Without the lobby's record there is nothing to empty; deckFull() then reports a full deck,
    // so the refill wait ends at once.
    if (!l) return;
    // The deck is kept aside first: should the game end during the refill, the next lobby puts it back.
    if (!keepDeck(world(), namesOf(l->record()))) {
        world().log().error("tutorial: the deck could not be kept aside; it is left as it is");
        return;
    }
    l->write([](Vaultmere::GameSd& g) { setNames(g, {}); });
    // The deck panel draws the empty deck as it draws any other: its cells keep their pictures, so the
    // toys dropped into them show, and the panel's own copy of the deck is the empty one.
    if (eng::Object* box = world().find(kDeckBox))
        if (auto* panel = box->getComponent<tt::MemoryToy>()) panel->redraw();
}

void TutorialHub::showCardSlider() {
    eng::Object* slider = findNamed(object(), "CardSlider");
    eng::Object* content = world().find(kRosterContent);
    eng::Object* card = content ? content->child(1) : nullptr;
    if (!slider || !card) return;
    // The hint is laid over the deck cell first and the card second, because placeOver() leaves
    // its result in anchoredPosition: each end of the slide is read off there, and the hint is
    // left at its start.
    slider->setActive(true);
    // From the card to the deck's first cell, again and again while the hint shows.
    if (eng::Object* box = world().find(kDeckBox))
        if (eng::Object* cell = box->findChild(std::string("Slot/") + kCellNames[0]))
            placeOver(*slider, *cell);
    auto* rt = slider->getComponent<eng::RectTransform>();
    slideTo_ = rt->anchoredPosition;
    placeOver(*slider, *card);
    slideFrom_ = rt->anchoredPosition;
    slideStart_ = world().time();
    // The roster card's object name is also the name of its toy's picture.
    if (eng::Object* slide = slider->findChild("Slide"))
        if (auto* img = slide->getComponent<eng::Image>())
            img->sprite = "Common_Toy/SquarePic/" + card->name();
    slider->setAsLastSibling();
    // A hide still pending from an earlier showing would cut this one short.
    cancelCalls(ui::opName<&TutorialHub::hideInfoCardSlice>());
    callLater(ui::opName<&TutorialHub::hideInfoCardSlice>(), kCardSliderSeconds);
}

void TutorialHub::hideInfoCardSlice() {
    if (eng::Object* slider = findNamed(object(), "CardSlider")) slider->setActive(false);
}

void TutorialHub::setArrowsShine(bool on) {
    for (const char* path : kBattleArrows) {
        eng::Object* arrow = world().find(path);
        if (!arrow) continue;
        auto* a = arrow->getComponent<eng::Animator>();
        if (on && !a) a = &arrow->addComponent<eng::Animator>(shine);
        // Switching off takes the controller away but leaves the Animator on the arrow, to be used
        // again next time.
        if (a) a->setController(on ? shine : nullptr);
        if (auto* img = arrow->getComponent<eng::Image>()) {
            // The colour is stored only once. A second "on" during the pulse would otherwise take
            // the tinted colour for the arrow's own, and switching off would restore the wrong
            // one.
            if (on && !arrowColors_.count(path)) arrowColors_[path] = img->color;
            if (!on && arrowColors_.count(path)) img->color = arrowColors_[path];
            if (!on) arrow->transform().localScale = {1, 1, 1};
        }
    }
    shining_ = on;
}

void TutorialHub::drawShine() {
    for (const char* path : kBattleArrows) {
        eng::Object* arrow = world().find(path);
        auto* a = arrow ? arrow->getComponent<eng::Animator>() : nullptr;
        auto* img = arrow ? arrow->getComponent<eng::Image>() : nullptr;
        if (!a || !img || !arrowColors_.count(path)) continue;
        // Up to the light through "Glow", back through "Dim".
        const float t = std::clamp(a->normalizedTime(), 0.f, 1.f);
        // k is the brightness from 0 to 1. Halfway through "Glow" it is 0.5 and the scale 1 + 0.15
        // * 0.5 = 1.075; a quarter into "Dim" it is 0.75 and the scale 1.1125.
        const float k = a->currentState() == "Glow" ? t : 1 - t;
        const eng::Color from = arrowColors_[path];
        // Blends from the stored colour, not from the image's present one, so the tint does not
        // build up from frame to frame. Alpha stays the arrow's own.
        img->color = {from.r + (kShineColor.r - from.r) * k, from.g + (kShineColor.g - from.g) * k,
                      from.b + (kShineColor.b - from.b) * k, from.a};
        const float grow = 1 + kShineGrow * k;
        arrow->transform().localScale = {grow, grow, 1};
    }
}

bool TutorialHub::deckFull() const {
    tt::LobbySv* l = LobbySv.get();
    if (!l) return true;
    for (const std::string& n : namesOf(l->record()))
        if (n.empty()) return false;
    return true;
}

void TutorialHub::setNavTouchable(bool on, bool header) {
    eng::World& w = world();
    for (const char* n : kNavButtons)
        if (eng::Object* o = w.find(std::string("LobbyCanvas/Scaler/NavBar/") + n))
            if (auto* b = o->getComponent<eng::Button>()) b->interactable = on;
    // With `header` false the header buttons keep whatever state they have.
    if (!header) return;
    for (const char* n : kHeaderButtons)
        if (eng::Object* o = w.find(std::string("LobbyCanvas/Scaler/HeaderMain/") + n))
            if (auto* b = o->getComponent<eng::Button>()) b->interactable = on;
}

void TutorialHub::setBackdrop(bool on) {
    // Disabling the image is different from ChangeAlpha(0): a see-through backdrop still takes the
    // touches, a disabled one lets them through to the panels.
    if (auto* img = object().getComponent<eng::Image>()) img->setEnabled(on);
}

bool TutorialHub::backdropOn() const {
    auto* img = object().getComponent<eng::Image>();
    return img && img->isEnabled();
}

void TutorialHub::update() {
    if (status == "toyPlace" && deckFull()) {
        setBackdrop(true);
        // Cleared before statusMet(), because the step entered there may set a status of its own,
        // and so that the wait is not met again on the next frame.
        status.clear();
        keepDeck(world(), {}); // the new deck is whole: nothing to put back any more
        statusMet();
    }
    zeroStageUpdate(*this);
    if (shining_) drawShine();
    if (eng::Object* slider = findNamed(object(), "CardSlider"); slider && slider->activeSelf()) {
        // The remainder restarts the slide every 1.4 s: 2.1 s after the start it is 0.7, t is 0.5
        // and the hint is halfway to the deck.
        const float t = std::fmod(world().time() - slideStart_, kCardSlideSeconds) / kCardSlideSeconds;
        slider->getComponent<eng::RectTransform>()->anchoredPosition =
            slideFrom_ + (slideTo_ - slideFrom_) * t;
    }
    // Set again on each frame for as long as the wish stands, so an alpha set elsewhere does not
    // last.
    if (backStatue == "hide") ChangeAlpha(0);
    if (backStatue == "show") ChangeAlpha(kBackdropShownAlpha);
}

void TutorialHub::statusMet() {
    if (const Step* s = script_.take(Input::StatusMet)) enter(*s);
}

void TutorialHub::SpawnEnd() {
    zeroStageSpawnEnd(*this);
}
void TutorialHub::LeftHandMove() {
    zeroStageHandHint(*this, true);
}
void TutorialHub::RightHandMove() {
    zeroStageHandHint(*this, false);
}

void TutorialHub::ChangeAlpha(float alpha) {
    if (auto* img = object().getComponent<eng::Image>()) img->color.a = alpha;
}

void TutorialHub::ButtonSfx() {
    const Vaultmere::Sound* s = Vaultmere::findSound(world());
    // A sound setting of 0 means muted; with no sound settings found, the button stays silent too.
    if (!s || s->sfx == 0) return;
    auto* source = object().getComponent<eng::AudioSource>();
    if (!source) source = &object().addComponent<eng::AudioSource>("Sound/Lobby/Button", false);
    source->play();
}

void TutorialHub::EndTutroial() {
    eng::World& w = world();
    // Comes first, while the hub and its link to the lobby's record still exist.
    recordDone();
    // A tutorial's match record never outlives the tutorial.
    if (eng::Object* rec = w.find(kToyMagazineObject)) w.destroy(*rec);
    if (eng::Object* box = w.find(kTutorialObject)) w.destroy(*box);
    // A hub that moved to the canvas does not go with the box and is destroyed here; one still
    // inside the box has already gone with its parent.
    if (object().parent() && object().parent()->name() != kTutorialObject) w.destroy(object());
}

bool TutorialHub::recordDone() {
    eng::World& w = world();
    bool saved = false;
    // When the scene has an owner of the game data, the change goes through it; a direct write to
    // the file could be overwritten by the owner's next save from its older copy.
    if (Vaultmere::hasGameDataOwner(w)) {
        // The lobby holds the record it read: the flag goes through it, so nothing it keeps is lost.
        saved = Vaultmere::editGameData(w, [](Vaultmere::GameSd& g) { g.Tutorial = true; });
    } else {
        auto& s = Vaultmere::Saver::of(w);
        s.InitializeDefault();
        auto read = s.LoadChecked<Vaultmere::GameSd>(fileName);
        // The load status decides whether the record may be written back, so that a record that
        // could not be read properly is not replaced by a nearly empty one.
        if (tutorial::mayMarkDone(read.status)) {
            read.record.Tutorial = true;
            saved = s.Save(read.record, fileName);
        }
    }
    if (!saved)
        w.log().error("tutorial: the finished tutorial could not be recorded; the record is left as it was");
    // The lobby reads its record again only after a successful save, so it does not show a flag
    // that is not stored.
    if (tt::LobbySv* l = LobbySv.get(); l && saved) l->refresh();
    return saved;
}

// ---- registration and the lobby's check ------------------------------------------------------------------

bool restoreTutorialDeck(eng::World& w) {
    auto& s = Vaultmere::Saver::of(w);
    s.InitializeDefault();
    // Without a kept deck there is nothing to restore, and neither record is read.
    if (!std::filesystem::exists(s.GetFilePath(kTutorialDeckId, Vaultmere::PathType::PersistentDataPath)))
        return false;
    auto kept = s.LoadChecked<Vaultmere::GameSd>(kTutorialDeckId);
    if (kept.status != Vaultmere::LoadStatus::Loaded) return false;
    auto game = s.LoadChecked<Vaultmere::GameSd>("gameData");
    if (game.status != Vaultmere::LoadStatus::Loaded) return false;
    auto names = tutorial::deckToRestore(namesOf(game.record), namesOf(kept.record));
    if (!names) return false;
    setNames(game.record, *names);
    // The kept deck is forgotten only once the game record is saved; after a failed save it is
    // still there for the next lobby to try again.
    if (!s.Save(game.record, "gameData")) return false;
    keepDeck(w, {});
    w.log().info("tutorial: the deck kept during an unfinished refill was put back");
    return true;
}

void registerTutorial(eng::World& world) {
    world.templates().add(kTutorialTemplate, buildBox);
    // Before the lobby reads the record: a deck a crash left half refilled is put back.
    addLobbyContent(world, kLobbySceneContent, [](eng::World& w, eng::Object&) {
        // The deck is put back before stranded tutorial objects are cleared, and both happen each
        // time the lobby's content is set up.
        restoreTutorialDeck(w);
        clearStrandedTutorial(w);
    });
}

} // namespace tt
