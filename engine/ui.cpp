/*
 * Places rectangles on screen, runs the calls bound to widget events and turns pointer input into
 * handler calls. A canvas registers itself with UiSystem when created, and UiSystem's constructor
 * queues dispatch() among the frame-start systems. Dispatch raycasts the pointer to an object,
 * climbs its parents to a handler, and keeps the pressed object, the handler and the drag in
 * members from press to release. The value widgets store their new state before they invoke an
 * Event, because the calls it runs may read or change the widget again.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/utf8.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------- geometry

void Canvas::created() {
    world().service<UiSystem>().add(this);
}

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

// Recurses with screenRectOf up the tree until it meets a Canvas or a root. An object carrying a
// Canvas gets the whole device screen even when it has a parent, so a nested canvas is laid out
// against the screen.
static Rect parentRectOf(const Object& o) {
    const Object* p = o.parent();
    if (!p || o.getComponent<Canvas>()) {
        const auto& d = o.world().device();
        return {0, 0, static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
    }
    return screenRectOf(*p);
}

Rect screenRectOf(const Object& o) {
    if (const auto* rt = o.getComponent<RectTransform>()) return rt->screenRect();
    if (o.getComponent<Canvas>() || !o.parent()) return parentRectOf(o);
    return screenRectOf(*o.parent());
}

// Scaling happens about the pivot, which stays put. In an 800 wide parent, centred anchors, pivot
// 0.5, sizeDelta 100 and anchoredPosition 10 put the pivot at 410 and the left edge at 360; with
// localScale 2 the width is 200 and the left edge 310. Only this object's own scale is applied
// here: a parent's scale shows in its rectangle, not in the child's sizeDelta or anchoredPosition.
Rect RectTransform::screenRect() const {
    Rect pr = parentRectOf(object());
    float ax0 = pr.x + anchorMin.x * pr.w, ay0 = pr.y + anchorMin.y * pr.h;
    float ax1 = pr.x + anchorMax.x * pr.w, ay1 = pr.y + anchorMax.y * pr.h;
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    Vec3 s = transform().localScale;
    w *= s.x;
    h *= s.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

Vec2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vec2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}
// Reads the opposite offset first so that corner stays fixed while size and position both change.
// With pivot 0.5, sizeDelta 100 and position 0, the upper offset is 50; setting the lower to -20
// gives size 70 and position 15, and 15 + 35 is still 50.
void RectTransform::setOffsetMin(Vec2 o) {
    Vec2 mx = offsetMax();
    sizeDelta = {mx.x - o.x, mx.y - o.y};
    anchoredPosition = {o.x + sizeDelta.x * pivot.x, o.y + sizeDelta.y * pivot.y};
}
void RectTransform::setOffsetMax(Vec2 o) {
    Vec2 mn = offsetMin();
    sizeDelta = {o.x - mn.x, o.y - mn.y};
    anchoredPosition = {mn.x + sizeDelta.x * pivot.x, mn.y + sizeDelta.y * pivot.y};
}

// ---------------------------------------------------------------- events

void Event::add(ObjectRef target, std::string op, Arg arg) {
    entries_.push_back(
        {nextId_++, BoundCall{std::move(target), std::move(op), std::move(arg), false}, nullptr, false});
}
void Event::addDynamic(ObjectRef target, std::string op) {
    entries_.push_back({nextId_++, BoundCall{std::move(target), std::move(op), {}, true}, nullptr, false});
}
int Event::addListener(std::function<void()> f) {
    int id = nextId_++;
    entries_.push_back({id, {}, [f = std::move(f)](const Arg&) { f(); }, true});
    return id;
}
int Event::addValueListener(std::function<void(const Arg&)> f) {
    int id = nextId_++;
    entries_.push_back({id, {}, std::move(f), true});
    return id;
}
// Only listeners can be removed by id; the calls bound through add and addDynamic draw ids from
// the same counter but stay until clear().
void Event::removeListener(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id && e.isListener; });
}
void Event::removeAllListeners() {
    std::erase_if(entries_, [](const Entry& e) { return e.isListener; });
}
void Event::clear() {
    entries_.clear();
}

std::vector<BoundCall> Event::boundCalls() const {
    std::vector<BoundCall> out;
    for (auto& e : entries_)
        if (!e.isListener) out.push_back(e.call);
    return out;
}

// Listeners are skipped because what a closure has captured cannot be redirected to the copied
// objects.
void Event::remap(const CloneMap& map) {
    for (auto& e : entries_) {
        if (e.isListener) continue;
        e.call.target = map.map(e.call.target);
        e.call.arg = map.map(e.call.arg);
    }
}

void ScrollView::remapRefs(const CloneMap& m) {
    content = m.map(content);
}

void Event::invoke(const Arg& value) const {
    // A copy: a call may change this event (a button rebinding itself) without cutting the run short.
    std::vector<Entry> run = entries_;
    // Since the run works on the copy, a listener removed during it still runs this time and one
    // added waits for the next invoke. A bound call whose target no longer resolves is skipped.
    for (auto& e : run) {
        if (e.isListener) {
            if (e.fn) e.fn(value);
        } else if (Object* o = e.call.target.get()) {
            o->send(e.call.op, e.call.passDynamic ? value : e.call.arg);
        }
    }
}

// ---------------------------------------------------------------- widgets

void Image::setFill(float f) {
    fill_ = clamp01(f);
}

// Drops only the listed tags, opening or closing, where the name is followed by '=' or the end of
// the tag. "<color=#f00>Hi</color>" gives "Hi", while "<bold>" stays because 'b' is followed by
// 'o'. Any other '<' is copied as one character and scanning resumes right after it, so "a < <b>x"
// gives "a < x".
std::string Text::plainText() const {
    if (!richText) return text;
    std::string out;
    static constexpr const char* tags[] = {"color", "b", "i", "size", "material"};
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string_view inner(text.data() + i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                bool known = false;
                for (auto* t : tags) {
                    std::string_view tv(t);
                    if (inner.substr(0, tv.size()) == tv &&
                        (inner.size() == tv.size() || inner[tv.size()] == '='))
                        known = true;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// True means the click was accepted, even if onClick is null or holds no calls. The button itself
// is passed as the event's value.
bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    ++world().audio().buttonClicks; // every button clicks, whatever it does
    auto ev = onClick;              // the event may be replaced while it runs
    if (ev) ev->invoke(ComponentRef(this));
    return true;
}

// The early return on an equal value also stops a listener that sets the same state again from
// recursing.
void Toggle::setIsOn(bool v) {
    if (on_ == v) return;
    on_ = v;
    onValueChanged.invoke(v);
}

// The bounds may be given in reverse: with minValue 10 and maxValue 0, an input of 12 becomes 10.
float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Compares after clamping, so pushing a slider that is already at its end further out sends no
// event: with maxValue 1 and value 1, setting 5 changes nothing.
void Slider::setValue(float v) {
    v = clampValue(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(v);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
}

// Keeps the sign of the span, so reversed bounds work too: from 10 to 0, value 2 gives -8 / -10 =
// 0.8. An empty range gives 0 instead of a division by zero.
float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

// The byte count is a cheap first test, as text has at least one byte per character. Three
// two-byte letters with a limit of 3 pass it with 6 bytes, but prefixBytes then returns 6 and
// nothing is cut. Cutting before the comparison means that typing past a full field sends no
// event.
void InputField::setText(std::string t) {
    if (characterLimit > 0 && static_cast<int>(t.size()) > characterLimit)
        t.resize(utf8::prefixBytes(t, static_cast<std::size_t>(characterLimit))); // on a character boundary
    if (t == text_) return;
    text_ = std::move(t);
    onValueChanged.invoke(text_);
}

void InputField::focus() {
    if (!interactable) return;
    focused_ = true;
    auto& kb = world().input().keyboard;
    kb.status = ScreenKeyboard::Status::Visible;
    kb.text = text_;
}

// The guard matters because disabled() calls this for unfocused fields too, which must not touch
// the keyboard status shared by the fields. Neither onSubmit nor onEndEdit runs here.
void InputField::blur() {
    if (!focused_) return;
    focused_ = false;
    world().input().keyboard.status = ScreenKeyboard::Status::LostFocus;
}

// Focus and keyboard status are settled before the events, so a second call made from a handler
// returns at once. The text is copied so that onEndEdit gets the submitted text even if an
// onSubmit handler changes the field.
void InputField::finishEdit(bool submitted) {
    if (!focused_) return;
    focused_ = false;
    auto& kb = world().input().keyboard;
    kb.status = submitted ? ScreenKeyboard::Status::Done : ScreenKeyboard::Status::Canceled;
    std::string t = text_;
    if (submitted) onSubmit.invoke(t);
    onEndEdit.invoke(t);
}

void InputField::type(const std::string& t, bool pressDone) {
    focus();
    world().input().keyboard.text = t;
    setText(t);
    if (pressDone) finishEdit(true);
}

Vec2 ScrollView::contentPosition() const {
    if (Object* c = content.get())
        if (auto* rt = c->getComponent<RectTransform>()) return rt->anchoredPosition;
    return {};
}

void ScrollView::setContentPosition(Vec2 p) {
    if (Object* c = content.get())
        if (auto* rt = c->getComponent<RectTransform>()) rt->anchoredPosition = p;
}

// ---------------------------------------------------------------- dispatch

UiSystem::UiSystem(World& w) : world_(w) {
    w.input(); // input first: the frame's events must be applied before they are dispatched
    // The callback captures this, so the system must stay at one address for as long as the world
    // runs its frame-start systems.
    w.frameStartSystems().push_back([this] { dispatch(); });
}

namespace {
// Topmost hit inside o's subtree: children last to first, then o itself.
Object* topmostIn(Object& o, Vec2 p) {
    if (!o.activeInHierarchy()) return nullptr;
    // Children are tried even when the point lies outside this object's own rectangle, so one that
    // sticks out of its parent can still be hit.
    for (int i = o.childCount() - 1; i >= 0; --i)
        if (Object* h = topmostIn(*o.child(i), p)) return h;
    for (int i = 0; i < o.componentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(o.component(i));
        if (g && g->raycastTarget && g->isActiveAndEnabled() && screenRectOf(o).contains(p)) return &o;
    }
    return nullptr;
}

// Does not ask acceptsPointer(): a handler that refuses the touch is still returned, and the
// callers let it block its ancestors. Disabled handlers are passed over. The canvas object itself
// is checked before the climb stops.
PointerHandler* handlerFor(Object* target) {
    for (Object* o = target; o; o = o->parent()) {
        for (int i = 0; i < o->componentCount(); ++i)
            if (auto* h = dynamic_cast<PointerHandler*>(o->component(i)); h && h->isActiveAndEnabled())
                return h;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

// Unlike handlerFor, this climbs past handlers that fail the test, so a drag begun on a Button can
// reach a PointerEvents with dragEnabled on an ancestor. A null target gives nullptr.
template <class Pred> PointerHandler* handlerWhere(Object* target, Pred pred) {
    for (Object* o = target; o; o = o->parent()) {
        for (int i = 0; i < o->componentCount(); ++i)
            if (auto* h = dynamic_cast<PointerHandler*>(o->component(i));
                h && h->isActiveAndEnabled() && pred(*h))
                return h;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}
} // namespace

Object* UiSystem::raycast(Vec2 p) const {
    std::vector<Canvas*> list;
    for (auto& r : canvases_)
        if (auto* c = static_cast<Canvas*>(r.get());
            c && c->isActiveAndEnabled() && c->mode == Canvas::Mode::Screen)
            list.push_back(c);
    // Higher sortingOrder on top; among equals the later one (in the list) on top.
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    // The sort leaves equal canvases in registration order, so each run of equals is reversed
    // here. Registered as A(0), B(5), C(0), they sort to B, A, C and are tried as B, C, A.
    std::vector<Canvas*> ordered;
    for (size_t i = 0; i < list.size();) {
        size_t j = i;
        while (j < list.size() && list[j]->sortingOrder == list[i]->sortingOrder)
            ++j;
        for (size_t k = j; k > i; --k)
            ordered.push_back(list[k - 1]);
        i = j;
    }
    // It follows that a nested canvas's own sortingOrder has no effect on hits; its place among
    // its siblings decides.
    for (Canvas* c : ordered) {
        // A canvas nested in another is visited as part of its parent.
        if (c->object().parent() && c->object().parent()->getComponentInParent<Canvas>()) continue;
        if (Object* hit = topmostIn(c->object(), p)) return hit;
    }
    return nullptr;
}

PointerHandler* UiSystem::handlerAt(Vec2 p) const {
    Object* t = raycast(p);
    if (!t) return nullptr;
    PointerHandler* h = handlerFor(t);
    return h && h->acceptsPointer() ? h : nullptr;
}

// The press, move and release blocks are separate checks run in this order, so a press and release
// that arrive in one frame still make a click.
void UiSystem::dispatch() {
    Input& in = world_.input();
    Vec2 p = in.pointerPosition();
    if (in.pointerDown()) {
        std::erase_if(canvases_, [](const ComponentRef& r) { return !r; });
        Object* t = raycast(p);
        PointerHandler* h = t ? handlerFor(t) : nullptr;
        pressed_ = nullptr;
        dragging_ = nullptr;
        dragStarted_ = false;
        pressPos_ = p;
        pressedTarget_ = t;
        // A press anywhere but on the focused field takes the focus from it, as a tap beside a phone's
        // keyboard closes it.
        for (InputField* f : world_.findComponents<InputField>())
            if (f->focused() && f != h) f->blur();
        // A handler that refuses leaves pressed_ null and gets neither pointerUp nor pointerClick.
        // pressedTarget_ is set either way, so a drag can still start from there.
        if (h && h->acceptsPointer()) {
            pressed_ = h;
            h->pointerDown({p, t, t});
        }
    }
    if (in.pointerHeld() && pressedTarget_ && !dragStarted_) {
        Vec2 d = p - pressPos_;
        if (std::sqrt(d.x * d.x + d.y * d.y) >= dragThreshold) {
            // Set even when no drag handler is found, because it also cancels the click on
            // release. With the threshold at 10, a move of (6, 8) is exactly 10 and counts. This
            // frame sends only beginDrag; drag() follows from the next held frame.
            dragStarted_ = true;
            if (auto* h =
                    handlerWhere(pressedTarget_.get(), [](PointerHandler& x) { return x.handlesDrag(); })) {
                dragging_ = h;
                h->beginDrag({p, pressedTarget_, pressedTarget_});
            }
        }
    } else if (in.pointerHeld() && dragging_) {
        dragging_->drag({p, pressedTarget_, raycast(p)});
    }
    if (in.pointerUp()) {
        Object* t = raycast(p);
        PointerEvent e{p, pressedTarget_, t};
        if (dragging_) {
            if (auto* dropH = handlerWhere(t, [](PointerHandler& x) { return x.handlesDrop(); }))
                dropH->drop(e);
            // Tested again because the drop handler may have destroyed the dragged object.
            if (dragging_) dragging_->endDrag(e);
        }
        if (PointerHandler* h = pressed_.get()) {
            h->pointerUp(e);
            PointerHandler* under = t ? handlerFor(t) : nullptr;
            // pressed_ is read again in case pointerUp destroyed the handler, which would leave h
            // dangling.
            if (pressed_ && under == h && !dragStarted_) h->pointerClick(e);
        }
        pressed_ = nullptr;
        dragging_ = nullptr;
        pressedTarget_ = nullptr;
        dragStarted_ = false;
    }
}

} // namespace eng
