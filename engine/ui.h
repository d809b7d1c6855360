// UI state: canvases, rectangles, images, texts, buttons, input fields, sliders, toggles, scroll views,
// and pointer events delivered to the topmost element under the pointer.
//
// Geometry: a RectTransform is placed inside its parent's rectangle (the canvas covers the screen):
// anchors are fractions of the parent rectangle, the pivot a fraction of its own, anchoredPosition
// the pivot's offset from the anchor point, sizeDelta the size beyond the anchors' span. Screen
// pixels, origin at the bottom left. Objects without a RectTransform take their parent's rectangle.
//
// Pointer events: each frame, after input, a press picks the topmost raycast target under the pointer
// (canvases by sortingOrder, then later in the tree on top; inside a canvas later siblings and
// children draw over earlier ones). The event goes to the nearest handler (the target's object or an
// ancestor): pointerDown; on release pointerUp to the pressed handler and pointerClick when the
// release is over the same handler. Moving a held pointer past the drag threshold starts a drag:
// beginDrag, drag, then on release drop to the handler under the pointer BEFORE endDrag to the
// dragged one. A raycast target with no handler above it (a backdrop image) swallows the touch, so
// nothing beneath it is reached. A non-interactable selectable also swallows it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ops.h"

namespace eng {

class World;
class Object;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

class Canvas : public Component {
  public:
    Canvas() = default;
    Canvas(const Canvas&) = default;
    enum class Mode { Screen, World } mode = Mode::Screen;
    int sortingOrder = 0;
    void created() override;
};

class RectTransform : public Component {
  public:
    RectTransform() = default;
    RectTransform(const RectTransform&) = default;
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // Stretch to the parent: anchors 0..1, offsets 0.
    void stretch();
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 o);
    void setOffsetMax(Vec2 o);
    void setSize(Vec2 s) { sizeDelta = s; }
    // The rectangle on screen.
    Rect screenRect() const;
};

// The rectangle of any object on a canvas (its RectTransform, else its parent's; the screen at the top).
Rect screenRectOf(const Object& o);

// One call an event makes: an operation sent to an object (every component with it runs it), with a
// fixed argument or, when passDynamic, the event's own value (the text submitted, the slider value).
struct BoundCall {
    ObjectRef target;
    std::string op;
    Arg arg;
    bool passDynamic = false;
};

// A list of calls run in the order added. Buttons hold theirs through a shared pointer, so one event
// object can be read, replaced, or shared by two buttons.
class Event {
  public:
    void add(ObjectRef target, std::string op, Arg arg = {});
    void addDynamic(ObjectRef target, std::string op);
    int addListener(std::function<void()> f);
    int addValueListener(std::function<void(const Arg&)> f);
    void removeListener(int id);
    void removeAllListeners(); // code-added listeners only
    void clear();              // everything
    int callCount() const { return static_cast<int>(entries_.size()); }
    std::vector<BoundCall> boundCalls() const;
    void invoke(const Arg& value = {}) const;
    // Bound targets and arguments inside a copied tree point at the copies.
    void remap(const CloneMap& map);

  private:
    struct Entry {
        int id = 0;
        BoundCall call;
        std::function<void(const Arg&)> fn;
        bool isListener = false;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

// Something drawn that can catch the pointer.
class Graphic : public Component {
  public:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    Color color = Color::white();
    bool raycastTarget = true;
};

class Image : public Graphic {
  public:
    Image() = default;
    explicit Image(std::string spritePath) : sprite(std::move(spritePath)) {}
    Image(const Image&) = default;
    std::string sprite;
    void setFill(float f);
    float fillAmount() const { return fill_; }
    bool filled = false; // drawn as a fill (a bar), else whole
    bool preserveAspect = false;

