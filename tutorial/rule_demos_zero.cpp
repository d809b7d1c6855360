/*
 * Plays the demos of chapters 1 to 4 as timed chains of named steps, in which a step changes the
 * scene and queues the next one or waits for a Next button. Chapter 1 just folds and raises
 * thumbs, while chapters 2 to 4 build on ZeroDemo, whose update() drops capsules when the spawn
 * flag is set. In those chapters Spawn() pops up the pot, and the chain goes on at endSpawn(). A
 * hand's animator flag and its thumb value in TutorialMain are changed together, so the picture
 * and the numbers agree. The last part registers a stage template and a panel template per
 * chapter; the panel's part names are the paths that the steps look up.
 */
#include "tutorial/rule_demos_zero.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/presentation.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/match_ui.h"
#include "match/poter.h"
#include "match/zero_chat.h"
#include "match/zero_props.h"
#include "match/zero_scene.h"
#include "tutorial/rule_book.h"
#include "tutorial/rule_book_rules.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// Chapters 2, 3 and 4 share this wait.
constexpr float kCountTime = 3;   // the count object runs this long before the pot opens
// Four guesses at 2 s each make 8 s from the first guess until all are shown.
constexpr float kSelectStep = 2;  // chapter 3: the pointer rests on each guess this long
constexpr float kShuffleTime = 5; // chapter 4: the shuffle before the count-down
// The marks of chapter 1's moving thumb: see-through while it is folded, half shown while it is up.
constexpr mui::Rgba kRightFolded{255, 71, 84, 0}, kRightUp{255, 71, 84, 108};
constexpr mui::Rgba kLeftFolded{71, 136, 255, 0}, kLeftUp{71, 136, 255, 108};
// Folds and raises are counted together, so 6 means three of each. It must stay even, because the
// limit is tested only after a raise.
constexpr int kMoves = 6; // folds and raises of each hand

// Sets both thumbs of both sides at once: 1 is raised, 0 is folded.
void allThumbs(tt::TutorialMain* m, int v) {
    if (!m) return;
    m->rightThumbRed = m->leftThumbRed = m->rightThumbBlue = m->leftThumbBlue = v;
}
} // namespace

// ---- chapter 1 ----

void TutorialFirst::enabled() {
    // All thumbs count as raised, which matches the pose that buildStage() gives the hands.
    allThumbs(TutorialMain.get(), 1);
    showPart("", true);
    showPart("Right", true);
    callLater(ui::opName<&TutorialFirst::RightHandFold>(), 1);
}

// Mark colour, thumb value and animator flag change in the same step; dropping one would let the
// panel, the count and the hand disagree.
void TutorialFirst::RightHandFold() {
    ++checkCount;
    mui::setImageColor(part("Right"), kRightFolded);
    if (auto* m = TutorialMain.get()) m->rightThumbRed = 0;
    mui::setBool(RightHand.get(), "Fist", true);
    callLater(ui::opName<&TutorialFirst::RightHandUp>(), 1);
}

void TutorialFirst::RightHandUp() {
    ++checkCount;
    mui::setImageColor(part("Right"), kRightUp);
    if (auto* m = TutorialMain.get()) m->rightThumbRed = 1;
    mui::setBool(RightHand.get(), "Fist", false);
    // Folds bring the counter to 1, 3 and 5, raises to 2, 4 and 6. At 6 the left hand takes over,
    // and the reset to 0 gives it the same number of moves.
    if (checkCount == kMoves) {
        showPart("Right", false);
        showPart("Left", true);
        checkCount = 0;
        callLater(ui::opName<&TutorialFirst::LeftHandFold>(), 2);
    } else {
        callLater(ui::opName<&TutorialFirst::RightHandFold>(), 1);
    }
}

void TutorialFirst::LeftHandFold() {
    ++checkCount;
    mui::setImageColor(part("Left"), kLeftFolded);
    if (auto* m = TutorialMain.get()) m->leftThumbRed = 0;
    mui::setBool(LeftHand.get(), "Fist", true);
    callLater(ui::opName<&TutorialFirst::LeftHandUp>(), 1);
}

void TutorialFirst::LeftHandUp() {
    ++checkCount;
    mui::setImageColor(part("Left"), kLeftUp);
    if (auto* m = TutorialMain.get()) m->leftThumbRed = 1;
    mui::setBool(LeftHand.get(), "Fist", false);
    // The same count for the left hand: after raises 2 and 4 it folds again a second later, after
    // raise 6 the chapter ends two seconds later.
    callLater(checkCount == kMoves ? ui::opName<&TutorialFirst::End>()
                                   : ui::opName<&TutorialFirst::LeftHandFold>(),
              checkCount == kMoves ? 2.f : 1.f);
}

