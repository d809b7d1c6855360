/*
 * Builds the rule book window from code and runs it: turning chapter pages, playing a chapter's
 * demo on one of two canvases beneath them, and moving the guess pointer and card marks of the
 * Zero display. The builders store references to the parts they make in the window's TutorialMain,
 * and the buttons reach that component by operation name. Starting a chapter creates a demo and
 * its panel, which a page turn, another start or the end of the closing animation removes. The
 * templates must be registered before the window or a demo can be created.
 */
#include "tutorial/rule_book.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "lobby/settings_popup.h"
#include "match/match_ui.h"
#include "match/memory_of_t.h"
#include "match/zero_props.h"
#include "records/captions.h"
#include "tutorial/rule_demos.h"
#include "tutorial/rule_demos_attack.h"
#include "tutorial/rule_demos_moves.h"
#include "tutorial/rule_demos_zero.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {

// Where the parts of the window stand (canvas units from the window's centre).
constexpr eng::Vec2 kWindowSize{1000, 1680};
// Shared by the two demo canvases and the pages, so that a page on show exactly covers the canvas
// under it.
constexpr eng::Vec2 kPageAt{0, 40};
// Measured from the centre of a window 1680 high, whose edges are at 840 and -840: the top row
// lies 65 inside its edge, the bottom row 100.
constexpr float kTopRow = 775, kBottomRow = -740;
constexpr float kDotStep = 70;
constexpr float kCloseSeconds = 0.25f; // the closing animation, whose end destroys the book
// Where a Zero-game chapter's count object stands, and its size, on the Zero-game canvas.
constexpr eng::Vec2 kCountAt{0, 28};
// Enlarges the 200 x 120 count panel to 360 x 216.
constexpr float kCountScale = 1.8f;

// The picture on each chapter page.
constexpr const char* kPagePictures[rulebook::kPages] = {"Icon/Thumb",  "Zero/Capsule", "Texture/star_card_3",
                                                         "Zero/Pot",    "Icon/Toy",     "Icon/Attack",
                                                         "Icon/Castle", "Icon/Help"};

// The book rests in Open until the close bool is set. Close then runs once, and the event at its
// very end calls TutorialMain::Closed, which does the actual removal.
std::shared_ptr<eng::AnimatorController> closingController() {
    auto c = std::make_shared<eng::AnimatorController>("RuleBook");
    c->addState("Open", 1, true);
    c->addState("Close", kCloseSeconds);
    c->addEvent("Close", kCloseSeconds, std::string(ui::opName<&TutorialMain::Closed>()));
    c->onBool("close", true, "Close", "Open");
    return c;
}

// The card area's states ("out": it makes way for the pot's drop; "Special": the star toy is won)
// are bools the demos set; the area has nothing to time.
std::shared_ptr<eng::AnimatorController> cardSpaceController() {
    auto c = std::make_shared<eng::AnimatorController>("CardSpace");
    c->addState("Idle", 1, true);
    return c;
}

eng::Object& area(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 at) {
    eng::Object& o = parent.world().createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = at;
    return o;
}

// Makes the named operation the button's only click action, replacing the empty one the button was
// built with. The object must carry a Button, and the name must be in the target's operation
// table: a wrong one shows up only when the button is tapped.
void sendTo(eng::Object& button, eng::Object& target, const std::string& op) {
    auto* b = button.getComponent<eng::Button>();
    b->onClick->clear();
    b->onClick->add(target.ref(), op);
}

