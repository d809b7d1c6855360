/*
 * Collects log entries and shows them in a movable window, only in builds without NDEBUG. Between
 * enabled and disabled a receiver appends entries to logs, whether or not the window is open. Each
 * update handles the toggle key and then draws or hides; the first draw builds the window, and
 * later ones reuse it and refresh its rows from the entries left after collapsing. Title bar drags
 * go through moveWindow, which changes windowRect, and place turns that into a canvas position.
 */
#include "records/log_consol.h"

#ifndef NDEBUG

namespace Vaultmere {

namespace {
constexpr float kRowHeight = 20;
constexpr float kButtonRow = 30;

// The strip at the top of the window; dragging it moves the window.
class ConsoleTitleBar : public eng::PointerHandler {
  public:
    eng::Ref<LogConsol> console;
    bool handlesDrag() const override { return true; }
    void beginDrag(const eng::PointerEvent& e) override { last_ = e.position; }
    void drag(const eng::PointerEvent& e) override {
        // Moves by the step since the last event, not since the drag began, so last_ must be
        // brought up to date on each call.
        if (auto* c = console.get()) c->moveWindow(e.position - last_);
        last_ = e.position;
    }

  private:
    eng::Vec2 last_;
};

// Reuses a RectTransform that is already there, so place can call this on each draw without adding
// more.
eng::RectTransform& rectOf(eng::Object& o) {
    if (auto* r = o.getComponent<eng::RectTransform>()) return *r;
    return o.addComponent<eng::RectTransform>();
}
} // namespace

eng::Color LogConsol::colourOf(eng::LogKind kind) {
    switch (kind) {
    case eng::LogKind::Error:
    case eng::LogKind::Exception:
        return eng::Color::red();
    case eng::LogKind::Warning:
        return eng::Color{1, 0.92f, 0.016f, 1};
    case eng::LogKind::Assert:
    case eng::LogKind::Log:
        return eng::Color::white();
    }
    return eng::Color::white();
}

void LogConsol::created() {
    const auto& d = world().device();
    // The margin comes off both sides: on a 1280 by 720 screen with a margin of 20 the window is
    // 1240 by 680, placed at 20, 20.
    windowRect = {float(margin), float(margin), float(d.screenWidth - 2 * margin),
                  float(d.screenHeight - 2 * margin)};
}

void LogConsol::enabled() {
    receiver_ =
        world().log().addReceiver([this](const eng::LogEntry& e) { HandleLog(e.message, e.stack, e.kind); });
}

void LogConsol::disabled() {
    // 0 stands for no receiver. The receiver captures this, so it must be gone before the
    // component is.
    if (receiver_) world().log().removeReceiver(receiver_);
    receiver_ = 0;
    if (auto* c = canvas_.get()) c->setActive(false);
}

void LogConsol::HandleLog(const std::string& message, const std::string& stackTrace, eng::LogKind type) {
    logs.push_back({message, stackTrace, type});
}

std::vector<const LogConsol::Log*> LogConsol::shownLogs() const {
    std::vector<const Log*> out;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // Compares with the entry just before it in logs, by message only: A, A, B, A shows as A,
        // B, A, and the first of a run supplies the stack trace and colour.
        if (collapse && i > 0 && logs[i].message == logs[i - 1].message) continue;
        out.push_back(&logs[i]);
    }
    return out;
}

eng::Object* LogConsol::window() const {
    auto* c = canvas_.get();
    return c && c->activeSelf() ? window_.get() : nullptr;
}

void LogConsol::update() {
    if (world().input().keyDown(toggleKey)) show = !show;
    if (show)
        draw();
    else if (auto* c = canvas_.get())
        c->setActive(false);
}

void LogConsol::moveWindow(eng::Vec2 delta) {
    windowRect.x += delta.x;
    windowRect.y -= delta.y; // screen y grows upward, the window's from the top
    place();
}

