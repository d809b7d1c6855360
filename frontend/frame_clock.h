#pragma once
// Pacing of the window's frame loop: 60 frames a second. With vsync the present already waits for
// the display; the clock only sleeps off what is left when a frame was faster than that (a display
// above 60 Hz, or no vsync at all). It never blocks on anything else.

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

} // namespace front