  private:
    float fill_ = 1;
};

struct TextGradient {
    bool on = false;
    Color top = Color::white(), bottom = Color::white();
};

class Text : public Graphic {
  public:
    // Labels do not catch the pointer unless asked (raycastTarget = true).
    Text() { raycastTarget = false; }
    explicit Text(std::string s) : text(std::move(s)) { raycastTarget = false; }
    Text(const Text&) = default;
    std::string text;
    std::string font;
    int fontSize = 14;
    bool richText = true;
    TextGradient gradient;
    bool outline = false;
    Color outlineColor = Color::black();
    enum class Align { Left, Center, Right } align = Align::Center;
    // The text without rich-text tags (<color=#...>, <b>, <i>, <size=..>) when richText is on.
    std::string plainText() const;
};

// Text drawn in the 3D scene (a damage number, a sign).
class WorldText : public Component {
  public:
    WorldText() = default;
    explicit WorldText(std::string s) : text(std::move(s)) {}
    WorldText(const WorldText&) = default;
    std::string text;
    std::string font;
    Color color = Color::white();
    float characterSize = 1;
    int fontSize = 0;
};

struct PointerEvent {
    Vec2 position;
    ObjectRef pressed; // the object first pressed
    ObjectRef target;  // the raycast target under the pointer
};

// A component that takes pointer events. Override what it needs.
class PointerHandler : public Component {
  public:
    PointerHandler() = default;
    PointerHandler(const PointerHandler&) = default;
    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerUp(const PointerEvent&) {}
    virtual void pointerClick(const PointerEvent&) {}
    virtual void beginDrag(const PointerEvent&) {}
    virtual void drag(const PointerEvent&) {}
    virtual void endDrag(const PointerEvent&) {}
    virtual void drop(const PointerEvent&) {}
    virtual bool handlesDrag() const { return false; }
    virtual bool handlesDrop() const { return false; }
    // Whether it takes the touch now; a handler that does not still swallows it.
    virtual bool acceptsPointer() const { return true; }
};

// Pointer events as bound calls, for elements wired in templates ("pointer down with slot index").
class PointerEvents : public PointerHandler {
  public:
    PointerEvents() = default;
    PointerEvents(const PointerEvents&) = default;
    Event onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag, onDrop;
    bool dragEnabled = false;
    void pointerDown(const PointerEvent&) override { onDown.invoke(); }
    void pointerUp(const PointerEvent&) override { onUp.invoke(); }
    void pointerClick(const PointerEvent&) override { onClick.invoke(); }
    void beginDrag(const PointerEvent&) override { onBeginDrag.invoke(); }
    void drag(const PointerEvent&) override { onDrag.invoke(); }
    void endDrag(const PointerEvent&) override { onEndDrag.invoke(); }
    void drop(const PointerEvent& e) override { onDrop.invoke(e.pressed); }
    bool handlesDrag() const override { return dragEnabled; }
    bool handlesDrop() const override { return onDrop.callCount() > 0; }
    void remapRefs(const CloneMap& m) override {
        for (Event* e : {&onDown, &onUp, &onClick, &onBeginDrag, &onDrag, &onEndDrag, &onDrop})
            e->remap(m);
    }
};

class Selectable : public PointerHandler {
  public:
    Selectable() = default;
    Selectable(const Selectable&) = default;
    bool interactable = true;
    bool acceptsPointer() const override { return interactable; }
};

class Button : public Selectable {
  public:
    Button() = default;
    Button(const Button& o) : Selectable(o), onClick(std::make_shared<Event>(*o.onClick)) {}
    std::shared_ptr<Event> onClick = std::make_shared<Event>();
    // Clicks it as a tap would: only when active, enabled and interactable. Returns whether it ran.
    bool press();
    void pointerClick(const PointerEvent&) override { press(); }
    void remapRefs(const CloneMap& m) override {
        if (onClick) onClick->remap(m);
    }
};

class Toggle : public Selectable {
  public:
    Toggle() = default;
    Toggle(const Toggle&) = default;
    Event onValueChanged; // value: bool
    bool isOn() const { return on_; }
    void setIsOn(bool v);
    void setIsOnWithoutNotify(bool v) { on_ = v; }
    void pointerClick(const PointerEvent&) override { setIsOn(!on_); }
    void remapRefs(const CloneMap& m) override { onValueChanged.remap(m); }

  private:
    bool on_ = false;
};

class Slider : public Selectable {
  public:
    Slider() = default;
    Slider(const Slider&) = default;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Event onValueChanged; // value: float
    float value() const { return value_; }
    void setValue(float v); // clamped (and rounded when wholeNumbers); notifies on change
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void remapRefs(const CloneMap& m) override { onValueChanged.remap(m); }

  private:
    float clampValue(float v) const;
    float value_ = 0;
};

class InputField : public Selectable {
  public:
    InputField() = default;
    InputField(const InputField&) = default;
    enum class Content { Standard, Password, Email, Integer } contentType = Content::Standard;
    int characterLimit = 0; // 0: none
    std::string placeholder;
    Event onValueChanged, onSubmit, onEndEdit; // value: text
    const std::string& text() const { return text_; }
    void setText(std::string t); // cut to the limit; notifies on change
    bool focused() const { return focused_; }
    void focus();
    // The focus goes elsewhere (a press on something else, the field hidden): editing ends without
    // submitting, and the keyboard reports it lost the focus.
    void blur();
    void disabled() override { blur(); }
    // The on-screen keyboard closes: Done submits, then the edit ends (with the keyboard status).
    void finishEdit(bool submitted);
    // Tests: type into it (focus, set the text through the keyboard, optionally press done).
    void type(const std::string& t, bool pressDone = true);
    void pointerClick(const PointerEvent&) override { focus(); }
    void remapRefs(const CloneMap& m) override {
        onValueChanged.remap(m);
        onSubmit.remap(m);
        onEndEdit.remap(m);
    }

  private:
    std::string text_;
    bool focused_ = false;
};

class ScrollView : public Selectable {
  public:
    ScrollView() = default;
    ScrollView(const ScrollView&) = default;
    ObjectRef content; // its RectTransform's anchoredPosition is the scroll position
    bool horizontal = false, vertical = true;
    Vec2 contentPosition() const;
    void setContentPosition(Vec2 p);
    void remapRefs(const CloneMap& m) override;
};

// Shows another camera's view at this element's place in the UI order: what the camera sees (its
// `scene`, see engine/render.h) is drawn clipped into the element's rectangle, filling it, over what
// the canvas drew before the element and under what it draws after. It catches no touch.
class CameraView : public Component {
  public:
    CameraView() = default;
    CameraView(const CameraView&) = default;
    ObjectRef camera; // the object carrying the Camera
    void remapRefs(const CloneMap& m) override { camera = m.map(camera); }
};

// The World's pointer dispatcher (made by the first canvas).
class UiSystem {
  public:
    explicit UiSystem(World& w);
    // The topmost raycast target under a point, or nullptr.
    Object* raycast(Vec2 screen) const;
    // The handler that would take a press at this point, or nullptr (also when a backdrop blocks).
    PointerHandler* handlerAt(Vec2 screen) const;
    bool pointerOverUi(Vec2 screen) const { return raycast(screen) != nullptr; }
    float dragThreshold = 10;
    void dispatch();

    // Internal: canvases register themselves.
    void add(Canvas* c) { canvases_.push_back(ComponentRef(c)); }

  private:
    World& world_;
    std::vector<ComponentRef> canvases_;
    Ref<PointerHandler> pressed_;
    ObjectRef pressedTarget_;
    Ref<PointerHandler> dragging_;
    Vec2 pressPos_;
    bool dragStarted_ = false;
};

} // namespace eng
