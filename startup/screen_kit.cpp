/*
 * Creates the objects of a screen in steps: place makes the bare object, panel adds an image to
 * it, label and text add a caption or a given string, and the buttons and the input field start
 * from a panel. Each builder puts its object under the given parent, in that parent's World, and
 * returns it by reference so that the caller can nest more objects in it or adjust it. No state is
 * kept between calls.
 */
#include "startup/screen_kit.h"

#include "records/captions.h"

namespace startup::kit {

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

eng::Object& label(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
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
    // With rich text off, markup characters in the value are shown as they stand instead of being
    // read as formatting.
    t.richText = false;
    return o;
}

namespace {
// The common face of both button kinds. It attaches no click handler: button and actionButton each
// add their own to the Button component made here.
eng::Object& captionedButton(eng::Object& parent, const std::string& name, const std::string& key,
                             eng::Vec2 size, eng::Vec2 offset, eng::Color color) {
    eng::Object& b = panel(parent, name, size, offset, color, "Loading/Button");
    b.addComponent<eng::Button>();
    eng::Object& l = label(b, "Label", key, size, {0, 0}, 44, eng::Color::rgb8(50, 36, 20));
    // Stretching ties the caption's rect to the button's, replacing the fixed size it was built
    // with.
    l.getComponent<eng::RectTransform>()->stretch();
    return b;
}
} // namespace

eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, eng::Color color, eng::Object& target, const std::string& op) {
    eng::Object& b = captionedButton(parent, name, key, size, offset, color);
    b.getComponent<eng::Button>()->onClick->add(eng::ObjectRef(&target), op);
    return b;
}

eng::Object& actionButton(eng::Object& parent, const std::string& name, const std::string& key,
                          eng::Vec2 size, eng::Vec2 offset, eng::Color color,
                          std::function<void(eng::Object&)> action) {
    eng::Object& b = captionedButton(parent, name, key, size, offset, color);
    // The listener holds an ObjectRef, not a plain reference, so a click that arrives after the
    // button is destroyed finds null and does nothing. The action is copied into the listener and
    // may outlive the caller's own function object.
    b.getComponent<eng::Button>()->onClick->addListener([ref = eng::ObjectRef(&b), action] {
        if (eng::Object* o = ref.get()) action(*o);
    });
    return b;
}

eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset, const std::string& image) {
    eng::Object& f = panel(parent, name, size, offset, eng::Color::white(), image);
    f.addComponent<eng::InputField>();
    Vaultmere::captionKey(f, placeholderKey);
    return f;
}

} // namespace startup::kit