// Reached by the timer rather than by a Next button, so this chapter turns its page by itself.
void TutorialFirst::End() {
    showPart("Right", false);
    showPart("Left", false);
    showPart("", false);
    turnPage();
}

// ---- what chapters 2 to 4 share ----

void ZeroDemo::enabled() {
    // The chapters' own enabled() call this first, so the sound object is looked up before their
    // steps begin.
    Sound = eng::Ref<Vaultmere::Sound>(Vaultmere::findSound(world()));
}

// The member pointer picks which thumb value goes to 0, so value and fist pose change in one call
// for either hand.
void ZeroDemo::fold(eng::ObjectRef& hand, int tt::TutorialMain::*thumb) {
    if (auto* m = TutorialMain.get()) m->*thumb = 0;
    mui::setBool(hand.get(), "Fist", true);
}

// The count object hangs under TutCanvas, so it is looked up there and not through showPart().
void ZeroDemo::showCount(bool on) {
    mui::show(TutCanvas ? TutCanvas->findChild("Counting") : nullptr, on);
}

// Sets one named flag on the card space's animator. The steps that raise "out" or "Special" rely
// on endSpawn() to lower them again.
void ZeroDemo::cardSpace(const char* flag, bool on) {
    mui::setBool(TutCanvas ? TutCanvas->findChild("CardSpace") : nullptr, flag, on);
}

// The flag is a one-shot request: all groups of the chapter fall in one frame and the flag is
// cleared, so setting it twice before an update still gives one drop.
void ZeroDemo::update() {
    if (!spawn) return;
    for (const CapsuleGroup& g : groups())
        drop(g);
    spawn = false;
}

// Creates the group's capsules one by one, scattered above the spawn point of its side. Without a
// spawn point they scatter around the origin, and a count of 0 creates none.
void ZeroDemo::drop(const CapsuleGroup& g) {
    eng::Object* point = (g.red ? redSpawnPoint : blueSpawnPoint).get();
    eng::Object* into = (g.red ? redSpawnPot : blueSpawnPot).get();
    const eng::Vec3 p = point ? point->transform().position() : eng::Vec3{};
    for (int i = 0; i < g.count; ++i) {
        eng::Object* c = world().instantiate(toy, eng::Vec3{}, eng::Quat::identity());
        // A failed creation ends this group only; update() still goes on to the next one.
        if (!c) return;
        eng::Random& r = world().random();
        // Drawn into separate variables so that the random numbers are used in a fixed order: x,
        // then height, then z.
        const float a = float(r.range(-5, 5)), b = float(r.range(-5, 5)), d = float(r.range(-5, 5));
        // The height starts from 50 and ignores the spawn point's own. With the point at x 10 and
        // an offset of 3 the capsule starts at x 13.
        c->transform().setPosition({p.x + a, 50 + b, p.z + d});
        if (turnsCapsules()) {
            // Successive capsules get another quarter turn on each axis: 0, 90, 180, 270, and the
            // fifth is back at a full turn.
            const float turn = 90.f * float(i);
            c->transform().rotate({turn, turn, turn});
        }
        // The group's toy name selects the figure under "husks" to switch on; if no child has that
        // name, none is switched on here.
        if (eng::Object* figure = c->findChild("husks/" + g.toy)) figure->setActive(true);
        if (into) c->setParent(into, true);
        // Set after the parent, because a local scale is relative to the parent the capsule has.
        c->transform().localScale = {6, 7, 8};
        if (effectsOn())
            if (auto* spot = c->getComponent<ZeroRandomSpot>()) spot->sfx = true;
        // Comes last, so the capsule goes live with its place, figure, parent and sound flag
        // already set.
        c->setActive(true);
    }
}

// ---- chapter 2 ----

std::vector<CapsuleGroup> TutorialSecond::groups() const {
    // The last value picks the side: true uses the red spawn point and pot, false the blue ones.
    // Groups fall in the listed order.
    return {{redSpawnCount, redSpawnToy, true}, {blueSpawnCount, blueSpawnToy, false}};
}

void TutorialSecond::enabled() {
    ZeroDemo::enabled();
    allThumbs(TutorialMain.get(), 1);
    showPart("", true);
    openPage<&TutorialSecond::First>();
}

