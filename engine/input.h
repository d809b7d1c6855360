// Pointer, touch and key input of a World. The front end (or a test) feeds events in; they take
// effect at the start of the next frame, so "went down this frame" holds for exactly one frame.
// Screen points are in pixels with the origin at the bottom left, y up.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Back, Menu, Enter, Space, Left, Right, Up, Down, Tab, Backspace };

// The on-screen keyboard an input field opens.
struct ScreenKeyboard {
    enum class Status { Hidden, Visible, Done, Canceled, LostFocus };
    Status status = Status::Hidden;
    std::string text;
    bool visible() const { return status == Status::Visible; }
};

class Input {
  public:
    explicit Input(World& w);

    // --- state of this frame ---
    bool pointerHeld() const { return held_; } // primary button held
    bool pointerDown() const { return down_; } // went down this frame
    bool pointerUp() const { return up_; }     // went up this frame
    Vec2 pointerPosition() const { return pos_; }
    // Wheel notches turned this frame over the pointer: positive away from the player (scrolls up).
    float wheel() const { return wheel_; }
    // Primary button held or any finger touching, as touch code asks.
    bool anyPointer() const { return held_ || !touches_.empty(); }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool key(Key k) const { return keyHeld_[static_cast<int>(k)]; }
    bool keyDown(Key k) const { return keyDown_[static_cast<int>(k)]; }
    bool keyUp(Key k) const { return keyUp_[static_cast<int>(k)]; }
    ScreenKeyboard keyboard;

    // --- feeding events (applied at the start of the next frame, in order; one press and one
    // release of the pointer or of a key per frame at most, the rest wait for later frames) ---
    void pressPointer(Vec2 p);
    void movePointer(Vec2 p);
    void releasePointer();
    void turnWheel(float notches);
    void beginTouch(int fingerId, Vec2 p);
    void moveTouch(int fingerId, Vec2 p);
    void endTouch(int fingerId);
    void pressKey(Key k);
    void releaseKey(Key k);
    bool hasPendingEvents() const { return !queue_.empty(); }

    // Internal: the World calls this at the start of each frame.
    void beginFrame();

  private:
    struct Event {
        enum Kind { Press, Move, Release, TouchBegin, TouchMove, TouchEnd, KeyPress, KeyRelease, Wheel } kind;
        Vec2 pos;
        int id = 0;
    };
    static constexpr int kKeys = 10;
    std::deque<Event> queue_;
    bool held_ = false, down_ = false, up_ = false;
    Vec2 pos_;
    float wheel_ = 0;
    std::vector<Touch> touches_;
    bool keyHeld_[kKeys] = {}, keyDown_[kKeys] = {}, keyUp_[kKeys] = {};
};

} // namespace eng