// The index counts from 0, but object names and caption keys count from 1: index 0 gives Chapter1
// and ruleBook.page1.title.
void buildChapterPage(eng::Object& pages, TutorialMain& m, int index) {
    const std::string n = std::to_string(index + 1);
    eng::Object& page = ui::panel(pages, "Chapter" + n, kPanelSize, {0, 0}, ui::kInlay, "UI/panel");
    ui::caption(page, "Title", "ruleBook.page" + n + ".title", {860, 80}, {0, 560}, 50);
    eng::Object& picture =
        ui::panel(page, "Picture", {360, 360}, {0, 280}, eng::Color::white(), kPagePictures[index]);
    picture.getComponent<eng::Image>()->preserveAspect = true;
    ui::caption(page, "Body", "ruleBook.page" + n + ".body", {860, 520}, {0, -170}, 36);
    // Pages from kDemoPages on are for reading only. The others take their start operation from
    // the chapter row at the same index, so the rows must stay in page order.
    if (index < rulebook::kDemoPages) {
        eng::Object& start = ui::button(page, "StartButton", "ruleBook.start", {420, 110}, {0, -540},
                                        {ui::Face::Flat, ui::kButton}, [] {});
        sendTo(start, m.object(), rulebook::chapters()[static_cast<std::size_t>(index)].start);
    }
    page.setActive(index == 0);
    m.chapter[static_cast<std::size_t>(index)] = page.ref();
}

// Fills the Zero canvas with the number cards, the guess pointer and the star sound, and hands
// their references to the component, whose choose() and update() work on them.
void buildZeroDisplay(eng::World& w, eng::Object& canvas, TutorialMain& m) {
    eng::Object& cards = area(canvas, "CardSpace", {800, 230}, {0, -60});
    cards.addComponent<eng::Animator>(cardSpaceController());
    m.thumbs = addNumberCards(w, cards);
    eng::Object& guess = ui::panel(canvas, "FirstPlayerGuess", {96, 96}, {-420, -60}, ui::kBoard, "UI/panel");
    eng::Object& pointer =
        ui::panel(guess, "starLine", {80, 80}, {0, 0}, eng::Color::rgb8(255, 203, 64), "RuleBook/Pointer");
    pointer.getComponent<eng::Image>()->raycastTarget = false;
    m.starLine = pointer.ref();
    // The target starts as the pointer's own rotation, so update() has nothing to turn until a
    // guess is chosen.
    m.targetRotation = pointer.transform().localRotation;
    eng::Object& star = w.createObject("StarCard", &canvas);
    // Silent when the canvas is shown; choose() plays it.
    star.addComponent<eng::AudioSource>("Sound/Zero/StarCard").playOnEnable = false;
    m.StarCard = star.ref();
}

