/*
 * Thin builders for the toy panel's screens that pass placing and drawing on to the startup kit
 * and the grade tints to the popup kit, adding only rich text for figures and the click wiring and
 * caption size of buttons.
 */
#include "cards/panel_kit.h"

#include <algorithm>

#include "lobby/popup_kit.h"
#include "startup/screen_kit.h"

namespace tt::cardkit {

namespace kit = startup::kit;

std::optional<eng::Color> gradeTint(const std::string& grade) {
    return popup::gradeTint(grade);
}

eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset) {
    return kit::place(parent, name, size, offset);
}

eng::Object& box(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                 eng::Color color, const std::string& sprite) {
    return kit::panel(parent, name, size, offset, color, sprite);
}

eng::Object& words(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                   eng::Vec2 offset, int fontSize, eng::Color color) {
    return kit::label(parent, name, key, size, offset, fontSize, color);
}

eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color) {
    // Unlike words(), this takes no caption key; the text starts empty and the caller writes it.
    eng::Object& o = kit::text(parent, name, "", size, offset, fontSize, color);
    o.getComponent<eng::Text>()->richText = true; // the panel's figures mark a shortfall in colour
    return o;
}

eng::Object& tapButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                       eng::Vec2 offset, eng::Color color, std::function<void(eng::Object&)> action) {
    eng::Object& b = box(parent, name, size, offset, color, "UI/button");
    auto& btn = b.addComponent<eng::Button>();
    // The listener holds an ObjectRef instead of the reference b, so a click after the button is
    // gone runs nothing.
    btn.onClick->addListener([ref = eng::ObjectRef(&b), action] {
        if (eng::Object* o = ref.get()) action(*o);
    });
    // The caption is 45% of the button's height, at most 44: a height of 60 gives 27, and 120
    // would give 54 and is cut to 44.
    words(b, "Text", key, size - eng::Vec2{16, 8}, {0, 0}, static_cast<int>(std::min(size.y * 0.45f, 44.f)),
          kPaper);
    return b;
}

} // namespace tt::cardkit
