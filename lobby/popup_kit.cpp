/*
 * Builds the lobby popups' controls by passing sizes, offsets and colours on to the start-up kit
 * and adding click actions where needed. A popup starts with popupRoot(), which carries the
 * backdrop and an animator, and its controls are then added beneath it. startClosing() only flips
 * the animator's "close" flag. Removing the object is left to whatever handles the "Closed" event,
 * since nothing here destroys a root.
 */
#include "lobby/popup_kit.h"

#include <memory>

#include "engine/animator.h"
#include "startup/screen_kit.h"

namespace tt::popup {

namespace kit = startup::kit;

namespace {

std::shared_ptr<const eng::AnimatorController> closingController() {
    auto c = std::make_shared<eng::AnimatorController>("popup");
    // "Shown" is the resting state. Setting "close" leads to "Closing", which lasts kCloseSeconds,
    // and the event is placed at that same moment so that it marks the end of the animation.
    c->addState("Shown", 1, true);
    c->addState("Closing", kCloseSeconds, false);
    c->onBool("close", true, "Closing", "Shown");
    c->addEvent("Closing", kCloseSeconds, "Closed");
    return c;
}

} // namespace

std::optional<eng::Color> gradeTint(std::string_view grade) {
    // The match is exact, case included: "king" finds its tint, while "King" gives nullopt.
    for (const GradeTint& g : kGradeTints)
        if (g.word == grade) return g.color;
    return std::nullopt;
}

eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image) {
    return kit::panel(parent, name, size, offset, color, image);
}

eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color) {
    return kit::label(parent, name, key, size, offset, fontSize, color);
}

eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color) {
    return kit::text(parent, name, value, size, offset, fontSize, color);
}

eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, std::function<void()> action, eng::Color color) {
    eng::Object& b = panel(parent, name, size, offset, color);
    // The button holds the action from here on, so whatever it captures must stay valid for as
    // long as the button can be clicked.
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    // Buttons draw the game's button face tinted with `color`, so their captions are light.
    eng::Object& l = caption(b, "Label", key, size, {0, 0}, 40, kInk);
    // The label is stretched over its parent, so the caption area follows the button's own
    // rectangle.
    l.getComponent<eng::RectTransform>()->stretch();
    return b;
}

eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, std::function<void()> action) {
    eng::Object& b = panel(parent, name, size, offset, eng::Color::white(), icon);
    // The icon keeps its proportions inside `size` and is not pulled out of shape to fill it.
    b.getComponent<eng::Image>()->preserveAspect = true;
    b.addComponent<eng::Button>().onClick->addListener(std::move(action));
    return b;
}

eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset) {
    return kit::field(parent, name, placeholderKey, size, offset, {});
}

eng::Object& popupRoot(eng::Object& canvas, const std::string& name) {
    eng::Object& root = canvas.world().createObject(name, &canvas);
    auto& rt = root.addComponent<eng::RectTransform>();
    rt.stretch();
    rt.setOffsetMin({-100, -100});
    rt.setOffsetMax({100, 100});
    root.addComponent<eng::Image>().color = kDim;
    root.addComponent<eng::Animator>(closingController());
    // This puts the root above the siblings that exist now; one added to the canvas later can
    // still be drawn over it.
    root.setAsLastSibling();
    return root;
}

void startClosing(eng::Object& root) {
    // A root without an animator is left untouched, so no "Closed" event follows from this call.
    // Calling it again merely sets the same flag.
    if (auto* a = root.getComponent<eng::Animator>()) a->setBool("close", true);
}

} // namespace tt::popup
