/*
 * Keeps the progress arithmetic of the start-up: reported steps raise a budget, each frame moves
 * the bar's value toward it, and the value picks the status. The frame step reads the budget and
 * not the step flags, so frames and reports may interleave in any order.
 */
#include "startup/loading_bar.h"

#include <algorithm>

namespace startup {

int shareOf(LoadStep s) {
    switch (s) {
    case LoadStep::Init:
        return 20;
    case LoadStep::Window:
        return 12;
    case LoadStep::Copy:
        return 18;
    case LoadStep::Shop:
        return 15;
    case LoadStep::Castle:
        return 12;
    case LoadStep::Toys:
        return 23;
    }
    return 0;
}

LoadStatus statusAt(float v) {
    // The comparisons are strict, so a bar resting on a finished budget stays in the earlier band:
    // 20 + 12 = 32 still reads ReceivingUser.
    if (v > 80) return LoadStatus::ToLobby;
    if (v > 72) return LoadStatus::ReceivingToy;
    if (v > 65) return LoadStatus::ReceivingPuzzle;
    if (v > 50) return LoadStatus::ReceivingShop;
    if (v > 32) return LoadStatus::AnalyzingUser;
    return LoadStatus::ReceivingUser;
}

bool LoadingBar::report(LoadStep s) {
    bool& d = done_[static_cast<int>(s)];
    if (d) return false;
    d = true;
    budget_ = std::min(100.f, budget_ + static_cast<float>(shareOf(s)));
    return true;
}

bool LoadingBar::allReported() const {
    return std::all_of(done_.begin(), done_.end(), [](bool d) { return d; });
}

void LoadingBar::reportAll() {
    done_.fill(true);
    budget_ = 100;
}

bool LoadingBar::step(float dt) {
    if (value_ >= budget_) return false;
    dt = std::clamp(dt, 0.f, kMaxFrameDelta);
    // A budget of 50 and a dt of 0.1 move the bar by 50 * 0.6 * 0.1 = 3.
    value_ = std::min({budget_, 100.f, value_ + budget_ * kSpeed * dt});
    // The shares are whole numbers and the bar stops on its budget, so 100 is reached exactly.
    return true;
}

} // namespace startup