void TutorialSecond::SecondOpen() {
    openPage<&TutorialSecond::First, &TutorialSecond::Second>();
}

// Folds the player's two thumbs as the page opens. The blue values stay at 1, so two of the four
// thumbs remain raised.
void TutorialSecond::ThirdOpen() {
    showPart("Second", false);
    showPart("Third", true);
    fold(RightHand, &tt::TutorialMain::rightThumbRed);
    fold(LeftHand, &tt::TutorialMain::leftThumbRed);
    callLater(ui::opName<&TutorialSecond::Third>(), kNextAfter);
}

// The count appears one second after the page closes and runs for 3 s, so the pot pops up 4 s
// after this step.
void TutorialSecond::FourthTime() {
    showPart("Third", false);
    callLater(ui::opName<&TutorialSecond::Counting>(), 1);
}

void TutorialSecond::Counting() {
    showCount(true);
    callLater(ui::opName<&TutorialSecond::Spawn>(), kCountTime);
}

// Queues no further step: the pot's Reciever relays to the demo's root, and the chain resumes at
// endSpawn().
void TutorialSecond::Spawn() {
    showCount(false);
    cardSpace("out", true);
    mui::setBool(Pot.get(), "popUp", true);
}

void TutorialSecond::endSpawn() {
    cardSpace("out", false);
    openPage<&TutorialSecond::Fourth>();
}

// ---- chapter 3 ----

std::vector<CapsuleGroup> TutorialThird::groups() const {
    // The star group is listed first and only for red, so red's side gets an extra group here and
    // blue's does not.
    return {{redSpawnStarCount, redSpawnStarToy, true},
            {redSpawnCount, redSpawnToy, true},
            {blueSpawnCount, blueSpawnToy, false}};
}

// Page "First" is shown directly, because its Next button is bound only in ShowAll(), after the
// guesses have been played.
void TutorialThird::enabled() {
    ZeroDemo::enabled();
    allThumbs(TutorialMain.get(), 1);
    showPart("", true);
    showPart("First", true);
    callLater(ui::opName<&TutorialThird::FourthSelect>(), 1);
}

// Moves the pointer from one guess mark to another and tells TutorialMain the guess. A `from` of 0
// means there is no earlier mark to hide.
void TutorialThird::select(int from, int to, int guess) {
    if (from) showPart("First/toyRoundPot/toyRound" + std::to_string(from), false);
    showPart("First/toyRoundPot/toyRound" + std::to_string(to), true);
    if (auto* m = TutorialMain.get()) {
        const char* ops[] = {"chooseFirst", "chooseSecond", "chooseThird", "chooseFourth"};
        // Guesses count from 1 and the array from 0, so guess 4 calls ops[3], "chooseFourth". A
        // guess outside 1 to 4 would read past the array.
        m->call(ops[guess - 1]);
    }
}

// The guesses run downwards from 4 to 1. The first comes 1 s after the demo is enabled and each
// rests 2 s, so ShowAll() runs at 9 s.
void TutorialThird::FourthSelect() {
    select(0, 4, 4);
    callLater(ui::opName<&TutorialThird::ThirdSelect>(), kSelectStep);
}
void TutorialThird::ThirdSelect() {
    select(4, 3, 3);
    callLater(ui::opName<&TutorialThird::SecondSelect>(), kSelectStep);
}
void TutorialThird::SecondSelect() {
    select(3, 2, 2);
    callLater(ui::opName<&TutorialThird::FirstSelect>(), kSelectStep);
}
void TutorialThird::FirstSelect() {
    select(2, 1, 1);
    callLater(ui::opName<&TutorialThird::ShowAll>(), kSelectStep);
}

void TutorialThird::ShowAll() {
    for (int n = 1; n <= 4; ++n)
        showPart("First/toyRoundPot/toyRound" + std::to_string(n), true);
    // The page is named explicitly because this step is called ShowAll, not First, so its own name
    // would not lead to the page.
    bindNext<&TutorialThird::SecondOpen>("First");
}

// One of the four raised thumbs is folded, which leaves three, and the guess is set to three to
// match. This also replaces the guess of one left by FirstSelect().
void TutorialThird::SecondOpen() {
    showPart("First", false);
    showPart("Second", true);
    fold(RightHand, &tt::TutorialMain::rightThumbRed);
    if (auto* m = TutorialMain.get()) m->chooseThird();
    callLater(ui::opName<&TutorialThird::Second>(), kNextAfter);
}