void buildWindow(eng::World& w, eng::Object& root) {
    auto& rt = root.addComponent<eng::RectTransform>();
    rt.stretch();
    // The root reaches 100 units past its parent on every side, so the dimming leaves no bare
    // edge: over a 1080 x 1920 parent it measures 1280 x 2120.
    rt.setOffsetMin({-100, -100});
    rt.setOffsetMax({100, 100});
    root.addComponent<eng::Image>().color = ui::kDim; // takes every tap that misses the book
    root.addComponent<eng::AudioSource>().playOnEnable = false;
    root.addComponent<eng::Animator>(closingController());
    // Added before the parts are built, because the builders below write their references into it.
    TutorialMain& m = root.addComponent<TutorialMain>();

    eng::Object& board = ui::panel(root, "Board", kWindowSize, {0, 0}, ui::kBoard, "UI/panel");
    ui::caption(board, "Title", "ruleBook.title", {560, 80}, {0, kTopRow}, 50);
    m.Chapter = ui::text(board, "Chapter", "", {180, 70}, {-390, kTopRow}, 44, ui::kButton).ref();
    ui::iconButton(board, "CloseButton", "Icon/Close", {96, 96}, {420, kTopRow}, [] {});
    sendTo(*board.findChild("CloseButton"), root, "Out");

    // Pairs each canvas name with the member that keeps it. Both stay hidden until start() shows
    // the one its chapter needs.
    for (auto [name, field] : {std::pair{"ZeroCanvas", &TutorialMain::zeroCanvas},
                               std::pair{"BattleCanvas", &TutorialMain::battleCanvas}}) {
        eng::Object& c = area(board, name, kPanelSize, kPageAt);
        c.setActive(false);
        m.*field = c.ref();
    }
    // Must follow the loop, which is what sets zeroCanvas.
    buildZeroDisplay(w, *m.zeroCanvas, m);
    // The chapter pages lie over the demo canvases: a canvas left shown by a demo that was stopped or
    // ended stays under the page on show until the next demo starts.
    eng::Object& pages = area(board, "Pages", kPanelSize, kPageAt);
    for (int i = 0; i < rulebook::kPages; ++i)
        buildChapterPage(pages, m, i);

    eng::Object& dots = area(board, "Slider", {kDotStep * rulebook::kPages, 60}, {0, kBottomRow});
    // The dots are centred as a row: with eight pages the offsets run from 70 * (0 - 3.5) = -245
    // to 245.
    for (int i = 0; i < rulebook::kPages; ++i) {
        eng::Object& dot = ui::panel(dots, "Dot" + std::to_string(i + 1), {40, 40},
                                     {kDotStep * (i - (rulebook::kPages - 1) / 2.f), 0}, eng::Color::white(),
                                     "RuleBook/Dot");
        dot.getComponent<eng::Image>()->raycastTarget = false;
        m.slider[static_cast<std::size_t>(i)] = dot.ref();
    }
    sendTo(ui::iconButton(board, "LeftButton", "RuleBook/Back", {110, 110}, {-420, kBottomRow}, [] {}), root,
           "LeftClick");
    sendTo(ui::iconButton(board, "RightButton", "RuleBook/Forward", {110, 110}, {420, kBottomRow}, [] {}),
           root, "RightClick");
    // The window as it opens: page 1, its dot and the label ch.1.
    mui::setText(m.Chapter.get(), Vaultmere::formatCaptionFor(w, "ruleBook.chapter", {"1"}));
    // Only the dot colours are taken from the opening view. The label's 1 and the active first
    // page are set separately and have to agree with it.
    const rulebook::PageView v = rulebook::opened();
    for (int i = 0; i < rulebook::kPages; ++i)
        mui::setImageColor(m.slider[static_cast<std::size_t>(i)].get(),
                           {v.dots[static_cast<std::size_t>(i)].r, v.dots[static_cast<std::size_t>(i)].g,
                            v.dots[static_cast<std::size_t>(i)].b, v.dots[static_cast<std::size_t>(i)].a});
}

// The count-down shown before the pot opens: 3, 2, 1, a second each, as long as it is shown.
class CountDown : public eng::Component {
  public:
    eng::ObjectRef number;
    // Starts over at 3 each time the count is shown, whatever was left from the time before.
    void enabled() override {
        left_ = 3;
        since_ = 0;
        mui::setText(number.get(), std::to_string(left_));
    }
    void update() override {
        since_ += world().deltaTime();
        if (since_ < 1 || left_ <= 1) return;
        // Takes off one second instead of clearing, so the overshoot counts towards the next
        // number: 1.02 leaves 0.02. One frame lowers the number by one at most, and the count
        // rests at 1.
        since_ -= 1;
        mui::setText(number.get(), std::to_string(--left_));
    }

  private:
    int left_ = 3;
    float since_ = 0;
};

void registerCount(eng::World& w) {
    w.templates().add(rulebook::kCountTemplate, [](eng::World&, eng::Object& root) {
        // Hidden while it is built, and start() does not show it either; the count begins when
        // something activates it.
        root.setActive(false);
        auto& rt = root.addComponent<eng::RectTransform>();
        rt.sizeDelta = {200, 120};
        root.addComponent<eng::Image>("UI/panel").color = ui::kBoard;
        eng::Object& number = ui::text(root, "Number", "3", {180, 100}, {0, 0}, 64, ui::kButton);
        root.addComponent<CountDown>().number = number.ref();
    });
}

} // namespace

void TutorialMain::enabled() {
    Sound = eng::Ref<Vaultmere::Sound>(Vaultmere::findSound(world()));
}

