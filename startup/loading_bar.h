// The loading budget and the bar that shows it: a small exact core of the "Loading" scene, no World.
//
// Every start-up step reports once when it is done and adds its share to the budget; the shares sum
// to 100. The bar only shows progress: each frame it moves toward the budget at 0.6 x budget per
// second (so the whole budget takes 1/0.6 s), is held at 100, and says which status text belongs to
// its value. The next scene loads when the bar stands at 100 and every step has reported, whatever
// the frames were like: steps start on each other's completion, never on the bar passing a mark, so
// a long frame cannot skip one.
#pragma once

#include <array>
#include <string>

namespace startup {

enum class LoadStep { Init, Window, Copy, Shop, Castle, Toys };
inline constexpr int kLoadSteps = 6;

// The share each step adds when it reports (they sum to 100).
int shareOf(LoadStep s);

// The status shown while the bar stands in a band of its value.
enum class LoadStatus { ReceivingUser, AnalyzingUser, ReceivingShop, ReceivingPuzzle, ReceivingToy, ToLobby };
// Band of a bar value: above 80 ToLobby, above 72 toys, above 65 castle (puzzle), above 50 shop, above 32
// analyzing; 32 or less ReceivingUser (the first status).
LoadStatus statusAt(float value);

class LoadingBar {
  public:
    // Longest frame the bar moves by: a stall (a slow save, a debugger) shows as a short step, not a jump.
    static constexpr float kMaxFrameDelta = 0.1f;
    static constexpr float kSpeed = 0.6f; // budget fractions per second

    // Adds the step's share once; a second report of the same step changes nothing (a late or repeated
    // callback cannot push the budget past 100). Returns whether it counted.
    bool report(LoadStep s);
    bool reported(LoadStep s) const { return done_[static_cast<int>(s)]; }
    bool allReported() const;
    // Same-run return: every step counts as reported, the budget is 100.
    void reportAll();

    // One frame of dt seconds (capped at kMaxFrameDelta). Returns whether the bar moved.
    bool step(float dt);

    float value() const { return value_; }
    float budget() const { return budget_; }
    int percent() const { return static_cast<int>(value_); } // truncated: 99.9 shows 99
    LoadStatus status() const { return statusAt(value_); }
    // Stand at 100 with every step reported: time to load the next scene.
    bool complete() const { return value_ >= 100 && allReported(); }

  private:
    std::array<bool, kLoadSteps> done_{};
    float budget_ = 0;
    float value_ = 0;
};

} // namespace startup
