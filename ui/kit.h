// The game's one UI kit: panels, captions, texts, buttons, fields and popups, each placed by size and
// offset from its parent's centre on the 1080 x 1920 canvas. Every caption comes from the caption table
// (records/captions.h), so a label follows the language each time it is shown; every picture is a name of
// the art catalogue. A popup is a dimmed backdrop over the whole canvas (it takes every tap that misses
// the popup's own controls) holding a board, and closes through a short animation whose last event is
// "Closed".
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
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

// A button's tap: a function (with or without the button), or an operation sent to a target object
// (named through opName, so a tap that finds no receiver is logged as an error). Empty: nothing yet
// (the caller adds its listener later).
class Tap {
  public:
    Tap() = default;
    Tap(std::nullptr_t) {}
    template <class F>
    requires std::invocable<F&, eng::Object&> Tap(F f) : withButton_(std::move(f)) {}
    template <class F>
    requires(std::invocable<F&> && !std::invocable<F&, eng::Object&>) Tap(F f) : plain_(std::move(f)) {}
    Tap(eng::Object& target, std::string_view op) : target_(&target), op_(op) {}

    // Wires the tap to the button's click.
    void attach(eng::Object& button) const;

  private:
    Action plain_;
    ObjectAction withButton_;
    eng::Object* target_ = nullptr;
    std::string op_;
};

// The faces a button wears, each drawn the same way wherever it is used: flat (the lobby's popups and
// the settings), drawn (the start-up's screens and the tutorial's bubbles), card (the toy, castle and
// shop panels, its caption sized to the button), bar (the lobby's own buttons: Fight, the quit dialog,
// the shop's float menu) and tile (the chat's buttons and the race picker's arrows, the caption filling
// the whole button).
enum class Face { Flat, Drawn, Card, Bar, Tile };
// A face in a tint; a button whose caption must stand out from its neighbours (Fight, the arrows' big
// glyphs) or match its board's ink sets its own point size or ink, the face's otherwise.
struct ButtonLook {
    ButtonLook(Face f = Face::Flat, eng::Color tint = kButton, int points = 0,
               std::optional<eng::Color> inkColor = {})
        : face(f), color(tint), fontSize(points), ink(inkColor) {}
    Face face;
    eng::Color color;
    int fontSize; // 0: the face's own
    std::optional<eng::Color> ink;
};

// A button with a caption, in the face and tint of `look`.
eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, ButtonLook look, Tap tap);
// A button showing a picture of the art catalogue (and no caption), tinted with `tint`.
eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, Tap tap, eng::Color tint = eng::Color::white());

// How long a popup's closing animation runs before "Closed" destroys it.
inline constexpr float kCloseSeconds = 0.2f;
// A popup root under `canvas`: stretched 100 units past the canvas on every side, dimmed, drawn over
// its siblings, with a closing animation (bool "close", then the event "Closed" on the root).
eng::Object& popupRoot(eng::Object& canvas, const std::string& name);
// Starts the closing animation of a popup made by popupRoot.
void startClosing(eng::Object& root);

} // namespace ui
