// UI widgets, events and pointer dispatch.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "probe.h"

using namespace eng;
using probe::Journal;
using probe::Recorder;

namespace {
struct Screen {
    // Must stay declared before canvas: members are initialised in this order, and canvas is
    // created in w.
    World w{WorldOptions().withScreen(1000, 1000)};
    Object& canvas = w.createObject("Canvas");
    Screen() { canvas.addComponent<Canvas>(); }
    // A button of 200x100 at an anchored position, its click sending `op` to `target`.
    Button& button(const std::string& name, Vec2 pos, Object& target, const std::string& op, Arg arg = {},
                   Object* parent = nullptr) {
        // Without a parent the button goes under the canvas, where position {0, 0} is the middle
        // of the screen, pixel {500, 500}.
        Object& o = w.createObject(name, parent ? parent : &canvas);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = {200, 100};
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick->add(target, op, std::move(arg));
        return b;
    }
};
} // namespace

TEST(Ui, RectGeometryFollowsAnchorsAndPivot) {
    Screen s;
    Object& panel = s.w.createObject("Panel", &s.canvas);
    auto& prt = panel.addComponent<RectTransform>();
    // The anchors span the parent, so the offsets below are insets: 100 on each side of 1000
    // leaves 800.
    prt.stretch();
    prt.setOffsetMin({100, 100});
    prt.setOffsetMax({-100, -100});
    Rect r = prt.screenRect();
    EXPECT_FLOAT_EQ(r.x, 100);
    EXPECT_FLOAT_EQ(r.w, 800);
    Object& badge = s.w.createObject("Badge", &panel);
    auto& brt = badge.addComponent<RectTransform>();
    // Anchors and pivot at {1, 1} pin the badge's upper right corner to the panel's, at {900,
    // 900}. Its lower left corner is then 900 - 50 = 850 and 900 - 20 = 880, with y growing
    // upwards.
    brt.anchorMin = brt.anchorMax = {1, 1};
    brt.pivot = {1, 1};
    brt.sizeDelta = {50, 20};
    Rect b = brt.screenRect();
    EXPECT_FLOAT_EQ(b.x, 850);
    EXPECT_FLOAT_EQ(b.y, 880);
}

TEST(Ui, PressButtonRunsItsBoundCallsInOrder) {
    Journal j;
    Screen s;
    Object& hub = s.w.createObject("Hub");
    hub.addComponent<Recorder>(&j);
    auto& b = s.button("Ok", {0, 0}, hub, "hit", 2);
    int listened = 0;
    // A listener runs on the same press as the bound call, in addition to it.
    b.onClick->addListener([&] { ++listened; });
    j.clear();
    EXPECT_TRUE(testkit::pressButton(s.w, "Canvas/Ok"));
    EXPECT_EQ(j.lines, std::vector<std::string>{"Hub.hit:2"});
    EXPECT_EQ(listened, 1);
    // The refused press returns false and runs neither the bound call nor the listener, so
    // listened stays at 1.
    b.interactable = false;
    EXPECT_FALSE(testkit::pressButton(s.w, "Canvas/Ok"));
    EXPECT_EQ(listened, 1);
}

TEST(Ui, SharedEventObjectBetweenButtons) {
    Journal j;
    Screen s;
    Object& hub = s.w.createObject("Hub");
    hub.addComponent<Recorder>(&j);
    auto& a = s.button("A", {-300, 0}, hub, "hit", 1);
    auto& b = s.button("B", {300, 0}, hub, "hit", 2);
    // This drops B's own call with argument 2. From here on a change through either button is seen
    // by both, so the "ping" added through A also runs when B is pressed.
    b.onClick = a.onClick; // same object, not a copy
    a.onClick->add(hub, "ping");
    j.clear();
    b.press();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Hub.hit:1", "Hub.ping"}));
}

TEST(Ui, TapReachesTheTopmostElementAndABackdropBlocks) {
    Journal j;
    Screen s;
    Object& hub = s.w.createObject("Hub");
    hub.addComponent<Recorder>(&j);
    s.button("Under", {0, 0}, hub, "hit", 1);
    // Lets the recorder's started entry be written before the journal is cleared; otherwise it
    // could appear among the entries of the tap.
    s.w.step();
    j.clear();
    testkit::tapUi(s.w, "Canvas/Under");
    EXPECT_EQ(j.lines, std::vector<std::string>{"Hub.hit:1"});

    // A full-screen backdrop drawn later, with a bubble button on top of it.
    Object& back = s.w.createObject("Backdrop", &s.canvas);
    // The stretched image has no click handler, yet it covers the button below and stops the tap.
    back.addComponent<RectTransform>().stretch();
    auto& backImg = back.addComponent<Image>();
    s.button("Bubble", {0, 300}, hub, "hit", 2, &back);
    j.clear();
    testkit::tapUi(s.w, "Canvas/Under");
    EXPECT_TRUE(j.lines.empty());
    // The bubble is a child of the backdrop and is drawn over it, so it still gets its tap.
    testkit::tapUi(s.w, "Canvas/Backdrop/Bubble");
    EXPECT_EQ(j.lines, std::vector<std::string>{"Hub.hit:2"});
    // With the image disabled the backdrop's rectangle no longer catches the pointer, and taps
    // reach the button below again.
    backImg.setEnabled(false);
    j.clear();
    testkit::tapUi(s.w, "Canvas/Under");
    EXPECT_EQ(j.lines, std::vector<std::string>{"Hub.hit:1"});
}

