// The game's one UI kit: panels, captions, texts, buttons, fields and popups, each placed by size and
// offset from its parent's centre on the 1080 x 1920 canvas. Every caption comes from the caption table
// (records/captions.h), so a label follows the language each time it is shown; every picture is a name of
// the art catalogue. A popup is a dimmed backdrop over the whole canvas (it takes every tap that misses
// the popup's own controls) holding a board, and closes through a short animation whose last event is
// "Closed".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/world.h"
#include "ui/palette.h"

namespace ui {

// An empty object with a RectTransform of that size and offset.
eng::Object& place(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset);
// A rectangle showing `image` tinted with `color`; `image` empty draws a flat colour.
eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image = {});
// A text showing the caption `key`.
eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color = kInk);
// A text set by code (a number, a status line); never rich text.
eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color = kInk);
// An empty text set by code that may mark a shortfall in colour (rich text).
eng::Object& figure(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                    int fontSize, eng::Color color);
// An input field with a caption as its placeholder; its typed text shows on its child "Text". `image`
// empty draws a flat white field.
eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset, const std::string& image = "Loading/Field");

// What a button does when tapped; the second form is given the button itself (templates, where what it
// acts on is found from the button at tap time).
using Action = std::function<void()>;
using ObjectAction = std::function<void(eng::Object&)>;

// A flat button with a caption.
eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, Action action, eng::Color color = kButton);
// A button on the drawn face of the start-up's screens; its tap sends `op` to `target`.
eng::Object& drawnButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                         eng::Vec2 offset, eng::Color color, eng::Object& target, std::string_view op);
eng::Object& drawnButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                         eng::Vec2 offset, eng::Color color, ObjectAction action);
// A button on the toy and shop panels' face, its caption sized to the button.
eng::Object& cardButton(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                        eng::Vec2 offset, eng::Color color, ObjectAction action);
// A button showing a picture of the art catalogue (and no caption).
eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, Action action);

// How long a popup's closing animation runs before "Closed" destroys it.
inline constexpr float kCloseSeconds = 0.2f;
// A popup root under `canvas`: stretched 100 units past the canvas on every side, dimmed, drawn over
// its siblings, with a closing animation (bool "close", then the event "Closed" on the root).
eng::Object& popupRoot(eng::Object& canvas, const std::string& name);
// Starts the closing animation of a popup made by popupRoot.
void startClosing(eng::Object& root);

} // namespace ui
