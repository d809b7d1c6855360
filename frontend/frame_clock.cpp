#include "frontend/frame_clock.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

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
    // The last part of the slack in one fine-grained sleep, so the frames come out even without
    // spinning a core.
    const double left = period_ - double(SDL_GetPerformanceCounter() - last_) / freq;
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    now = SDL_GetPerformanceCounter();
    float dt = float(double(now - last_) / freq);
    last_ = now;
    return std::min(dt, kMaxFrameTime);
}

bool DrawPacer::shouldDraw(double now, std::uint64_t print, bool input, bool forced) {
    if (input || !drawn_) lastInput_ = now; // a screen just opened is looked at
    const double since = now - lastDraw_;
    bool draw = !drawn_ || forced || since >= kRefresh;
    if (!draw && print != shown_) draw = now - lastInput_ < kIdleAfter || since >= 1 / kIdleRate - 1e-6;
    if (!draw) return false;
    drawn_ = true;
    lastDraw_ = now;
    shown_ = print;
    return true;
}

} // namespace front
