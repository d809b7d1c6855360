#include "frontend/frame_clock.h"

#include <SDL.h>

#include <algorithm>

namespace front {

namespace {
constexpr double kSlack = 0.002;      // seconds left unslept at the end of a frame
constexpr float kMaxFrameTime = 0.1f; // longest step handed to the game
} // namespace

FrameClock::FrameClock(double fps) : period_(1.0 / std::max(1.0, fps)) {}

double FrameClock::sleepFor(double period, double elapsed) {
    return std::max(0.0, period - kSlack - elapsed);
}

float FrameClock::tick() {
    const double freq = double(SDL_GetPerformanceFrequency());
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (last_ == 0) {
        last_ = now;
        return float(period_);
    }
    double wait = sleepFor(period_, double(now - last_) / freq);
    if (wait > 0) SDL_Delay(std::uint32_t(wait * 1000));
    // Spin the last part of the slack away so the frames come out even.
    while (double(SDL_GetPerformanceCounter() - last_) / freq < period_) {
    }
    now = SDL_GetPerformanceCounter();
    float dt = float(double(now - last_) / freq);
    last_ = now;
    return std::min(dt, kMaxFrameTime);
}

} // namespace front
