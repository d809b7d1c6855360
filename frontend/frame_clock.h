#pragma once
// Pacing of the window's frame loop: 60 frames a second. With vsync the present already waits for
// the display; the clock only sleeps off what is left when a frame was faster than that (a display
// above 60 Hz, no vsync at all, or a frame not drawn). It never blocks on anything else, and it never
// spins.

#include <cstdint>

namespace front {

class FrameClock {
  public:
    explicit FrameClock(double fps = 60);
    // Sleeps until the next frame is due and returns the time since the previous call, in seconds,
    // capped so that a stall (window dragged, debugger) does not make the game jump ahead.
    float tick();
    double period() const { return period_; }

    // The pacing rule on its own, for tests: how long to sleep when `elapsed` seconds of the frame
    // have passed. A little slack keeps a 60 Hz vsync display from being pushed into missing a
    // refresh by an oversleep.
    static double sleepFor(double period, double elapsed);

  private:
    double period_;
    std::uint64_t last_ = 0;
};

// Which frames of the window are drawn. The World steps every frame (timers, the network), but a frame
// is drawn and presented only when its picture differs from the one on screen, and a screen nobody has
// touched for a while draws its animations at a lower rate. Now and then the picture is drawn anyway,
// in case the window lost what it showed.
class DrawPacer {
  public:
    // Seconds without input after which a screen counts as idle, its animations drawn at most
    // kIdleRate times a second: a player who is not touching anything does not miss the frames between.
    static constexpr double kIdleAfter = 5;
    static constexpr double kIdleRate = 20;
    // The longest a shown picture goes without being drawn again.
    static constexpr double kRefresh = 1;

    // Whether to draw the frame at `now` (seconds) whose picture has fingerprint `print`; `input` when
    // the player did something this frame, `forced` when the window asks to be drawn (shown, resized).
    bool shouldDraw(double now, std::uint64_t print, bool input, bool forced);

  private:
    bool drawn_ = false;
    double lastDraw_ = 0, lastInput_ = 0;
    std::uint64_t shown_ = 0;
};

} // namespace front
