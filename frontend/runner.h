#pragma once
// The three ways the executable runs a World: in a window (60 frames a second with vsync, input
// fed in, drawn every frame), headless (no window, fixed frame time) and as a screenshot (off screen,
// after some game time, written to a PNG). The World is built by the caller; the runner only steps
// and shows it.

#include "frontend/options.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace front {

constexpr float kFrameTime = 1.f / 60;
// The exit status when there is no display to show the window on (or it cannot be opened).
constexpr int kNoDisplayExit = 3;

// Picks the mode from the options and runs it; returns the process exit code.
int run(eng::World& world, const Options& opts, std::ostream& out, std::ostream& err);

// What a window's frames cost, for the benchmark: each frame's work in milliseconds, from the end of the
// clock's wait to its next wait (input, stepping, tracing, and drawing and presenting when drawn); the
// same for the frames that were drawn, and the processor time the process spent on each of those (a
// present that waits for the display server costs time but no work), and the renderer that drew them.
struct FrameStats {
    std::string renderer;
    std::vector<double> workMs;
    std::vector<double> drawnMs;
    std::vector<double> drawnCpuMs;
};

int runWindow(eng::World& world, const Options& opts, std::ostream& err, FrameStats* stats = nullptr);
int runHeadless(eng::World& world, const Options& opts, std::ostream& err);
int runScreenshot(eng::World& world, const Options& opts, std::ostream& err);

// Font lookup order: --font, then the World's setting "font", then TT_FONT, then the installed fonts.
std::string chooseFont(const Options& opts, eng::World& world, std::string& error);

} // namespace front