TEST(Ui, ReleaseOutsideIsNoClick) {
    Journal j;
    Screen s;
    Object& hub = s.w.createObject("Hub");
    hub.addComponent<Recorder>(&j);
    s.button("Ok", {0, 0}, hub, "ping");
    s.w.step();
    j.clear();
    // The press lands on the button, but the release at {900, 900} is far outside its 200x100
    // area; a click needs both on the same element.
    s.w.input().pressPointer({500, 500});
    s.w.step();
    s.w.input().movePointer({900, 900});
    s.w.input().releasePointer();
    s.w.step();
    EXPECT_TRUE(j.lines.empty());
}

TEST(Ui, DropArrivesBeforeDragEnd) {
    Screen s;
    std::vector<std::string> order;
    // Gives each element an image to be hit by the pointer. The offsets -300 and 300 put the
    // centres at x = 200 and x = 800, which the pointer positions below rely on.
    auto make = [&](const std::string& name, Vec2 pos) -> PointerEvents& {
        Object& o = s.w.createObject(name, &s.canvas);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchoredPosition = pos;
        o.addComponent<Image>();
        return o.addComponent<PointerEvents>();
    };
    auto& item = make("Item", {-300, 0});
    auto& cell = make("Cell", {300, 0});
    // Only the item can be dragged; the cell just receives the drop.
    item.dragEnabled = true;
    item.onEndDrag.addListener([&] { order.push_back("endDrag"); });
    cell.onDrop.addListener([&] { order.push_back("drop"); });
    s.w.input().pressPointer({200, 500});
    // Each pointer change gets its own step, so press, drag, arrival over the cell and release are
    // seen as separate frames.
    s.w.step();
    s.w.input().movePointer({500, 500});
    s.w.step();
    s.w.input().movePointer({800, 500});
    s.w.step();
    s.w.input().releasePointer();
    s.w.step();
    // The order lets a drop handler act on the item before its own end-of-drag handler runs.
    EXPECT_EQ(order, (std::vector<std::string>{"drop", "endDrag"}));
}

TEST(Ui, WidgetsClampAndNotify) {
    Screen s;
    Object& o = s.w.createObject("Form", &s.canvas);
    auto& slider = o.addComponent<Slider>();
    slider.maxValue = 100;
    std::vector<float> seen;
    slider.onValueChanged.addValueListener([&](const Arg& a) { seen.push_back(std::get<float>(a)); });
    // The listener gets the clamped 100, not 150. The second call changes nothing, so it notifies
    // nobody.
    slider.setValue(150);
    slider.setValue(150);
    EXPECT_EQ(seen, std::vector<float>{100});

    auto& field = o.addComponent<InputField>();
    field.characterLimit = 3;
    std::string submitted, ended;
    field.onSubmit.addValueListener([&](const Arg& a) { submitted = std::get<std::string>(a); });
    field.onEndEdit.addValueListener([&](const Arg& a) { ended = std::get<std::string>(a); });
    // Typing also submits and ends the edit, so both events carry the shortened text. Each of
    // these characters takes three bytes in UTF-8, so a limit on bytes would keep only the first.
    field.type("한글이다");
    EXPECT_EQ(field.text(), "한글이"); // three characters, not three bytes
    EXPECT_EQ(submitted, "한글이");
    EXPECT_EQ(ended, "한글이");
    EXPECT_EQ(s.w.input().keyboard.status, ScreenKeyboard::Status::Done);

    // The text and the image below belong to no object; these members work without a world.
    Text t("<color=#ff0000>Lv.</color><b>3</b>");
    EXPECT_EQ(t.plainText(), "Lv.3");
    Image img;
    // Fill is a fraction, so 1.4 is cut to 1.
    img.setFill(1.4f);
    EXPECT_EQ(img.fillAmount(), 1.f);
}

TEST(Ui, TextAndFillByPath) {
    Screen s;
    // The bar is created inactive, which shows that the path helpers also find inactive objects.
    Object& bar = s.w.createObject("Health", &s.canvas, false);
    bar.addComponent<Image>().setFill(0.25f);
    s.w.createObject("Text", &bar).addComponent<Text>("12");
    EXPECT_FLOAT_EQ(testkit::fillAt(s.w, "Canvas/Health"), 0.25f);
    EXPECT_EQ(testkit::textAt(s.w, "Canvas/Health/Text"), "12");
    // A missing path gives a readable message instead of an empty text, so a failed comparison
    // names the path.
    EXPECT_EQ(testkit::textAt(s.w, "Canvas/Nope"), "(no text at Canvas/Nope)");
}

TEST(Ui, HigherCanvasWinsAndADisabledButtonSwallows) {
    Journal j;
    Screen s;
    Object& hub = s.w.createObject("Hub");
    hub.addComponent<Recorder>(&j);
    Object& popup = s.w.createObject("Popup");
    // Both buttons cover the same pixel on separate canvases, and the higher sorting order decides
    // which one gets the tap.
    popup.addComponent<Canvas>().sortingOrder = 5;
    s.button("Low", {0, 0}, hub, "hit", 1);
    auto& high = s.button("High", {0, 0}, hub, "hit", 2, &popup);
    s.w.step();
    j.clear();
    testkit::tapScreen(s.w, {500, 500});
    EXPECT_EQ(j.lines, std::vector<std::string>{"Hub.hit:2"});
    high.interactable = false; // still on top: the tap goes nowhere
    j.clear();
    testkit::tapScreen(s.w, {500, 500});
    EXPECT_TRUE(j.lines.empty());
}
