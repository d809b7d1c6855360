#pragma once
// Turns SDL's window events into the World's input: the mouse and fingers become the pointer and the
// touches (as on a phone, where a touch also moves the pointer, and as a desktop player needs, where
// the mouse also counts as a finger), Escape the back key, F1 the menu key, typed text goes to the
// focused input field (Backspace and Enter edit it; Escape ends the edit and still backs out). Window
// positions are mapped through the canvas fit into the World's screen (pixels, origin bottom left); presses
// in the bars beside the screen are ignored.

#include "frontend/canvas_fit.h"

#include <SDL_events.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace eng {
class World;
struct Vec2;
} // namespace eng

namespace front {

class InputFeed {
  public:
    // What the loop should do after an event.
    enum class Action { None, Quit };

    // `fit` maps window pixels to the World's screen; windowW/H are the window's size in the units
    // SDL reports mouse positions in (used to scale finger positions, which come normalised).
    Action handle(const SDL_Event& e, eng::World& world, const CanvasFit& fit, int windowW, int windowH);

    // Text being composed by the input method for the focused field (shown there until typed).
    const std::string& composition() const { return composition_; }

    bool pointerHeld() const { return mouseFinger_.has_value() || pointerFinger_.has_value(); }
    int fingersDown() const { return static_cast<int>(fingers_.size()) + (mouseFinger_ ? 1 : 0); }

  private:
    bool editField(const SDL_Event& e, eng::World& world);
    int freeFingerId() const;
    std::optional<eng::Vec2> toScreen(float wx, float wy, const CanvasFit& fit, bool clampInside) const;

    std::optional<int> mouseFinger_;            // the touch id the held mouse button plays
    std::map<std::int64_t, int> fingers_;       // SDL finger → touch id
    std::optional<std::int64_t> pointerFinger_; // the SDL finger that drives the pointer
    bool minimised_ = false;
    std::string composition_;
};

} // namespace front