void TutorialThird::ThirdOpen() {
    openPage<&TutorialThird::Second, &TutorialThird::Third>();
}

// Closes the third page only; page "Fourth" opens later, in endSpawn(), once the pot has done its
// part.
void TutorialThird::FourthOpen() {
    showPart("Third", false);
    callLater(ui::opName<&TutorialThird::Counting>(), 1);
}

void TutorialThird::Counting() {
    showCount(true);
    callLater(ui::opName<&TutorialThird::GetStar>(), kCountTime);
}

// "Special" goes up a second before Spawn() raises "out", so the two flags follow one another.
void TutorialThird::GetStar() {
    showCount(false);
    cardSpace("Special", true);
    callLater(ui::opName<&TutorialThird::Spawn>(), 1);
}

void TutorialThird::Spawn() {
    mui::show(TutCanvas ? TutCanvas->findChild("FirstPlayerGuess") : nullptr, false);
    cardSpace("out", true);
    mui::setBool(Pot.get(), "popUp", true);
}

// Lowers both flags, since GetStar() and Spawn() each raised one.
void TutorialThird::endSpawn() {
    cardSpace("out", false);
    cardSpace("Special", false);
    openPage<&TutorialThird::Fourth>();
}

void TutorialThird::End() {
    showPart("Fourth", false);
    turnPage();
}

// ---- chapter 4 ----

std::vector<CapsuleGroup> TutorialFourth::groups() const {
    // Both sides have a plain and a star group here, so one drop handles four groups.
    return {{redSpawnCount, redSpawnToy, true},
            {blueSpawnCount, blueSpawnToy, false},
            {redStarSpawnCount, redStarSpawnToy, true},
            {blueStarSpawnCount, blueStarSpawnToy, false}};
}

void TutorialFourth::enabled() {
    ZeroDemo::enabled();
    // The stage is built with raised thumbs, so values and fists are both set to folded before the
    // first page opens.
    allThumbs(TutorialMain.get(), 0);
    for (eng::ObjectRef* h : {&RightHand, &LeftHand, &EnRightHand, &EnLeftHand})
        mui::setBool(h->get(), "Fist", true);
    showPart("", true);
    openPage<&TutorialFourth::First>();
}

void TutorialFourth::Counting() {
    showPart("First", false);
    showCount(true);
    callLater(ui::opName<&TutorialFourth::shuffleCard>(), kCountTime);
}

void TutorialFourth::shuffleCard() {
    showCount(false);
    cardSpace("out", true);
    showPart("shuffleCard", true);
    // Two steps are queued for the same moment: the count-down starts at 5 s while page "Second"
    // opens beside it. The shuffle panel therefore stays visible until Spawn() hides it.
    callLater(ui::opName<&TutorialFourth::time2>(), kShuffleTime);
    callLater(ui::opName<&TutorialFourth::SecondOpen>(), kShuffleTime);
}

// Writes the number and queues the next tick: "2" at 5 s after the shuffle began, "1" at 6 s, "0"
// at 7 s. "0" queues nothing, which ends the count.
void TutorialFourth::tick(const char* n) {
    mui::setText(part("shuffleCard/Time/Time"), n);
    if (effectsOn()) mui::play(&object(), Time);
    // Wrapped in a string so that the text is compared; comparing the bare pointers would not do
    // that.
    if (std::string(n) == "2") callLater(ui::opName<&TutorialFourth::time1>(), 1);
    if (std::string(n) == "1") callLater(ui::opName<&TutorialFourth::time0>(), 1);
}

void TutorialFourth::SecondOpen() {
    openPage<&TutorialFourth::Second>();
}

// Raises the flag that ShuffleLook reads to turn the cards over, and leaves the faces on view for
// 2 s before Spawn() hides them.
void TutorialFourth::OpenCard() {
    mui::setBool(part("shuffleCard"), "Fold", true);
    callLater(ui::opName<&TutorialFourth::Spawn>(), 2);
}

void TutorialFourth::Spawn() {
    showPart("Second", false);
    showPart("shuffleCard", false);
    mui::setBool(Pot.get(), "popUp", true);
}

// Lowers the "out" flag, which in this chapter was raised back in shuffleCard().
void TutorialFourth::endSpawn() {
    cardSpace("out", false);
    openPage<&TutorialFourth::Third>();
}

void TutorialFourth::End() {
    showPart("Third", false);
    turnPage();
}

// ---- the templates ----

