/*
 * Turns queued pointer, touch and key events into per-frame state. The feeding methods just append
 * to queue_, so the visible state stays put until beginFrame, which the constructor registers with
 * the World. beginFrame clears last frame's edges, then applies events in order. It stops at the
 * first event that would change the same button, finger or key a second time, leaving that event
 * and those behind it for the next frame.
 */
#include "engine/input.h"

#include <algorithm>

#include "engine/world.h"

namespace eng {

Input& World::input() {
    return service<Input>();
}

Input::Input(World& w) {
    // The callback keeps a raw this pointer, so the Input must stay at its address for as long as
    // the World runs these systems.
    w.frameStartSystems().push_back([this] { beginFrame(); });
}

void Input::pressPointer(Vec2 p) {
    queue_.push_back({Event::Press, p});
}
void Input::movePointer(Vec2 p) {
    queue_.push_back({Event::Move, p});
}
void Input::releasePointer() {
    queue_.push_back({Event::Release, {}});
}
void Input::turnWheel(float notches) {
    // The notch count travels in pos.x, where beginFrame reads it back.
    queue_.push_back({Event::Wheel, {notches, 0}});
}
void Input::beginTouch(int id, Vec2 p) {
    queue_.push_back({Event::TouchBegin, p, id});
}
void Input::moveTouch(int id, Vec2 p) {
    queue_.push_back({Event::TouchMove, p, id});
}
void Input::endTouch(int id) {
    queue_.push_back({Event::TouchEnd, {}, id});
}
void Input::pressKey(Key k) {
    queue_.push_back({Event::KeyPress, {}, static_cast<int>(k)});
}
void Input::releaseKey(Key k) {
    queue_.push_back({Event::KeyRelease, {}, static_cast<int>(k)});
}

void Input::beginFrame() {
    down_ = up_ = false;
    wheel_ = 0;
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    // Touches that ended last frame go; the others become stationary until moved.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_)
        t.phase = TouchPhase::Stationary;

    bool pointerChanged = false;
    std::vector<int> touchChanged;
    bool keyChanged[kKeys] = {};
    while (!queue_.empty()) {
        // The event is popped only at the bottom of the loop, so a return inside the switch keeps
        // it at the front for the next frame.
        const Event e = queue_.front();
        switch (e.kind) {
        case Event::Press:
        case Event::Release:
            // Press, release and press queued together spread over three frames (down, up, down),
            // so a fast click still shows both edges.
            if (pointerChanged) return;
            pointerChanged = true;
            if (e.kind == Event::Press) {
                if (!held_) down_ = true;
                held_ = true;
                pos_ = e.pos;
            } else {
                if (held_) up_ = true;
                held_ = false;
            }
            break;
        case Event::Move:
            pos_ = e.pos;
            break;
        case Event::Wheel:
            wheel_ += e.pos.x;
            break;
        case Event::TouchBegin:
        case Event::TouchEnd: {
            if (std::find(touchChanged.begin(), touchChanged.end(), e.id) != touchChanged.end()) return;
            touchChanged.push_back(e.id);
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.id; });
            if (e.kind == Event::TouchBegin) {
                // A begin for a finger still listed is dropped, its position included.
                if (it == touches_.end()) touches_.push_back({e.id, e.pos, TouchPhase::Began});
            } else if (it != touches_.end()) {
                it->phase = TouchPhase::Ended;
            }
            break;
        }
        case Event::TouchMove: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.id; });
            if (it != touches_.end()) {
                it->position = e.pos;
                if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
            }
            break;
        }
        case Event::KeyPress:
        case Event::KeyRelease:
            // This break leaves the switch, not the loop, so a key out of range is popped and
            // forgotten instead of blocking the queue.
            if (e.id < 0 || e.id >= kKeys) break;
            if (keyChanged[e.id]) return;
            keyChanged[e.id] = true;
            if (e.kind == Event::KeyPress) {
                if (!keyHeld_[e.id]) keyDown_[e.id] = true;
                keyHeld_[e.id] = true;
            } else {
                if (keyHeld_[e.id]) keyUp_[e.id] = true;
                keyHeld_[e.id] = false;
            }
            break;
        }
        queue_.pop_front();
    }
}

} // namespace eng
