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

#include "battle/toy_magazine.h"
#include "battle/toy_table.h"
#include "engine/world.h"
#include "records/sound.h"
#include "services/rooms/room_view.h"

#include <memory>

namespace tt {

namespace {

using eng::Object;
using eng::Vec2;
using eng::World;

// ---- small builders ----------------------------------------------------------------------------------

Object& node(World& w, const std::string& name, Object* parent, Vec2 pos = {}, Vec2 size = {100, 100}) {
    Object& o = w.createObject(name, parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

Object& text(World& w, const std::string& name, Object* parent, std::string value, Vec2 pos = {},
             int size = 28) {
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
    b.onClick->add(target.ref(), op, std::move(arg));
    return o;
}

Object& sound(World& w, const std::string& name, Object* parent, std::string clip = {}) {
    Object& o = w.createObject(name, parent);
    auto& s = o.addComponent<eng::AudioSource>(std::move(clip));
    s.playOnEnable = false;
    return o;
}

template <class T> eng::Ref<T> refOf(T& c) {
    return eng::Ref<T>(&c);
}

// ---- animator controllers ----------------------------------------------------------------------------

// A thumb: "Fist" true lowers it, false raises it; the end of each movement reports the thumb's value.
std::shared_ptr<eng::AnimatorController> thumbController() {
    auto c = std::make_shared<eng::AnimatorController>("Thumb");
    c->addState("Down", 1, true);
    c->addState("Raising", 0.25f);
    c->addState("Up", 1, true);
    c->addState("Lowering", 0.25f);
    c->entry = "Down";
    c->addEvent("Raising", 0, "ThumbsUpSound").addEvent("Raising", 0.24f, "ThumbsUp");
    c->addEvent("Lowering", 0, "ThumbsDownSound").addEvent("Lowering", 0.24f, "ThumbsDown");
    c->onBool("Fist", false, "Raising", "Down");
    c->thenTo("Raising", "Up");
    c->onBool("Fist", true, "Lowering", "Up");
    c->thenTo("Lowering", "Down");
    return c;
}

// The pot: "popUp" opens it; the capsules fall at "ready", the drop is over at "endSpawn".
std::shared_ptr<eng::AnimatorController> potController() {
    auto c = std::make_shared<eng::AnimatorController>("Pot");
    c->addState("Idle", 1, true);
    c->addState("Open", 3.0f);
    c->addState("Opened", 1, true);
    c->entry = "Idle";
    c->addEvent("Open", 0.05f, "potOpen")
        .addEvent("Open", 0.4f, "ready")
        .addEvent("Open", 2.4f, "potStop")
        .addEvent("Open", 2.9f, "endSpawn");
    c->onBool("popUp", true, "Open", "Idle");
    c->thenTo("Open", "Opened");
    c->onBool("popUp", false, "Idle", "Opened");
    return c;
}

// Bool-driven display states ("Special", "out", "Flip", "End", "Ends", "close") with nothing to time.
std::shared_ptr<eng::AnimatorController> flagController(const std::string& name) {
    auto c = std::make_shared<eng::AnimatorController>(name);
    c->addState("Idle", 1, true);
    return c;
}

std::shared_ptr<eng::AnimatorController> closingPanelController() {
    auto c = std::make_shared<eng::AnimatorController>("Closing");
    c->addState("Open", 1, true);
    c->addState("Close", 0.4f);
    c->addEvent("Close", 0.39f, "Closed");
    c->onBool("close", true, "Close", "Open");
    return c;
}

// ---- the scene ---------------------------------------------------------------------------------------

void buildHands(World& w, Object& root, ZeroM& zm, ZeroAi& ai) {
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
    for (const Thumb& t : thumbs) {
        Object& o = w.createObject(t.name, &hands);
        o.addComponent<eng::Animator>(controller);
        o.addComponent<eng::Renderer>().mesh = "Zero/Thumb";
        o.addComponent<eng::AudioSource>().playOnEnable = false;
        // Each thumb is its own relay endpoint, so its owner's "Fist" is mirrored to the other phone.
        o.addComponent<rooms::RoomView>(std::string("Zero/") + t.name);
        o.addComponent<rooms::AnimatorSync>(std::vector<rooms::SyncedParam>{{"Fist"}});
        HandControl* net = t.left ? static_cast<HandControl*>(&o.addComponent<LeftHandM>())
                                  : static_cast<HandControl*>(&o.addComponent<RightHandM>());
        HandControl* local = t.left ? static_cast<HandControl*>(&o.addComponent<LeftHandMAI>())
                                    : static_cast<HandControl*>(&o.addComponent<RightHandMAI>());
        for (HandControl* h : {net, local}) {
            h->ZeroManager = refOf(zm);
            h->animator = o.ref();
            h->setEnabled(false); // ZeroM enables the kind it keeps
        }
        zm.*t.field = o.ref();
        if (std::string(t.name) == "rThumbBlue") {
            ai.rAni = o.ref();
            ai.RightHandMAI_ = eng::Ref<HandControl>(local);
        }
        if (std::string(t.name) == "lThumbBlue") {
            ai.lAni = o.ref();
            ai.LeftHandMAI_ = eng::Ref<HandControl>(local);
        }
    }
    Object& handSound = w.createObject("HandSound", &hands);
    handSound.addComponent<eng::AudioSource>().playOnEnable = false;
    handSound.addComponent<ZeroSound>();
}

void buildPot(World& w, Object& root, ZeroM& zm) {
    Object& pot = w.createObject("Pot", &root);
    pot.transform().localPosition = {0, 0, 0};
    pot.addComponent<eng::Animator>(potController());
    pot.addComponent<eng::Renderer>().mesh = "Zero/Pot";
    pot.addComponent<eng::AudioSource>().playOnEnable = false;
    auto& poter = pot.addComponent<Poter>();
    poter.ZeroM_ = refOf(zm);
    zm.Pot = pot.ref();
    for (const char* side : {"redPot", "bluePot"}) {
        Object& sidePot = w.createObject(side, &pot);
        sidePot.transform().localPosition = {std::string(side) == "redPot" ? -8.f : 8.f, 0, 0};
        Object& toyPot = w.createObject("toyPot", &sidePot);
        toyPot.setTag("Pot");
        toyPot.addComponent<eng::BoxCollider>(eng::Vec3{14, 1, 14});
        Object& point = w.createObject("spawnPoint", &sidePot);
        point.transform().localPosition = {0, 10, 0};
        if (std::string(side) == "redPot") {
            poter.redSpawnPoint = point.ref();
            poter.redSpawnPot = toyPot.ref();
        } else {
            poter.blueSpawnPoint = point.ref();
            poter.blueSpawnPot = toyPot.ref();
        }
    }
    Object& ground = w.createObject("Ground", &root);
    ground.setTag("Ground");
    ground.transform().localPosition = {0, -2, 0};
    ground.addComponent<eng::BoxCollider>(eng::Vec3{200, 1, 200});
}

void buildNumberCards(World& w, Object& canvas, ZeroM& zm) {
    Object& area = node(w, "NumberCards", &canvas, {0, -200}, {800, 300});
    Object& sumPoint = node(w, "SumPoint", &area, {-60, 120});
    Object& sumStarPoint = node(w, "SumStarPoint", &area, {60, 120});
    for (int n = 1; n <= 4; ++n) {
        std::string id = std::to_string(n);
        Object& pair = node(w, "Card" + id, &area, {-300.f + 200.f * (n - 1), 0});
        pair.addComponent<eng::AudioSource>("Sound/Zero/Swish").playOnEnable = false;
        Object& bcSlot = node(w, "BCslot", &pair, {0, 0});
        Object& scSlot = node(w, "SCslot", &pair, {0, -80});
        Object& basic = image(w, "basicCard", &bcSlot, "Texture/number_card_" + id);
        Object& star = image(w, "starCard", &scSlot, "Texture/star_card_" + id);
        auto& cm = pair.addComponent<CardMove>();
        cm.basicCard = basic.ref();
        cm.starCard = star.ref();
        cm.BCslot = bcSlot.ref();
        cm.SCslot = scSlot.ref();
        cm.SumBCPoint = sumPoint.ref();
        cm.SumSCPoint = sumStarPoint.ref();
        zm.thumbs[n - 1] = pair.ref();
    }
}

void buildPanel(World& w, Object& canvas, ZeroM& zm) {
    Object& board = node(w, "DashBoard", &canvas, {0, -700}, {1080, 500});
    board.addComponent<eng::Animator>(flagController("DashBoard"));
    Object& panelObj = node(w, "MemoryOfT", &board);
    auto& p = panelObj.addComponent<MemoryOfT>();
    p.ZeroManager = refOf(zm);
    zm.MemoryOfToy = refOf(p);
    p.TurnNum = text(w, "TurnNum", &panelObj, "", {0, 200}).ref();
    Object& own = node(w, "ownSlots", &panelObj, {0, -150}, {1000, 120});
    for (int k = 0; k < kDeckSlots; ++k) {
        Object& slot = image(w, "RSlot" + std::to_string(k + 1), &own, "", {-440.f + 125.f * k, 0});
        p.RSlot[k] = slot.ref();
        p.BSlot[k] = text(w, "Count", &slot, "", {0, -50}, 22).ref();
    }
    Object& enemy = node(w, "eSlot", &panelObj, {300, 80}, {300, 150});
    image(w, "pawnBack", &enemy, "Texture/zero_slot_blue_team");
    Object& blueBack = image(w, "blueBack", &enemy, "");
    image(w, "Image", &blueBack, "");
    p.EnPawnSlot = image(w, "EnPawnSlot", &enemy, "", {-60, 0}).ref();
    p.EnStarSlot = image(w, "EnStarSlot", &enemy, "", {60, 0}).ref();
    p.enPawnZeroBack = image(w, "enPawnZeroBack", &enemy, "Texture/zero_back", {-60, 0}).ref();
    p.enStarZeroBack = image(w, "enStarZeroBack", &enemy, "Texture/zero_back", {60, 0}).ref();
    p.EnPawnSlotCount = text(w, "EnPawnSlotCount", &enemy, "", {-60, -60}).ref();
    p.EnStarSlotCount = text(w, "EnStarSlotCount", &enemy, "", {60, -60}).ref();
    p.MPawnSlotCount = text(w, "MPawnSlotCount", &panelObj, "", {-300, 80}).ref();
    p.MStarSlotCount = text(w, "MStarSlotCount", &panelObj, "", {-180, 80}).ref();
    p.mnPawnMark = image(w, "mnPawnMark", &panelObj, "Texture/finger_count_0", {-300, 140}).ref();
    p.mnStarMark = image(w, "mnStarMark", &panelObj, "Texture/finger_count_0", {-180, 140}).ref();
    p.nickEn = text(w, "nickEn", &canvas, "", {0, 880}).ref();
    p.ttavEn = text(w, "ttavEn", &canvas, "", {0, 830}).ref();
    Object& middle = node(w, "showMiddle", &canvas, {0, 300});
    middle.addComponent<eng::Animator>(flagController("ShowMiddle"));
    p.showMiddle = middle.ref();
    p.Hands = zm.Hands;
    if (eng::Object* h = zm.Hands.get()) h->addComponent<eng::Animator>(flagController("HandsEnd"));
    for (const char* name : {"FirstPlayerGuess", "SecondPlayerGuess"}) {
        Object& g = image(w, name, &canvas, "Texture/guess_frame",
                          {std::string(name) == "FirstPlayerGuess" ? -400.f : 400.f, 500});
        image(w, "SecondBack", &g, "");
        image(w, "ThirdBack", &g, "");
        image(w, "Image", &g, "");
        (std::string(name) == "FirstPlayerGuess" ? p.FguessGa : p.SguessGa) = g.ref();
    }

    // Guess buttons: slot pictures 1..4 of the board choose the guess.
    Object& pawbSlotPot = node(w, "pawbSlotPot", &board, {0, 120}, {800, 120});
    const char* names[] = {"FirstBack", "SecondBack", "ThirdBack", "FourthBack"};
    const char* ops[] = {"chooseFirst", "chooseSecond", "chooseThird", "chooseFourth"};
    for (int n = 0; n < 4; ++n)
        button(w, names[n], &pawbSlotPot, {-300.f + 200.f * n, 0}, {160, 120}, zm.object(), ops[n]);

    zm.TubRedText = text(w, "TubRedText", &canvas, "", {-400, 300}).ref();
    zm.TubBlueText = text(w, "TubBlueText", &canvas, "", {400, 300}).ref();
    Object& cardSpace = node(w, "CardSpace", &canvas, {0, 100}, {600, 300});
    cardSpace.addComponent<eng::Animator>(flagController("CardSpace"));
    Object& starBack = node(w, "starBack", &cardSpace, {120, 0});
    image(w, "star", &starBack, "Texture/star");
    Object& pawnBack = node(w, "pawnBack", &cardSpace, {-120, 0});
    image(w, "pawn", &pawnBack, "Texture/pawn");
    zm.CardSpace = cardSpace.ref();
    zm.starLine = image(w, "starLine", &canvas, "Texture/star_line", {0, 0}).ref();
    zm.StarCard = sound(w, "StarCard", &canvas, "Sound/Zero/StarCard").ref();

    // Side colours.
    auto& paint = canvas.addComponent<changeUI>();
    for (int k = 0; k < 5; ++k) {
        Object* slot = own.child(k);
        paint.mSlot.push_back(slot->ref());
        paint.mSlotBack.push_back(slot->ref());
        paint.mSlotFinger.push_back(slot->ref());
    }
    paint.eSlot = enemy.ref();
    paint.roundLeft = image(w, "roundLeft", &canvas, "Texture/zero_count_red", {-480, 880}).ref();
    paint.roundRight = image(w, "roundRight", &canvas, "Texture/zero_count_red", {480, 880}).ref();
}

void buildShuffle(World& w, Object& canvas, ZeroM& zm) {
    Object& shuffle = node(w, "ZeroShuffle", &canvas, {0, 0}, {1080, 1200});
    auto& cs = shuffle.addComponent<CardShuffle>();
    cs.ZeroM_ = refOf(zm);
    shuffle.addComponent<eng::AudioSource>("Sound/Zero/Counting").playOnEnable = false;
    // The cards move in scene units at `speed` per second: the table is about 8 units wide.
    Object& startPoint = node(w, "StartPoint", &shuffle, {0, -500});
    startPoint.transform().localPosition = {0, -5, 0};
    cs.StartPoint = startPoint.ref();
    Object& timer = node(w, "timer", &shuffle, {0, 500});
    text(w, "Time", &timer, "5", {}, 60);
    cs.timer = timer.ref();
    Object& cardPot = node(w, "cardPot", &shuffle);
    auto flip = flagController("Card");
    auto* panel = zm.MemoryOfToy.get();
    for (int i = 0; i < 8; ++i) {
        Vec2 at{-390.f + 260.f * (i % 4), i < 4 ? 200.f : -200.f};
        Object& spot = node(w, "spot" + std::to_string(i), &shuffle, at);
        spot.transform().localPosition = {-3.9f + 2.6f * (i % 4), i < 4 ? 2.f : -2.f, 0};
        cs.spot[i] = spot.ref();
        Object& card = image(w, std::to_string(i), &cardPot, "", {0, -500}, {200, 280});
        card.addComponent<eng::Animator>(flip);
        card.addComponent<eng::AudioSource>().playOnEnable = false;
        card.addComponent<eng::Button>().onClick->add(shuffle.ref(), "openCard", card.ref());
        Object& thumbsin = node(w, "thumbsin", &card);
        Object& face = image(w, "slot", &thumbsin, "");
        image(w, "BackSide", &card, "Texture/card-back_red");
        if (panel) panel->shuffSlot[i] = face.ref();
        cs.cards[i] = card.ref();
        cs.backSide[i] =
            image(w, "stackBack" + std::to_string(i), &shuffle, "Texture/card-back_red", {0, -500}).ref();
    }
    if (auto* paint = canvas.getComponent<changeUI>()) paint->cardPot = cardPot.ref();
    zm.zeroShuffle = shuffle.ref();
    shuffle.setActive(false);
}

void buildChat(World& w, Object& canvas) {
    Object& chatObj = node(w, "ZeroChat", &canvas);
    chatObj.addComponent<rooms::RoomView>("Zero/ZeroChat");
    auto& chat = chatObj.addComponent<ZeroChat>();
    chat.Speaker = sound(w, "ChatSound", &chatObj).ref();
    chat.bubbleString = {"Hello!", "Good luck!", "Nice one!", "Oops...", "Hurry up!", "Well played!"};
    auto bubble = [&](const char* name, Vec2 at) {
        Object& b = image(w, name, &chatObj, "Texture/bubble", at, {360, 140});
        b.addComponent<eng::Animator>(flagController("Bubble"));
        Object& img = image(w, "Image", &b, "");
        text(w, "Text", &img, "");
        b.setActive(false);
        return b.ref();
    };
    chat.MyBubble = bubble("MyBubble", {-300, -420});
    chat.FriendBubble = bubble("FriendBubble", {300, 700});
    auto emote = [&](const char* name, Vec2 at) {
        Object& e = image(w, name, &chatObj, "", at, {160, 160});
        e.addComponent<eng::Animator>(flagController("Emote"));
        e.setActive(false);
        return e.ref();
    };
    chat.MyImot = emote("MyImot", {-300, -300});
    chat.FriendImot = emote("FriendImot", {300, 600});
    chat.ChatNoMark = image(w, "ChatNoMark", &chatObj, "Texture/chat_mute", {480, -560}).ref();
    Object& board = node(w, "chatBoard", &chatObj, {0, -300}, {900, 500});
    for (int n = 0; n < kEmoteCount; ++n)
        button(w, "Emote" + std::to_string(n), &board, {-330.f + 120.f * (n % 6), n < 6 ? 180.f : 60.f},
               {100, 100}, chatObj, "Imot", n);
    for (int n = 0; n < static_cast<int>(chat.bubbleString.size()); ++n)
        button(w, "Phrase" + std::to_string(n), &board, {-280.f + 280.f * (n % 3), n < 3 ? -60.f : -180.f},
               {260, 100}, chatObj, "Bubbl", n);
    button(w, "Mute", &board, {380, 200}, {100, 100}, chatObj, "ChatX");
    chat.chatBoard = board.ref();
    Object* dash = canvas.findChild("DashBoard");
    button(w, "chat", dash ? dash : &canvas, {460, 200}, {100, 100}, chatObj, "OpenBoard");
}

void buildZero(World& w, const ZeroSceneValues& v) {
    Object& root = w.createObject("ZeroScene");
    Object& zmObj = w.createObject("ZeroM");
    zmObj.addComponent<rooms::RoomView>("Zero/ZeroM");
    // ZeroM is created before its parts; its start (hands, routine) runs when the scene is complete.
    zmObj.setActive(false);
    auto& zm = zmObj.addComponent<ZeroM>();
    zm.CountMinTurn = v.countMinTurn;
    zm.CountMiddleTurn = v.countMiddleTurn;
    zm.CountMaxTurn = v.countMaxTurn;
    zm.MinShine = "Load/Zero/MinShine";
    zm.MiddleShine = "Load/Zero/MiddleShine";
    zm.MaxShine = "Load/Zero/MaxShine";

    Vaultmere::buildSoundSv(w, "Sound/Zero/Bgm");

    Object& aiObj = w.createObject("ZeroAi", &root);
    aiObj.setActive(false);
    auto& ai = aiObj.addComponent<ZeroAi>();
    ai.ZeroM_ = refOf(zm);
    buildHands(w, root, zm, ai);
    buildPot(w, root, zm);

    Object& canvas = w.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    canvas.addComponent<eng::RectTransform>().stretch();
    buildNumberCards(w, canvas, zm);
    buildPanel(w, canvas, zm);
    buildShuffle(w, canvas, zm);
    buildChat(w, canvas);

    addWaitingOp(w, "Zero/WaitingOp", &zm, nullptr);
    zmObj.setActive(true);
    aiObj.setActive(true);
}

// ---- templates ---------------------------------------------------------------------------------------

void registerBanner(World& world, const std::string& path, int band) {
    world.templates().add(path, [band](World& w, Object& root) {
        root.addComponent<eng::RectTransform>().anchoredPosition = {0, 400};
        root.addComponent<eng::Image>("Texture/zero_call_" + std::to_string(band));
        auto& count = root.addComponent<ZeroCountSfx>();
        CountTimes t = countTimesForBand(band);
        count.twot = t.twot;
        count.threet = t.threet;
        count.zerot = t.zerot;
        const char* clips[] = {"Sound/Zero/Count3", "Sound/Zero/Count2", "Sound/Zero/Count1",
                               "Sound/Zero/Count0"};
        eng::ObjectRef* fields[] = {&count.one, &count.two, &count.three, &count.zero};
        for (int i = 0; i < 4; ++i)
            *fields[i] = sound(w, "count" + std::to_string(i), &root, clips[i]).ref();
    });
}

void registerCapsule(World& world) {
    world.templates().add("Load/Zero/Capsule", [](World& w, Object& root) {
        root.setActive(false);
        root.addComponent<eng::RigidBody>();
        root.addComponent<eng::CapsuleCollider>(0.6f, 3.f);
        root.addComponent<eng::AudioSource>("Sound/Zero/CapsuleLand").playOnEnable = false;
        root.addComponent<ZeroRandomSpot>();
        root.addComponent<eng::Renderer>().mesh = "Zero/Capsule";
        Object& husks = w.createObject("husks", &root);
        for (const ToyEntry& t : toyTable()) {
            Object& figure = w.createObject(std::string(t.name), &husks);
            figure.addComponent<eng::Shape>();
            figure.addComponent<eng::Renderer>().mesh = "Character/" + std::string(t.name);
            figure.setActive(false);
        }
    });
    world.templates().add("Load/Zero/Puff", [](World& w, Object& root) {
        root.addComponent<eng::ParticleSystem>();
        w.destroy(root, 1.5f);
    });
}

void registerUserOutZero(World& world) {
    world.templates().add(kUserOutZeroTemplate, [](World& w, Object& root) {
        root.setActive(false);
        root.addComponent<eng::RectTransform>().setSize({800, 600});
        root.addComponent<eng::Image>("Texture/user_out_panel");
        root.addComponent<eng::Animator>(closingPanelController());
        auto& panel = root.addComponent<UserOutZero>();
        text(w, "Text", &root, "The opponent has left.", {0, 150});
        Object& claim = button(w, "GoLobby", &root, {-180, -180}, {300, 120}, root, "GoLobby");
        text(w, "Text", &claim, "Take the win");
        Object& keep = button(w, "KeepPlaying", &root, {180, -180}, {300, 120}, root, "KeepPlaying");
        text(w, "Text", &keep, "Keep playing");
        panel.ClaimButton = claim.ref();
    });
}

} // namespace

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
    world.scenes().add("Zero", [values](World& w) { buildZero(w, values); });
}

void registerMatchScreens(eng::World& world) {
    if (!world.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(world);
    registerMatchingLineTemplate(world);
    registerZeroScene(world);
    // The battle that follows the Zero game starts through the same handshake.
    addBattleHandshake(world);
}

} // namespace tt
