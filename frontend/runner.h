#pragma once
// The three ways the executable runs a World: in a window (60 frames a second with vsync, input
// fed in, drawn every frame), headless (no window, fixed frame time) and as a screenshot (off screen,
// after some game time, written to a PNG). The World is built by the caller; the runner only steps
// and shows it.

#include "frontend/options.h"

#include <iosfwd>
#include <string>

namespace eng {
class World;
}

namespace front {

constexpr float kFrameTime = 1.f / 60;
// The exit status when there is no display to show the window on (or it cannot be opened).
constexpr int kNoDisplayExit = 3;

// Picks the mode from the options and runs it; returns the process exit code.
int run(eng::World& world, const Options& opts, std::ostream& out, std::ostream& err);

int runWindow(eng::World& world, const Options& opts, std::ostream& err);
int runHeadless(eng::World& world, const Options& opts, std::ostream& err);
int runScreenshot(eng::World& world, const Options& opts, std::ostream& err);

// Font lookup order: --font, then the World's setting "font", then TT_FONT, then the installed fonts.
std::string chooseFont(const Options& opts, eng::World& world, std::string& error);

} // namespace front
