/*
 * Builds the Zero game's scene and its templates in code. Registration only stores builder
 * functions; when the scene is loaded, buildZero makes the manager object, switches it off and
 * passes its ZeroM to one builder after another, which create the objects and store handles to
 * them in ZeroM and its helpers. The order of the builders matters: buildPanel reads the hands
 * made by buildHands, buildShuffle reads the panel and the changeUI made by buildPanel, and
 * buildChat looks up the dashboard by name. The manager and the AI are switched on last, once the
 * builders have filled their handles.
 */
#include "match/zero_scene.h"

#include "match/card_shuffle.h"
#include "match/change_ui.h"
#include "match/launcher.h"
#include "match/match_rules.h"
#include "match/memory_of_t.h"
#include "match/poter.h"
#include "match/waiting_op.h"
#include "match/zero_chat.h"
#include "match/zero_hands.h"
#include "match/zero_m.h"
#include "match/zero_props.h"

#include "battle/toy_magazine.h"
#include "engine/input.h"
#include "engine/presentation.h"
#include "engine/world.h"
#include "records/captions.h"
#include "records/log_consol.h"
#include "records/sound.h"
#include "rules/toy_table.h"
#include "services/rooms/room_view.h"

#include <algorithm>
#include <memory>

namespace tt {

namespace {

using eng::Object;
using eng::Vec2;
using eng::World;

// ---- small builders ----------------------------------------------------------------------------------

Object& node(World& w, const std::string& name, Object* parent, Vec2 pos = {}, Vec2 size = {100, 100}) {
    // The rect transform is added here, so place can later move or resize the element without
    // adding a second one.
    Object& o = w.createObject(name, parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

Object& text(World& w, const std::string& name, Object* parent, std::string value, Vec2 pos = {},
             int size = 28) {
    // The box starts at 300 x 60. Callers that need another size call place afterwards, which
    // overwrites both the position and the size, so they repeat the position there.
    Object& o = node(w, name, parent, pos, {300, 60});
    auto& t = o.addComponent<eng::Text>(std::move(value));
    t.fontSize = size;
    t.richText = false; // names from the other phone are shown as they are, never as markup
    return o;
}

Object& image(World& w, const std::string& name, Object* parent, std::string sprite, Vec2 pos = {},
              Vec2 size = {100, 100}) {
    Object& o = node(w, name, parent, pos, size);
    o.addComponent<eng::Image>(std::move(sprite));
    return o;
}

Object& button(World& w, const std::string& name, Object* parent, Vec2 pos, Vec2 size, Object& target,
               const std::string& op, eng::Arg arg = {}) {
    Object& o = image(w, name, parent, "UI/button", pos, size);
    auto& b = o.addComponent<eng::Button>();
    // The click is bound by a handle and an op name, not by a function pointer. The compiler does
    // not check that the target has such an op, so a renamed op must be changed at the callers
    // too.
    b.onClick->add(target.ref(), op, std::move(arg));
    return o;
}

Object& sound(World& w, const std::string& name, Object* parent, std::string clip = {}) {
    Object& o = w.createObject(name, parent);
    auto& s = o.addComponent<eng::AudioSource>(std::move(clip));
    // Keeps the clip from sounding by itself when the object is enabled with the scene; it waits
    // for someone to play it.
    s.playOnEnable = false;
    return o;
}

// A caption child covering the button (or any element), in the World's language.
Object& captioned(World& w, Object& o, std::string_view key, int size = 40) {
    Object& cap = node(w, "Caption", &o);
    // The caption has no size of its own: it is stretched over its parent, so it follows when the
    // button is resized.
    cap.getComponent<eng::RectTransform>()->stretch();
    auto& t = Vaultmere::captionLabel(cap, key);
    t.fontSize = size;
    t.richText = false;
    return o;
}

Object& label(World& w, const std::string& name, Object* parent, std::string_view key, Vec2 pos, Vec2 size,
              int fontSize) {
    Object& o = node(w, name, parent, pos, size);
    auto& t = Vaultmere::captionLabel(o, key);
    t.fontSize = fontSize;
    t.outline = true;
    return o;
}

// Sets position and size together. A null object is ignored, so the result of a handle's get() can
// be passed straight in, and an object without a rect transform gets one.
void place(Object* o, Vec2 pos, Vec2 size) {
    if (!o) return;
    auto* rt = o->getComponent<eng::RectTransform>();
    if (!rt) rt = &o->addComponent<eng::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

template <class T> eng::Ref<T> refOf(T& c) {
    return eng::Ref<T>(&c);
}

// ---- animator controllers ----------------------------------------------------------------------------

// Bool-driven display states ("Special", "out", "Flip", "End", "Ends", "close") with nothing to time.
std::shared_ptr<eng::AnimatorController> flagController(const std::string& name) {
    // One looping state and no transitions: setting a bool moves nothing here, the animator merely
    // carries the flag. Each call makes a new controller, so share the result where several
    // objects should use one.
    auto c = std::make_shared<eng::AnimatorController>(name);
    c->addState("Idle", 1, true);
    return c;
}

std::shared_ptr<eng::AnimatorController> closingPanelController() {
    auto c = std::make_shared<eng::AnimatorController>("Closing");
    c->addState("Open", 1, true);
    c->addState("Close", 0.4f);
    // The event sits just inside the 0.4 s state, at 0.39 s, so it comes when the closing picture
    // is practically done. There is no transition back to "Open": a closed panel stays closed.
    c->addEvent("Close", 0.39f, "Closed");
    c->onBool("close", true, "Close", "Open");
    return c;
}

// The back key closes the quick-chat board when it is open.
class ZeroBackKey : public eng::Component {
  public:
    eng::ObjectRef board;
    void update() override {
        // The handle is tested before it is used, because the board may be gone or not set. With
        // the board already closed the key does nothing here.
        if (world().input().keyDown(eng::Key::Back) && board && board->activeSelf()) board->setActive(false);
    }
};

// ---- the scene ---------------------------------------------------------------------------------------

void buildHands(World& w, Object& root, ZeroM& zm, ZeroAi& ai) {
    // One thumb controller serves the four hands. buildPanel later copies zm.Hands and adds an
    // animator to that object, so this must run before it.
    auto controller = thumbController();
    Object& hands = w.createObject("Hands", &root);
    zm.Hands = hands.ref();
    struct Thumb {
        const char* name;
        bool left;
        eng::ObjectRef ZeroM::*field;
    } thumbs[] = {{"rThumbRed", false, &ZeroM::rThumbRed},
                  {"lThumbRed", true, &ZeroM::lThumbRed},
                  {"rThumbBlue", false, &ZeroM::rThumbBlue},
                  {"lThumbBlue", true, &ZeroM::lThumbBlue}};
    // The table pairs each name with the ZeroM member that keeps its handle, so one loop builds
    // the four hands. The names also carry meaning below: "Red" in the name picks the side, and
    // the two blue names pick the hands given to the AI.
    for (const Thumb& t : thumbs) {
        // The player's (red) hands in front of the pots, the opponent's behind them; left and right as
        // each side sees its own hands.
        const bool red = std::string(t.name).find("Red") != std::string::npos;
        // The opponent faces the player, so its left and right are mirrored: rThumbRed stands at 3
        // and lThumbRed at -3, while lThumbBlue gets -3 * -1 = 3 and rThumbBlue -3.
        const float x = (t.left ? -3.f : 3.f) * (red ? 1.f : -1.f);
        Object& o = addThumbHand(w, hands, t.name, red, {x, 0, red ? -8.5f : 8.5f}, controller);
        // Each thumb is its own relay endpoint, so its owner's "Fist" is mirrored to the other phone.
        o.addComponent<rooms::RoomView>(std::string("Zero/") + t.name);
        o.addComponent<rooms::AnimatorSync>(std::vector<rooms::SyncedParam>{{"Fist"}});
        // Both kinds of control sit on the same hand, one for play against the other phone and one
        // for play against the AI. They are handled through their common base HandControl, so the
        // set-up below is written once.
        HandControl* net = t.left ? static_cast<HandControl*>(&o.addComponent<LeftHandM>())
                                  : static_cast<HandControl*>(&o.addComponent<RightHandM>());
        // This second control is also the one handed to ZeroAi for the blue hands.
        HandControl* local = t.left ? static_cast<HandControl*>(&o.addComponent<LeftHandMAI>())
                                    : static_cast<HandControl*>(&o.addComponent<RightHandMAI>());
        for (HandControl* h : {net, local}) {
            h->ZeroManager = refOf(zm);
            h->animator = o.ref();
            h->setEnabled(false); // ZeroM enables the kind it keeps
        }
        // Writes through the member pointer of the table, for example into zm.rThumbRed on the
        // first pass.
        zm.*t.field = o.ref();
        // The AI plays the opponent, so it gets the blue hands only: the object that carries the
        // animator, and the local control on it.
        if (std::string(t.name) == "rThumbBlue") {
            ai.rAni = o.ref();
            ai.RightHandMAI_ = eng::Ref<HandControl>(local);
        }
        if (std::string(t.name) == "lThumbBlue") {
            ai.lAni = o.ref();
            ai.LeftHandMAI_ = eng::Ref<HandControl>(local);
        }
    }
    // The hands share this one extra audio source, apart from the sources addThumbHand puts on
    // each hand.
    Object& handSound = w.createObject("HandSound", &hands);
    handSound.addComponent<eng::AudioSource>().playOnEnable = false;
    handSound.addComponent<ZeroSound>();
}

// addPotTable builds the objects; this adds the Poter that runs them and copies the four spawn
// handles into it. The pot pointer is used without a test, so addPotTable has to return one.
void buildPot(World& w, Object& root, ZeroM& zm) {
    PotTable t = addPotTable(w, root);
    Object& pot = *t.pot;
    auto& poter = pot.addComponent<Poter>();
    poter.ZeroM_ = refOf(zm);
    zm.Pot = pot.ref();
    poter.redSpawnPoint = t.redSpawnPoint;
    poter.redSpawnPot = t.redSpawnPot;
    poter.blueSpawnPoint = t.blueSpawnPoint;
    poter.blueSpawnPot = t.blueSpawnPot;
}

void buildNumberCards(World& w, Object& canvas, ZeroM& zm) {
    // The cards' area is 230 high around -370, so it reaches up to -255. The camera's band in
    // buildZero starts just above that, at -250; move the two together.
    Object& area = node(w, "NumberCards", &canvas, {0, -370}, {800, 230});
    zm.thumbs = addNumberCards(w, area);
}

// Builds the dashboard and the opponent's row and fills the handles of MemoryOfT. It needs
// zm.Hands from buildHands, and leaves zm.MemoryOfToy and the canvas's changeUI for buildShuffle.
void buildPanel(World& w, Object& canvas, ZeroM& zm) {
    Object& board = node(w, "DashBoard", &canvas, {0, -700}, {1080, 500});
    board.addComponent<eng::Animator>(flagController("DashBoard"));
    Object& panelObj = node(w, "MemoryOfT", &board);
    auto& p = panelObj.addComponent<MemoryOfT>();
    p.ZeroManager = refOf(zm);
    zm.MemoryOfToy = refOf(p);
    // The panel (centred 700 below the screen's middle) holds, from the bottom up: the player's eight
    // slots with their unit counts, the slots the thumbs' sum picks with their counts, and the turns left.
    label(w, "TurnsLeftLabel", &panelObj, "zero.turnsLeft", {400, -10}, {240, 36}, 26);
    p.TurnNum = text(w, "TurnNum", &panelObj, "", {400, -52}, 40).ref();
    // Replaces the default 300 x 60 text box with one that fits under its label.
    place(p.TurnNum.get(), {400, -52}, {240, 50});
    Object& own = node(w, "ownSlots", &panelObj, {0, -150}, {1000, 120});
    // Slots are counted from 0 in the arrays and from 1 in the object names. With eight slots the
    // centres run from -440 to -440 + 125 * 7 = 435; each is 110 wide, which leaves a gap of 15.
    for (int k = 0; k < kDeckSlots; ++k) {
        Object& slot =
            image(w, "RSlot" + std::to_string(k + 1), &own, "", {-440.f + 125.f * k, 0}, {110, 110});
        p.RSlot[k] = slot.ref();
        // The count is a child of its slot, so it moves and hides with it.
        p.BSlot[k] = text(w, "Count", &slot, "", {0, -72}, 28).ref();
        place(p.BSlot[k].get(), {0, -72}, {110, 36});
    }
    // The opponent's side of it sits at the top of the screen, under the opponent's name.
    Object& enemy = node(w, "eSlot", &canvas, {0, 600}, {300, 130});
    image(w, "pawnBack", &enemy, "Texture/zero_slot_blue_team", {}, {300, 130});
    Object& blueBack = image(w, "blueBack", &enemy, "", {}, {300, 130});
    image(w, "Image", &blueBack, "", {}, {300, 130});
    p.EnPawnSlot = image(w, "EnPawnSlot", &enemy, "", {-70, 12}, {90, 90}).ref();
    p.EnStarSlot = image(w, "EnStarSlot", &enemy, "", {70, 12}, {90, 90}).ref();
    // The two backs have the same position and size as EnPawnSlot and EnStarSlot, so a change to a
    // slot's place must be made to its back as well.
    p.enPawnZeroBack = image(w, "enPawnZeroBack", &enemy, "Texture/zero_back", {-70, 12}, {90, 90}).ref();
    p.enStarZeroBack = image(w, "enStarZeroBack", &enemy, "Texture/zero_back", {70, 12}, {90, 90}).ref();
    p.EnPawnSlotCount = text(w, "EnPawnSlotCount", &enemy, "", {-70, -52}, 28).ref();
    p.EnStarSlotCount = text(w, "EnStarSlotCount", &enemy, "", {70, -52}, 28).ref();
    place(p.EnPawnSlotCount.get(), {-70, -52}, {120, 34});
    place(p.EnStarSlotCount.get(), {70, -52}, {120, 34});
    p.mnPawnMark = image(w, "mnPawnMark", &panelObj, "Texture/finger_count_0", {-460, -10}, {80, 80}).ref();
    p.mnStarMark = image(w, "mnStarMark", &panelObj, "Texture/finger_count_0", {-300, -10}, {80, 80}).ref();
    p.MPawnSlotCount = text(w, "MPawnSlotCount", &panelObj, "", {-395, -10}, 40).ref();
    p.MStarSlotCount = text(w, "MStarSlotCount", &panelObj, "", {-235, -10}, 40).ref();
    place(p.MPawnSlotCount.get(), {-395, -10}, {60, 60});
    place(p.MStarSlotCount.get(), {-235, -10}, {60, 60});
    label(w, "YouLabel", &panelObj, "zero.you", {-120, -10}, {160, 40}, 30);
    label(w, "OpponentLabel", &canvas, "zero.opponent", {0, 930}, {400, 40}, 28);
    p.nickEn = text(w, "nickEn", &canvas, "", {0, 884}, 40).ref();
    place(p.nickEn.get(), {0, 884}, {600, 52});
    p.ttavEn = text(w, "ttavEn", &canvas, "", {0, 836}, 30).ref();
    place(p.ttavEn.get(), {0, 836}, {600, 42});
    Object& middle = node(w, "showMiddle", &canvas, {0, 300});
    middle.addComponent<eng::Animator>(flagController("ShowMiddle"));
    p.showMiddle = middle.ref();
    p.Hands = zm.Hands;
    // The flag animator goes on the shared parent of the four hands, not on a single hand, whose
    // own animator already runs the thumb.
    if (eng::Object* h = zm.Hands.get()) h->addComponent<eng::Animator>(flagController("HandsEnd"));
    // The name decides everything that differs between the two displays: the first stands on the
    // left at -420 and goes into FguessGa, the second on the right at 420 and goes into SguessGa.
    for (const char* name : {"FirstPlayerGuess", "SecondPlayerGuess"}) {
        Object& g = image(w, name, &canvas, "Texture/guess_frame",
                          {std::string(name) == "FirstPlayerGuess" ? -420.f : 420.f, 720}, {140, 140});
        image(w, "SecondBack", &g, "", {}, {120, 120});
        image(w, "ThirdBack", &g, "", {}, {120, 120});
        image(w, "Image", &g, "", {}, {120, 120});
        // The red view's colours: the local player's display (the first) red, the opponent's blue.
        paintGuessDisplay(&g, std::string(name) == "FirstPlayerGuess");
        (std::string(name) == "FirstPlayerGuess" ? p.FguessGa : p.SguessGa) = g.ref();
    }

    // Guess buttons: slot pictures 1..4 of the board choose the guess.
    Object& pawbSlotPot = node(w, "pawbSlotPot", &board, {0, 100}, {800, 110});
    // Three parallel lists: index n gives a button its name, the op it calls on ZeroM's object and
    // its caption, so they must keep the same order and length. The third button, for example, is
    // "ThirdBack", calls chooseThird and stands at -300 + 200 * 2 = 100.
    const char* names[] = {"FirstBack", "SecondBack", "ThirdBack", "FourthBack"};
    const char* ops[] = {"chooseFirst", "chooseSecond", "chooseThird", "chooseFourth"};
    const char* numbers[] = {"zero.guess1", "zero.guess2", "zero.guess3", "zero.guess4"};
    for (int n = 0; n < 4; ++n)
        captioned(w,
                  button(w, names[n], &pawbSlotPot, {-300.f + 200.f * n, 0}, {160, 110}, zm.object(), ops[n]),
                  numbers[n], 64);
    label(w, "GuessLabel", &canvas, "zero.guess", {0, -520}, {900, 44}, 32);
    // On the table's near edge, clear of the number card the sum raises under it.
    label(w, "HoldLabel", &canvas, "zero.hold", {0, -165}, {960, 44}, 32);

    zm.TubRedText = text(w, "TubRedText", &canvas, "", {-300, 60}, 64).ref();
    zm.TubBlueText = text(w, "TubBlueText", &canvas, "", {300, 60}, 64).ref();
    place(zm.TubRedText.get(), {-300, 60}, {220, 80});
    place(zm.TubBlueText.get(), {300, 60}, {220, 80});
    // The two counts are drawn over the table rather than over a panel, so both get an outline to
    // stand out.
    for (auto* t : {zm.TubRedText.get(), zm.TubBlueText.get()})
        t->getComponent<eng::Text>()->outline = true;
    Object& cardSpace = node(w, "CardSpace", &canvas, {0, 730}, {360, 140});
    cardSpace.addComponent<eng::Animator>(flagController("CardSpace"));
    Object& starBack = node(w, "starBack", &cardSpace, {90, 0}, {120, 120});
    image(w, "star", &starBack, "Texture/star", {}, {120, 120});
    Object& pawnBack = node(w, "pawnBack", &cardSpace, {-90, 0}, {120, 120});
    image(w, "pawn", &pawnBack, "Texture/pawn", {}, {120, 120});
    zm.CardSpace = cardSpace.ref();
    zm.starLine = image(w, "starLine", &canvas, "Texture/star_line", {0, -370}, {60, 60}).ref();
    zm.StarCard = sound(w, "StarCard", &canvas, "Sound/Zero/StarCard").ref();

    // Side colours.
    auto& paint = canvas.addComponent<changeUI>();
    // The children of ownSlots are the slots in the order they were built, so child(k) is RSlot1
    // to RSlot5 here. The same object goes into the three lists, and adding another child to
    // ownSlots before the slots would shift them.
    for (int k = 0; k < 5; ++k) {
        Object* slot = own.child(k);
        paint.mSlot.push_back(slot->ref());
        paint.mSlotBack.push_back(slot->ref());
        paint.mSlotFinger.push_back(slot->ref());
    }
    paint.eSlot = enemy.ref();
    paint.roundLeft = image(w, "roundLeft", &canvas, "Texture/zero_count_red", {-470, 870}, {100, 100}).ref();
    paint.roundRight =
        image(w, "roundRight", &canvas, "Texture/zero_count_red", {470, 870}, {100, 100}).ref();
}

// Builds the card pick: eight cards, the eight spots they can lie on and the stack they come from.
// It has to follow buildPanel, since it links card faces into the panel and the card pot into
// changeUI.
void buildShuffle(World& w, Object& canvas, ZeroM& zm) {
    Object& shuffle = node(w, "ZeroShuffle", &canvas, {0, 0}, {1080, 1200});
    auto& cs = shuffle.addComponent<CardShuffle>();
    cs.ZeroM_ = refOf(zm);
    shuffle.addComponent<eng::AudioSource>("Sound/Zero/Counting").playOnEnable = false;
    // The cards move in scene units at `speed` per second: the table is about 8 units wide.
    Object& startPoint = node(w, "StartPoint", &shuffle, {0, -500});
    // The point has two positions: -500 in screen units for its rect and -5 in scene units for its
    // transform, a ratio of 100 to 1. The spots below keep the same ratio.
    startPoint.transform().localPosition = {0, -5, 0};
    cs.StartPoint = startPoint.ref();
    // The pick's words and its count-down share the strip under the opponent's panel, clear of the
    // thumbs' count pill and the cards below it.
    Object& timer = node(w, "timer", &shuffle, {440, 495});
    place(&text(w, "Time", &timer, "5", {}, 60), {}, {120, 90}); // room for the 60-point digit
    label(w, "LuckyLabel", &shuffle, "zero.lucky", {-40, 495}, {760, 44}, 36);
    cs.timer = timer.ref();
    Object& cardPot = node(w, "cardPot", &shuffle);
    // The eight cards share this controller; each still has its own animator.
    auto flip = flagController("Card");
    // Taken once before the loop. If there is no panel, the cards are built all the same and only
    // the link to their faces is left out.
    auto* panel = zm.MemoryOfToy.get();
    for (int i = 0; i < 8; ++i) {
        // Two rows of four. Spot 5, for example, has 5 % 4 = 1 and lies in the second row: x is
        // -390 + 260 = -130 and y is -200, which is -1.3 and -2 in scene units below.
        Vec2 at{-390.f + 260.f * (i % 4), i < 4 ? 200.f : -200.f};
        Object& spot = node(w, "spot" + std::to_string(i), &shuffle, at);
        spot.transform().localPosition = {-3.9f + 2.6f * (i % 4), i < 4 ? 2.f : -2.f, 0};
        cs.spot[i] = spot.ref();
        // Cards are named by their index and start at the stack's place, 500 below the middle, not
        // on their spots.
        Object& card = image(w, std::to_string(i), &cardPot, "", {0, -500}, {200, 280});
        card.addComponent<eng::Animator>(flip);
        card.addComponent<eng::AudioSource>().playOnEnable = false;
        // The click passes the card's own handle, so the one op openCard serves the eight cards
        // and can tell which was touched.
        card.addComponent<eng::Button>().onClick->add(shuffle.ref(), "openCard", card.ref());
        Object& thumbsin = node(w, "thumbsin", &card);
        Object& face = image(w, "slot", &thumbsin, "");
        image(w, "BackSide", &card, "Texture/card-back_red");
        // The panel keeps the handle of the face inside the card, not of the card, so the picture
        // can be changed apart from the back.
        if (panel) panel->shuffSlot[i] = face.ref();
        cs.cards[i] = card.ref();
        cs.backSide[i] =
            image(w, "stackBack" + std::to_string(i), &shuffle, "Texture/card-back_red", {0, -500}).ref();
    }
    // The changeUI was put on the canvas by buildPanel; the card pot did not exist yet at that
    // point, so its handle is filled in here.
    if (auto* paint = canvas.getComponent<changeUI>()) paint->cardPot = cardPot.ref();
    zm.zeroShuffle = shuffle.ref();
    // Switched off only after its parts are linked. It stays hidden until someone activates it
    // through zm.zeroShuffle.
    shuffle.setActive(false);
}

// Builds the bubbles, the emotes and the board that sends them. Its object carries a RoomView of
// its own, so chat is a separate endpoint from ZeroM and the thumbs.
void buildChat(World& w, Object& canvas) {
    Object& chatObj = node(w, "ZeroChat", &canvas);
    chatObj.addComponent<rooms::RoomView>("Zero/ZeroChat");
    auto& chat = chatObj.addComponent<ZeroChat>();
    chat.Speaker = sound(w, "ChatSound", &chatObj).ref();
    // Only a phrase's number travels: each phone shows its own wording of it, in its own language.
    for (int n = 0; n < 6; ++n)
        chat.bubbleString.push_back(Vaultmere::captionFor(w, "zero.phrase" + std::to_string(n)));
    // Makes a hidden bubble and returns its handle. The text is a child of the picture, which is a
    // child of the frame, so switching the frame on shows the whole bubble.
    auto bubble = [&](const char* name, Vec2 at) {
        Object& b = image(w, name, &chatObj, "Texture/bubble", at, {360, 140});
        b.addComponent<eng::Animator>(flagController("Bubble"));
        Object& img = image(w, "Image", &b, "", {}, {340, 110});
        Object& t = text(w, "Text", &img, "", {}, 34);
        place(&t, {}, {320, 100});
        b.setActive(false);
        return b.ref();
    };
    chat.MyBubble = bubble("MyBubble", {-280, -130});
    chat.FriendBubble = bubble("FriendBubble", {250, 480});
    auto emote = [&](const char* name, Vec2 at) {
        Object& e = image(w, name, &chatObj, "", at, {160, 160});
        e.addComponent<eng::Animator>(flagController("Emote"));
        e.setActive(false);
        return e.ref();
    };
    chat.MyImot = emote("MyImot", {-420, -130});
    chat.FriendImot = emote("FriendImot", {420, 480});
    chat.ChatNoMark = image(w, "ChatNoMark", &chatObj, "Texture/chat_mute", {470, -430}, {50, 50}).ref();
    Object& board = node(w, "chatBoard", &chatObj, {0, 80}, {960, 520}); // clear of its own button
    image(w, "Back", &board, "", {}, {960, 520}).getComponent<eng::Image>()->color =
        eng::Color::rgb8(40, 46, 62, 240);
    // Six emotes to a row: number 7 has 7 % 6 = 1 and stands at -330 + 120 = -210 in the second
    // row. There are just two rows, so a count above twelve would put buttons on top of each
    // other.
    for (int n = 0; n < kEmoteCount; ++n) {
        Object& e = button(w, "Emote" + std::to_string(n), &board,
                           {-330.f + 120.f * (n % 6), n < 6 ? 180.f : 60.f}, {100, 100}, chatObj, "Imot", n);
        // Replaces the plain button picture with the emote's own; its number is both the picture's
        // name and the argument sent to "Imot".
        e.getComponent<eng::Image>()->sprite = "Emotion/AnimeEmotes/" + std::to_string(n);
    }
    // One button for each phrase loaded above, three to a row: number 4 stands at x 0 in the
    // second row. The button's argument is the phrase's index in bubbleString, so the two must be
    // numbered alike.
    for (int n = 0; n < static_cast<int>(chat.bubbleString.size()); ++n)
        captioned(w,
                  button(w, "Phrase" + std::to_string(n), &board,
                         {-300.f + 300.f * (n % 3), n < 3 ? -60.f : -180.f}, {280, 100}, chatObj, "Bubbl", n),
                  "zero.phrase" + std::to_string(n), 32);
    captioned(w, button(w, "Mute", &board, {390, 180}, {150, 90}, chatObj, "ChatX"), "zero.mute", 34);
    chat.chatBoard = board.ref();
    // The chat button belongs on the dashboard built by buildPanel. If it is not found, the button
    // goes on the canvas, where the same offsets give another place on the screen.
    Object* dash = canvas.findChild("DashBoard");
    captioned(w, button(w, "chat", dash ? dash : &canvas, {460, 230}, {140, 80}, chatObj, "OpenBoard"),
              "zero.chat", 34);
    canvas.addComponent<ZeroBackKey>().board = board.ref();
}

void buildZero(World& w, const ZeroSceneValues& v) {
    Object& root = w.createObject("ZeroScene");
    Object& zmObj = w.createObject("ZeroM");
    zmObj.addComponent<rooms::RoomView>("Zero/ZeroM");
    // ZeroM is created before its parts; its start (hands, routine) runs when the scene is complete.
    zmObj.setActive(false);
    auto& zm = zmObj.addComponent<ZeroM>();
    // Limits on the running turn number, not counts per speed: with 2, 4 and 5 the turns split
    // into two slow, two quicker and one last.
    zm.CountMinTurn = v.countMinTurn;
    zm.CountMiddleTurn = v.countMiddleTurn;
    zm.CountMaxTurn = v.countMaxTurn;
    // These paths must match the ones registerZeroScene registers the banners under.
    zm.MinShine = "Load/Zero/MinShine";
    zm.MiddleShine = "Load/Zero/MiddleShine";
    zm.MaxShine = "Load/Zero/MaxShine";

    Vaultmere::buildSoundSv(w, "Sound/Zero/Bgm");

    Object& aiObj = w.createObject("ZeroAi", &root);
    // Held back like ZeroM, so the AI does not start before buildHands has given it its hands.
    aiObj.setActive(false);
    auto& ai = aiObj.addComponent<ZeroAi>();
    ai.ZeroM_ = refOf(zm);
    buildHands(w, root, zm, ai);
    buildPot(w, root, zm);

    // The camera looks down on the table from the player's side, into the band of the screen between the
    // opponent's row at the top and the cards and panel at the bottom.
    Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& lens = cam.addComponent<eng::Camera>();
    lens.fieldOfView = 46;
    lens.viewX = 0;
    lens.viewW = 1;
    // Fractions of a screen 1920 high, counted from the bottom. The band runs from 710 to 1580,
    // which is -250 to 620 measured from the middle as the canvas elements are.
    lens.viewY = 710.f / 1920;
    lens.viewH = 870.f / 1920;
    cam.transform().setPosition({0, 22, -22});
    cam.transform().lookAt({0, 0, 0.5f});

    Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    // Keep this order: the shuffle uses what the panel leaves in zm and on the canvas, and the
    // chat looks for the panel's "DashBoard".
    buildNumberCards(w, canvas, zm);
    buildPanel(w, canvas, zm);
    buildShuffle(w, canvas, zm);
    buildChat(w, canvas);

    addWaitingOp(w, "Zero/WaitingOp", &zm, nullptr);
#ifndef NDEBUG
    // The debug console: the menu key (F1) shows the log over the Zero game.
    w.createObject("LogConsol").addComponent<Vaultmere::LogConsol>();
#endif
    // The manager comes first, then the AI that refers to it.
    zmObj.setActive(true);
    aiObj.setActive(true);
}

// ---- templates ---------------------------------------------------------------------------------------

void registerBanner(World& world, const std::string& path, int band) {
    // The builder runs later, each time the template is used, so it captures band by value; a
    // reference would outlive this call.
    world.templates().add(path, [band](World& w, Object& root) {
        root.addComponent<eng::RectTransform>().anchoredPosition = {0, 400};
        root.addComponent<eng::Image>("Texture/zero_call_" + std::to_string(band));
        auto& count = root.addComponent<ZeroCountSfx>();
        CountTimes t = countTimesForBand(band);
        count.twot = t.twot;
        count.threet = t.threet;
        count.zerot = t.zerot;
        // The fields are named by the order of sounding, not by the number spoken: the field one
        // gets the "Count3" clip, two gets "Count2", three gets "Count1", and zero ends the count.
        const char* clips[] = {"Sound/Zero/Count3", "Sound/Zero/Count2", "Sound/Zero/Count1",
                               "Sound/Zero/Count0"};
        eng::ObjectRef* fields[] = {&count.one, &count.two, &count.three, &count.zero};
        for (int i = 0; i < 4; ++i)
            *fields[i] = sound(w, "count" + std::to_string(i), &root, clips[i]).ref();
    });
}

void registerCapsule(World& world) {
    world.templates().add("Load/Zero/Capsule", [](World& w, Object& root) {
        // The template is inactive, so whoever creates a capsule can set it up first and must then
        // activate it.
        root.setActive(false);
        root.addComponent<eng::RigidBody>();
        // A radius of 0.6 and a height of 3 match the 1.2 x 3 x 1.2 shape below. Change both
        // together, or the capsules will rest apart from where they are drawn.
        root.addComponent<eng::CapsuleCollider>(0.6f, 3.f);
        root.addComponent<eng::AudioSource>("Sound/Zero/CapsuleLand").playOnEnable = false;
        root.addComponent<ZeroRandomSpot>();
        auto& shell = root.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::rgb8(240, 232, 210));
        shell.size = {1.2f, 3.f, 1.2f};
        root.addComponent<eng::Renderer>().mesh = "Zero/Capsule";
        Object& husks = w.createObject("husks", &root);
        // Every capsule carries a hidden figure for each toy in the table, named after the toy, so
        // the one it holds can be found by name and switched on.
        for (const ToyEntry& t : toyTable()) {
            Object& figure = w.createObject(std::string(t.name), &husks);
            figure.addComponent<eng::Shape>(eng::ShapeKind::None, eng::Color::white());
            figure.addComponent<eng::Renderer>().mesh = "Character/" + std::string(t.name);
            figure.setActive(false);
        }
    });
    world.templates().add("Load/Zero/Puff", [](World& w, Object& root) {
        root.addComponent<eng::ParticleSystem>();
        // The puff removes itself after 1.5 s, so its creator need not keep track of it.
        w.destroy(root, 1.5f);
    });
}

void registerUserOutZero(World& world) {
    world.templates().add(kUserOutZeroTemplate, [](World& w, Object& root) {
        // Starts hidden, so the panel can be prepared before it is shown.
        root.setActive(false);
        root.addComponent<eng::RectTransform>().setSize({800, 600});
        root.addComponent<eng::Image>("Texture/user_out_panel");
        root.addComponent<eng::Animator>(closingPanelController());
        auto& panel = root.addComponent<UserOutZero>();
        label(w, "Text", &root, "userOut.title", {0, 150}, {740, 80}, 48);
        // Both buttons call ops on the root, where UserOutZero sits, and not on the buttons
        // themselves.
        Object& claim = button(w, "GoLobby", &root, {-180, -180}, {320, 120}, root, "GoLobby");
        captioned(w, claim, "userOut.win", 40);
        Object& keep = button(w, "KeepPlaying", &root, {180, -180}, {320, 120}, root, "KeepPlaying");
        captioned(w, keep, "userOut.keep", 40);
        panel.ClaimButton = claim.ref();
    });
}

} // namespace

// The three delays grow in even steps of 0.8, 0.45 or 0.1 s. The last one plus the 0.8 s freeze
// delay must stay below the decision: in band 2, 1.35 + 0.8 = 2.15 leaves 0.05 s before 2.2. Any
// band other than 1 and 2 gets the quickest times.
CountTimes countTimesForBand(int band) {
    switch (band) {
    case 1:
        return {0.8f, 1.6f, 2.4f}; // freeze at 3.2 s, decision at 3.5 s
    case 2:
        return {0.45f, 0.9f, 1.35f}; // freeze at 2.15 s, decision at 2.2 s
    default:
        return {0.1f, 0.2f, 0.3f}; // freeze at 1.1 s, decision at 1.2 s
    }
}

void registerZeroScene(eng::World& world, ZeroSceneValues values) {
    registerBanner(world, "Load/Zero/MinShine", 1);
    registerBanner(world, "Load/Zero/MiddleShine", 2);
    registerBanner(world, "Load/Zero/MaxShine", 3);
    registerCapsule(world);
    registerUserOutZero(world);
    // The values are copied into the builder, since it runs when the scene is loaded, long after
    // this call has returned.
    world.scenes().add("Zero", [values](World& w) { buildZero(w, values); });
}

void registerMatchScreens(eng::World& world) {
    // The magazine template may already be registered by another screen, so it is added only when
    // it is missing.
    if (!world.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(world);
    registerMatchingLineTemplate(world);
    registerZeroScene(world);
    // The battle that follows the Zero game starts through the same handshake.
    addBattleHandshake(world);
}

} // namespace tt