void LogConsol::build() {
    eng::Object& canvas = world().createObject("Console", &object());
    canvas.addComponent<eng::Canvas>().sortingOrder = 32767;
    eng::Object& win = world().createObject("Window", &canvas);
    auto& wr = rectOf(win);
    wr.anchorMin = wr.anchorMax = {0, 0};
    wr.pivot = {0, 0};
    win.addComponent<eng::Image>().color = eng::Color{0, 0, 0, 0.8f};

    eng::Object& title = world().createObject("TitleBar", &win);
    auto& tr = rectOf(title);
    tr.anchorMin = {0, 1};
    tr.anchorMax = {1, 1};
    tr.pivot = {0.5f, 1};
    tr.sizeDelta = {0, titleBarRect.h};
    title.addComponent<eng::Text>("Console");
    // The bar has to be a pointer target, or drags would not reach ConsoleTitleBar.
    title.getComponent<eng::Text>()->raycastTarget = true;
    title.addComponent<ConsoleTitleBar>().console = eng::Ref<LogConsol>(this);

    eng::Object& scroll = world().createObject("Scroll", &win);
    auto& sr = rectOf(scroll);
    sr.stretch();
    sr.setOffsetMin({0, kButtonRow});
    sr.setOffsetMax({0, -titleBarRect.h});
    auto& view = scroll.addComponent<eng::ScrollView>();
    eng::Object& content = world().createObject("Content", &scroll);
    auto& cr = rectOf(content);
    cr.anchorMin = {0, 1};
    cr.anchorMax = {1, 1};
    cr.pivot = {0.5f, 1};
    view.content = content.ref();

    eng::Object& clear = world().createObject("Clear", &win);
    auto& br = rectOf(clear);
    br.anchorMin = br.anchorMax = br.pivot = {0, 0};
    br.sizeDelta = {100, kButtonRow - 4};
    clear.addComponent<eng::Image>();
    clear.addComponent<eng::Button>().onClick->add(object().ref(), "Clear");
    world().createObject("Text", &clear).addComponent<eng::Text>(clearLabel.text);

    eng::Object& col = world().createObject("Collapse", &win);
    auto& kr = rectOf(col);
    kr.anchorMin = kr.anchorMax = kr.pivot = {0, 0};
    kr.anchoredPosition = {104, 0};
    kr.sizeDelta = {120, kButtonRow - 4};
    col.addComponent<eng::Image>();
    auto& toggle = col.addComponent<eng::Toggle>();
    toggle.onValueChanged.addValueListener([this](const eng::Arg& v) {
        if (auto* b = std::get_if<bool>(&v)) collapse = *b;
    });
    world().createObject("Text", &col).addComponent<eng::Text>(collapseLabel.text);

    canvas_ = canvas.ref();
    window_ = win.ref();
    content_ = content.ref();
}

void LogConsol::place() {
    eng::Object* win = window_.get();
    if (!win) return;
    auto& r = rectOf(*win);
    // windowRect.y counts down from the top, while the window is anchored by its bottom left
    // corner: with a screen height of 720, y 20 and h 680, the lower edge lies at 20.
    r.anchoredPosition = {windowRect.x, float(world().device().screenHeight) - windowRect.y - windowRect.h};
    r.sizeDelta = {windowRect.w, windowRect.h};
}

void LogConsol::draw() {
    if (!canvas_) build();
    canvas_->setActive(true);
    place();
    // The field collapse decides and the toggle follows it; setting it without notice keeps the
    // listener added in build from running on each draw.
    if (auto* col = window_->findChild("Collapse"))
        if (auto* t = col->getComponent<eng::Toggle>()) t->setIsOnWithoutNotify(collapse);

    eng::Object* content = content_.get();
    auto shown = shownLogs();
    // Each entry takes two rows, the message and then the stack trace: three entries need six, and
    // row 5 is the trace of entry 2, 100 units down. Rows are only ever added, so there may be
    // more than needed.
    const std::size_t need = shown.size() * 2;
    for (std::size_t i = rows_.size(); i < need; ++i) {
        eng::Object& row = world().createObject("Row", content);
        auto& rr = rectOf(row);
        rr.anchorMin = {0, 1};
        rr.anchorMax = {1, 1};
        rr.pivot = {0, 1};
        rr.sizeDelta = {0, kRowHeight};
        auto& t = row.addComponent<eng::Text>();
        t.align = eng::Text::Align::Left;
        t.richText = false; // log text is shown as it is
        rows_.push_back(row.ref());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        eng::Object* row = rows_[i].get();
        if (!row) continue;
        const bool used = i < need;
        // Spare rows are hidden, not destroyed, and serve again when the list grows.
        row->setActive(used);
        if (!used) continue;
        const Log& e = *shown[i / 2];
        auto* t = row->getComponent<eng::Text>();
        t->text = i % 2 == 0 ? e.message : e.stackTrace;
        t->color = colourOf(e.type);
        rectOf(*row).anchoredPosition = {0, -kRowHeight * float(i)};
    }
    rectOf(*content).sizeDelta = {0, kRowHeight * float(need)};
    if (auto* view = content->parent()->getComponent<eng::ScrollView>())
        scrollPosition = view->contentPosition();
}

} // namespace Vaultmere

#endif // NDEBUG
