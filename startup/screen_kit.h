// Small builders for the start-up's screens: a panel (image), a caption label, a plain text, a button
// with a caption and an input field, each placed by size and offset from its parent's centre.
#pragma once

#include <functional>
#include <string>

#include "engine/world.h"

namespace startup::kit {

// An empty object with a RectTransform of that size and offset.
eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset);
eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image);
// A text showing the caption `key` (CaptionLabel).
eng::Object& label(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                   eng::Vec2 offset, int fontSize, eng::Color color);
// A text set by code (a number).
eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color);
// A button whose click sends `op` to `target`.
eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, eng::Color color, eng::Object& target, const std::string& op);
// A button whose click runs `action` with the button's own object (templates, where the target is found
// from the button at click time).
eng::Object& actionButton(eng::Object& parent, const std::string& name, const std::string& key,
                          eng::Vec2 size, eng::Vec2 offset, eng::Color color,
                          std::function<void(eng::Object&)> action);
// An input field with a caption as its placeholder; its typed text shows on its child "Text". `image`
// empty draws a flat white field.
eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset, const std::string& image = "Loading/Field");

} // namespace startup::kit
