// Builders for the lobby's popups, placed by size and offset from the parent's centre like the start-up's
// screen kit, but with every caption from the game's one caption table (records/captions.h), so a label
// follows the language each time it is shown. A popup is a dimmed backdrop over the whole canvas (it
// takes every tap that misses the popup's own controls) holding a board, and closes through a short
// animation whose last event is "Closed".
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/world.h"

namespace tt::popup {

// Colours and sizes the lobby's popups share, in one place.
inline const eng::Color kBoard = eng::Color::rgb8(46, 52, 64);
inline const eng::Color kBoardEdge = eng::Color::rgb8(67, 76, 94);
inline const eng::Color kInk = eng::Color::rgb8(240, 236, 226);
inline const eng::Color kMutedInk = eng::Color::rgb8(176, 180, 190);
inline const eng::Color kButton = eng::Color::rgb8(255, 196, 64);
inline const eng::Color kButtonInk = eng::Color::rgb8(50, 36, 20);
inline const eng::Color kDim = eng::Color::rgb8(0, 0, 0, 160);
// The seven grade words and the tint each gives a toy's back, in grade order.
struct GradeTint {
    std::string_view word;
    eng::Color color;
};
inline const std::array<GradeTint, 7> kGradeTints = {{{"pawn", eng::Color::rgb8(120, 128, 140)},
                                                      {"rook", eng::Color::rgb8(74, 155, 232)},
                                                      {"bishop", eng::Color::rgb8(63, 154, 72)},
                                                      {"knight", eng::Color::rgb8(214, 128, 52)},
                                                      {"queen", eng::Color::rgb8(164, 94, 224)},
                                                      {"king", eng::Color::rgb8(200, 150, 50)},
                                                      {"joker", eng::Color::rgb8(214, 72, 66)}}};
// The tint of a grade word; another word gives nullopt (the tint is left as it is).
std::optional<eng::Color> gradeTint(std::string_view grade);
// How long a popup's closing animation runs before "Closed" destroys it.
inline constexpr float kCloseSeconds = 0.2f;

// A plain rectangle; `image` empty draws a flat colour.
eng::Object& panel(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 offset,
                   eng::Color color, const std::string& image = {});
// A text showing the caption `key`.
eng::Object& caption(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                     eng::Vec2 offset, int fontSize, eng::Color color = kInk);
// A text set by code (a number, a status line); never rich text.
eng::Object& text(eng::Object& parent, const std::string& name, const std::string& value, eng::Vec2 size,
                  eng::Vec2 offset, int fontSize, eng::Color color = kInk);
// A button with a caption; its click runs `action`.
eng::Object& button(eng::Object& parent, const std::string& name, const std::string& key, eng::Vec2 size,
                    eng::Vec2 offset, std::function<void()> action, eng::Color color = kButton);
// A button showing a picture of the art catalogue (and no caption).
eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec2 size,
                        eng::Vec2 offset, std::function<void()> action);
// An input field with a caption as its placeholder; its typed text shows on its child "Text".
eng::Object& field(eng::Object& parent, const std::string& name, const std::string& placeholderKey,
                   eng::Vec2 size, eng::Vec2 offset);

// A popup root under `canvas`: stretched 100 units past the canvas on every side, dimmed, drawn over
// its siblings, with a closing animation (bool "close", then the event "Closed" on the root).
eng::Object& popupRoot(eng::Object& canvas, const std::string& name);
// Starts the closing animation of a popup made by popupRoot.
void startClosing(eng::Object& root);

} // namespace tt::popup