bool TutorialMain::effectsOn() const {
    return mui::effectsOn(world());
}

void TutorialMain::playOwn(const std::string& clip) {
    if (effectsOn()) mui::play(&object(), clip);
}

// Takes the reference itself and clears it, so dropping an empty one, or the same one twice, does
// nothing.
void TutorialMain::drop(eng::ObjectRef& ref) {
    if (eng::Object* o = ref.get()) {
        // Nothing it scheduled runs again, even later in this frame: its calls and routines stop now,
        // it leaves the screen now, and the object itself goes at the end of the frame.
        for (eng::Component* c : o->getComponentsInChildren<eng::Component>(true)) {
            c->cancelCalls();
            c->stopAllRoutines();
        }
        o->setActive(false);
        world().destroy(*o);
    }
    ref = {};
}

// Removes the demo object and its panel. The count object is left alone: it goes when the next
// Zero chapter starts or the book closes.
void TutorialMain::stopDemo() {
    drop(camShot);
    drop(canvasInfo);
}

// Puts a page view on screen and keeps it, since the next turn is worked out from view_. It also
// brings back the page that start() hid.
void TutorialMain::show(const rulebook::PageView& v) {
    view_ = v;
    chapterCount = v.index;
    for (int i = 0; i < rulebook::kPages; ++i) {
        const auto k = static_cast<std::size_t>(i);
        mui::show(chapter[k].get(), i == v.shownPage);
        mui::setImageColor(slider[k].get(), {v.dots[k].r, v.dots[k].g, v.dots[k].b, v.dots[k].a});
    }
    mui::setText(Chapter.get(),
                 Vaultmere::formatCaptionFor(world(), "ruleBook.chapter", {std::to_string(v.labelNumber)}));
}

void TutorialMain::RightClick() {
    // The demo goes first, so that it does not play on beneath the page turned to.
    stopDemo();
    show(rulebook::turnRight(view_));
}

void TutorialMain::LeftClick() {
    stopDemo();
    show(rulebook::turnLeft(view_));
}

// Only sets off the closing animation; a running demo stays until Closed() is called at its end.
void TutorialMain::Out() {
    mui::setBool(&object(), "close", true);
}

void TutorialMain::Closed() {
    // The demo was created without a parent, so destroying the window would not take it along.
    stopDemo();
    drop(Counting);
    world().destroy(object());
}

void TutorialMain::NextButtonSound() {
    playOwn(nextSound);
}

// Plays the demo of the chapter at this index, which must be a valid row. Everything is created
// and wired while inactive, then switched on together at the end.
void TutorialMain::start(int index) {
    const rulebook::Chapter& row = rulebook::chapters()[static_cast<std::size_t>(index)];
    // Checked before anything is stopped, so a chapter without its templates leaves the present
    // page or demo as it was.
    if (!world().templates().has(row.demoTemplate) || !world().templates().has(row.panelTemplate)) {
        world().log().info(std::string("rule book: no demo ") + row.demoTemplate);
        return;
    }
    playOwn(ChapterSound);
    // Must come before the new objects are stored, or camShot and canvasInfo would lose the old
    // ones while they still run.
    stopDemo();
    if (row.zero) drop(Counting);
    eng::Object* canvas = row.zero ? zeroCanvas.get() : battleCanvas.get();
    mui::show(row.zero ? battleCanvas.get() : zeroCanvas.get(), false);
    mui::show(canvas, true);

    eng::Object* demo = world().instantiate(row.demoTemplate);
    if (!demo || !canvas) return;
    camShot = demo->ref();
    if (auto* script = demo->getComponent<RuleDemo>()) {
        // The script gets its canvas and the book before the demo is activated, so both are there
        // when it begins to run.
        script->TutCanvas = canvas->ref();
        script->TutorialMain = eng::Ref<TutorialMain>(this);
    }
    eng::Object* panel = world().instantiate(row.panelTemplate, canvas);
    // The demo is already held in camShot, so the next stopDemo() still removes it.
    if (!panel) return;
    panel->setName(row.panelName);
    if (auto* rt = panel->getComponent<eng::RectTransform>()) rt->anchoredPosition = {0, 0};
    panel->transform().localScale = {1, 1, 1};
    canvasInfo = panel->ref();
    // The demo's own camera seen through a view at the top of its panel, under the pages.
    if (eng::Object* cam = demo->findChild(kDemoCamera)) {
        eng::Object& view = world().createObject("DemoView", panel);
        auto& rt = view.addComponent<eng::RectTransform>();
        rt.sizeDelta = kDemoViewSize;
        rt.anchoredPosition = kDemoViewAt;
        view.addComponent<eng::CameraView>().camera = cam->ref();
        // First among the panel's children, so the panel's other parts are drawn over the view.
        view.setAsFirstSibling();
    }
    if (row.zero) {
        if (eng::Object* count = world().instantiate(rulebook::kCountTemplate, canvas)) {
            count->setName(rulebook::kCountName);
            if (auto* rt = count->getComponent<eng::RectTransform>()) rt->anchoredPosition = kCountAt;
            count->transform().localScale = {kCountScale, kCountScale, 1};
            Counting = count->ref();
        }
    }
    demo->setActive(true);
    panel->setActive(true);
    // Uncovers the canvas, which lies under the pages.
    mui::show(chapter[static_cast<std::size_t>(index)].get(), false);
}