namespace {

// The card shuffle as drawn: the four cards lie face down (the Zero game's card back) until "Fold" opens
// them.
class ShuffleLook : public eng::Component {
  public:
    // The sprites are derived from the flag on every pass, so no open or closed state is kept
    // here. Card3 shows number_card_3 when open.
    void lateUpdate() override {
        const bool open = mui::getBool(&object(), "Fold");
        for (int n = 1; n <= 4; ++n)
            if (eng::Object* card = object().findChild("Card" + std::to_string(n)))
                mui::setSprite(card,
                               open ? "Texture/number_card_" + std::to_string(n) : "Texture/card-back_red");
    }
};

// A controller with a single state and no transitions; the animator that uses it serves to hold
// the "Fold" flag.
std::shared_ptr<eng::AnimatorController> flags(const std::string& name) {
    auto c = std::make_shared<eng::AnimatorController>(name);
    c->addState("Idle", 1, true);
    return c;
}

// The stage of a Zero-game demo: the four hands around the pot, seen from the player's side.
struct Stage {
    // `pot` and `table` stay empty when the stage is built without a demo, as in chapter 1.
    eng::ObjectRef leftHand, rightHand, enLeftHand, enRightHand, pot;
    PotTable table;
};

// Builds camera and hands under the root. With a demo it also adds the pot table and fills in the
// demo's references; without one the caller has to take the hands from the result.
Stage buildStage(eng::World& w, eng::Object& root, ZeroDemo* demo) {
    Stage s;
    eng::Object& cam = w.createObject(kDemoCamera, &root);
    // Close behind the player's hands, so both pairs of thumbs and the pot read at the panel's size.
    cam.transform().localPosition = {0, 10, -17};
    cam.transform().lookAt({0, 0, -1.5f});
    eng::Camera& c = cam.addComponent<eng::Camera>();
    c.fieldOfView = 44;
    c.scene = root.ref();
    auto controller = thumbController();
    s.rightHand = addThumbHand(w, root, "RightHand", true, {3, 0, -8.5f}, controller).ref();
    s.leftHand = addThumbHand(w, root, "LeftHand", true, {-3, 0, -8.5f}, controller).ref();
    // The far hands face the player, so left and right swap in x: the right hand is at 3 on the
    // near side and at -3 on the far side.
    s.enRightHand = addThumbHand(w, root, "EnRightHand", false, {-3, 0, 8.5f}, controller).ref();
    s.enLeftHand = addThumbHand(w, root, "EnLeftHand", false, {3, 0, 8.5f}, controller).ref();
    for (eng::ObjectRef* h : {&s.rightHand, &s.leftHand, &s.enRightHand, &s.enLeftHand}) {
        // The thumbs start raised; their animation events go to the demo, which needs none of them.
        mui::setBool(h->get(), "Fist", false);
        (*h)->addComponent<Reciever>().Sending = root.ref();
    }
    if (demo) {
        s.table = addPotTable(w, root);
        Reciever& relay = s.table.pot->addComponent<Reciever>();
        relay.Sending = root.ref();
        s.pot = s.table.pot->ref();
        demo->Pot = s.pot;
        demo->redSpawnPoint = s.table.redSpawnPoint;
        demo->blueSpawnPoint = s.table.blueSpawnPoint;
        demo->redSpawnPot = s.table.redSpawnPot;
        demo->blueSpawnPot = s.table.blueSpawnPot;
        demo->LeftHand = s.leftHand;
        demo->RightHand = s.rightHand;
    }
    // tick() plays its sound on the root object. It must not start by itself when the demo is
    // enabled.
    root.addComponent<eng::AudioSource>().playOnEnable = false;
    return s;
}

// Registers the stage for a chapter built on ZeroDemo. The component is added before the stage is
// built, because buildStage() writes into it, and the root is off until all references are set.
template <class T> void addDemo(eng::World& w, const char* path) {
    w.templates().add(path, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        T& demo = root.addComponent<T>();
        Stage s = buildStage(world, root, &demo);
        // Decided at compile time, so the far hands' fields are needed only in TutorialFourth and
        // not in the other chapters.
        if constexpr (std::is_same_v<T, TutorialFourth>) {
            demo.EnLeftHand = s.enLeftHand;
            demo.EnRightHand = s.enRightHand;
        }
    });
}

} // namespace

