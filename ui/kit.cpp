#include "ui/kit.h"

#include <algorithm>
#include <memory>

#include "engine/animator.h"
#include "records/captions.h"

namespace ui {

namespace {

std::shared_ptr<const eng::AnimatorController> closingController() {
    auto c = std::make_shared<eng::AnimatorController>("popup");
    c->addState("Shown", 1, true);
    c->addState("Closing", kCloseSeconds, false);
    c->onBool("close", true, "Closing", "Shown");
    c->addEvent("Closing", kCloseSeconds, "Closed");
    return c;
}

// Runs `action` with the button while it lives.
void onTap(eng::Object& b, ObjectAction action) {
    b.getComponent<eng::Button>()->onClick->addListener([ref = eng::ObjectRef(&b), action] {
        if (eng::Object* o = ref.get()) action(*o);
    });
}

eng::Object& captionedDrawnButton(eng::Object& parent, const std::string& name, const std::string& key,
                                  eng::Vec2 size, eng::Vec2 offset, eng::Color color) {
    eng::Object& b = panel(parent, name, size, offset, color, "Loading/Button");
    b.addComponent<eng::Button>();
    eng::Object& l = caption(b, "Label", key, size, {0, 0}, 44, kButtonInk);
    l.getComponent<eng::RectTransform>()->stretch();
    return b;
}

} // namespace

std::optional<eng::Color> gradeTint(std::string_view grade) {
    for (const GradeTint& g : kGradeTints)
        if (g.word == grade) return g.color;
    return std::nullopt;
}

eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
    eng::World& w = parent.world();
    eng::Object& o = w.createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return o;
}

eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image) {
    eng::Object& o = place(parent, name, size, offset);
    auto& img = o.addComponent<eng::Image>(image);
    img.color = color;
    return o;
}

eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    eng::Text& t = Vaultmere::captionLabel(o, key);
    t.fontSize = fontSize;
    t.color = color;
    return o;
}

eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color) {
    eng::Object& o = place(parent, name, size, offset);
    auto& t = o.addComponent<eng::Text>(value);
    t.fontSize = fontSize;
    t.color = color;
    t.richText = false;
    return o;
}

eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color) {
    eng::Object& o = text(parent, name, "", size, offset, fontSize, color);
    o.getComponent<eng::Text>()->richText = true;
    return o;
}

eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset, const std::string& image) {
    eng::Object& f = panel(parent, name, size, offset, eng::Color::white(), image);
    f.addComponent<eng::InputField>();
    Vaultmere::captionKey(f, placeholderKey);
    return f;
}

eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, Action action, eng::Color color) {
    eng::Object& b = panel(parent, name, size, offset, color);
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    eng::Object& l = caption(b, "Label", key, size, {0, 0}, 40, kInk);
    l.getComponent<eng::RectTransform>()->stretch();
    return b;
}

eng::Object& drawnButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                         eng::Vec2 offset, eng::Color color, eng::Object& target, std::string_view op) {
    eng::Object& b = captionedDrawnButton(parent, name, key, size, offset, color);
    b.getComponent<eng::Button>()->onClick->add(eng::ObjectRef(&target), std::string(op));
    return b;
}

eng::Object& drawnButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                         eng::Vec2 offset, eng::Color color, ObjectAction action) {
    eng::Object& b = captionedDrawnButton(parent, name, key, size, offset, color);
    onTap(b, std::move(action));
    return b;
}

eng::Object& cardButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                        eng::Vec2 offset, eng::Color color, ObjectAction action) {
    eng::Object& b = panel(parent, name, size, offset, color, "UI/button");
    b.addComponent<eng::Button>();
    onTap(b, std::move(action));
    caption(b, "Text", key, size - eng::Vec2{16, 8}, {0, 0}, static_cast<int>(std::min(size.y * 0.45f, 44.f)),
            kPaper);
    return b;
}

eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, Action action) {
    eng::Object& b = panel(parent, name, size, offset, eng::Color::white(), icon);
    b.getComponent<eng::Image>()->preserveAspect = true;
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    return b;
}

eng::Object& popupRoot(eng::Object& canvas, const std::string& name) {
    eng::Object& root = canvas.world().createObject(name, &canvas);
    auto& rt = root.addComponent<eng::RectTransform>();
    rt.stretch();
    rt.setOffsetMin({-100, -100});
    rt.setOffsetMax({100, 100});
    root.addComponent<eng::Image>().color = kDim;
    root.addComponent<eng::Animator>(closingController());
    root.setAsLastSibling();
    return root;
}

void startClosing(eng::Object& root) {
    if (auto* a = root.getComponent<eng::Animator>()) a->setBool("close", true);
}

} // namespace ui