// Marks the card of the guessed sum and gives the pointer its new target; update() does the
// turning. Guesses count from 1 and cards from 0, so a guess of 3 marks thumbs[2], and a guess of
// 0 is not allowed.
void TutorialMain::choose(int guess) {
    KarmyNum = guess;
    targetRotation = eng::Quat::euler(0, 0, rulebook::guessAngle(guess));
    // Every mark is cleared first, which leaves one chosen card at most.
    for (auto& t : thumbs)
        if (auto* c = t ? t->getComponent<CardMove>() : nullptr) c->Choose = false;
    eng::Object* card = thumbs[static_cast<std::size_t>(guess - 1)].get();
    if (auto* c = card ? card->getComponent<CardMove>() : nullptr) {
        c->Choose = true;
        if (effectsOn()) {
            c->SwishSound();
            mui::play(StarCard.get());
        }
    }
}

void TutorialMain::update() {
    if (eng::Object* p = starLine.get())
        p->transform().localRotation = rulebook::easePointer(p->transform().localRotation, targetRotation);
    const int sum = rightThumbRed + leftThumbRed + rightThumbBlue + leftThumbBlue;
    // The cards are touched only when the total changes. Thumbs of 1, 0, 2 and 0 make 3; another
    // turn that also makes 3 leaves the marks and the sound alone.
    if (sum == sumThumb) return;
    for (auto& t : thumbs)
        if (auto* c = t ? t->getComponent<CardMove>() : nullptr) c->Statue = "Idle";
    sumThumb = sum;
    // Not every sum needs to have a card: without one, all cards stay Idle.
    if (auto k = rulebook::markedCard(sum)) {
        if (auto* c = thumbs[static_cast<std::size_t>(*k)]
                          ? thumbs[static_cast<std::size_t>(*k)]->getComponent<CardMove>()
                          : nullptr) {
            c->Statue = "Sum";
            if (effectsOn()) c->SwishSound();
        }
    }
}

void registerRuleBook(eng::World& w) {
    // A second call ends here, so the count and the demos are not registered again either.
    if (w.templates().has(kRuleBookTemplate)) return;
    w.templates().add(kRuleBookTemplate, [](eng::World& world, eng::Object& root) {
        // The window is built hidden, and whoever creates it has to activate it.
        root.setActive(false);
        buildWindow(world, root);
    });
    registerCount(w);
    registerZeroDemos(w);
    registerMoveDemo(w);
    registerAttackDemos(w);
}

} // namespace tt