void registerZeroDemos(eng::World& w) {
    // Chapter 1's template stands for the whole set, so a second call changes nothing.
    if (w.templates().has(rulebook::chapter(1).demoTemplate)) return;
    // The capsules are the Zero game's own.
    if (!w.templates().has("Load/Zero/Capsule")) registerZeroScene(w);
    // Registered apart from the others because this chapter has no pot: buildStage() gets no demo,
    // and the two near hands are copied over here.
    w.templates().add(rulebook::chapter(1).demoTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        TutorialFirst& demo = root.addComponent<TutorialFirst>();
        Stage s = buildStage(world, root, nullptr);
        demo.LeftHand = s.leftHand;
        demo.RightHand = s.rightHand;
    });
    addDemo<TutorialSecond>(w, rulebook::chapter(2).demoTemplate);
    addDemo<TutorialThird>(w, rulebook::chapter(3).demoTemplate);
    addDemo<TutorialFourth>(w, rulebook::chapter(4).demoTemplate);

    // Built by hand rather than with buildPagePanel(), since the chapter runs on timers and has
    // one text and no pages to turn.
    w.templates().add(rulebook::chapter(1).panelTemplate, [](eng::World&, eng::Object& root) {
        root.setActive(false);
        root.addComponent<eng::RectTransform>().sizeDelta = kPanelSize;
        eng::Object& page = ui::panel(root, "Text", {900, 300}, {0, -390}, ui::kInlay, "UI/panel");
        ui::caption(page, "Text", "ruleBook.ch1.text", {860, 260}, {0, 0}, 34);
        // The marks over the moving thumb, on the player's side of the table.
        for (auto [name, x] : {std::pair{"Right", 190.f}, std::pair{"Left", -190.f}}) {
            eng::Object& mark =
                ui::panel(root, name, {150, 150}, {x, 170}, eng::Color::white(), "Icon/Thumb");
            // The mark is only a picture and must not catch clicks.
            mark.getComponent<eng::Image>()->raycastTarget = false;
            mark.setActive(false);
        }
    });
    w.templates().add(rulebook::chapter(2).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildPagePanel(world, root, "ruleBook.ch2", {{"First"}, {"Second"}, {"Third"}, {"Fourth"}});
    });
    w.templates().add(rulebook::chapter(3).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildPagePanel(world, root, "ruleBook.ch3", {{"First"}, {"Second"}, {"Third"}, {"Fourth"}});
        // The four guesses over page "First", one mark each.
        eng::Object* first = root.findChild("First");
        // The names form the path "First/toyRoundPot/toyRoundN" used by select() and ShowAll();
        // being under "First", the marks vanish with that page.
        eng::Object& pot = ui::panel(*first, "toyRoundPot", {480, 100}, {0, 620}, eng::Color::clear());
        pot.getComponent<eng::Image>()->raycastTarget = false;
        for (int n = 1; n <= 4; ++n) {
            // Marks are 120 apart and centred: n = 1 sits at -180, n = 4 at 180.
            eng::Object& mark =
                ui::panel(pot, "toyRound" + std::to_string(n), {90, 90}, {-180.f + 120.f * (n - 1), 0},
                          eng::Color::white(), "Texture/number_card_" + std::to_string(n));
            mark.setActive(false);
        }
    });
    w.templates().add(rulebook::chapter(4).panelTemplate, [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildPagePanel(world, root, "ruleBook.ch4", {{"First"}, {"Second"}, {"Third"}});
        // Placed beside the pages and not inside one, so it can stay up while page "Second" opens.
        eng::Object& shuffle = ui::panel(root, "shuffleCard", {640, 300}, {0, 330}, ui::kBoard, "UI/panel");
        shuffle.setActive(false);
        shuffle.addComponent<eng::Animator>(flags("shuffleCard"));
        shuffle.addComponent<ShuffleLook>();
        // Cards are 140 apart, at -210, -70, 70 and 210. ShuffleLook finds them by these names.
        for (int n = 1; n <= 4; ++n)
            ui::panel(shuffle, "Card" + std::to_string(n), {110, 160}, {-210.f + 140.f * (n - 1), 20},
                      eng::Color::white(), "UI/panel");
        // An empty holder with the text inside it, which gives the path "shuffleCard/Time/Time"
        // that tick() writes to. The text stays blank until the first tick.
        eng::Object& time = ui::panel(shuffle, "Time", {120, 70}, {0, -110}, eng::Color::clear());
        ui::text(time, "Time", "", {120, 70}, {0, 0}, 48, ui::kButton);
    });
}

} // namespace tt
