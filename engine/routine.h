// Step routines: C++20 coroutines that wait in scene time or for the next frame.
//
//   eng::Routine Blinker::blink() {
//       for (;;) {
//           light->setActive(!light->activeSelf());
//           co_await eng::wait(0.5f);
//       }
//   }
//   ...
//   auto h = startRoutine(blink());     // the first step (up to the first co_await) runs right here
//   stopRoutine(h);
//
// Rules:
// - A routine resumes on the frame loop, at most once per frame (after the delayed calls, before the
//   per-frame updates), when its wait is over. wait(s) with s <= one frame resumes at the next frame.
// - stopRoutine / stopAllRoutines take effect at the routine's next wait: when called from inside a
//   routine, the rest of that step still runs.
// - Every routine of a component stops when its object is deactivated or destroyed; disabling the
//   component alone does not stop them.
// - A Routine kept in a field can be started again after it was stopped: it continues from its last
//   wait (its loop goes on). Starting a routine that is already running does nothing and returns its
//   handle, so it never runs twice in a frame. A finished routine cannot be started again.
// - Copying a Routine gives an empty one (a coroutine frame belongs to the component that made it;
//   copying a component must not share it). Move it instead.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace eng {

class World;

enum class WaitKind : uint8_t { Frame, Time, Until, FixedStep, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        long refs = 0; // Routine objects and the scheduler entry that own the frame
        World* world = nullptr;
        WaitKind waitKind = WaitKind::Frame;
        double wakeAt = 0;
        std::function<bool()> until;
        bool executing = false;
        bool done = false;
        long lastFrame = -1;
        uint64_t runId = 0; // the scheduler entry running it, 0 when stopped
        std::exception_ptr error;

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(const Routine&) {}
    Routine& operator=(const Routine&) {
        reset();
        return *this;
    }
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(h_); }
    bool done() const { return h_ && h_.promise().done; }
    bool running() const { return h_ && h_.promise().runId != 0; }
    void reset();

    // Internal: shared ownership of the frame with the scheduler.
    Handle handle() const { return h_; }
    static void retain(Handle h) { ++h.promise().refs; }
    static void release(Handle h);

  private:
    explicit Routine(Handle h) : h_(h) { retain(h_); }
    Handle h_{};
};

// Identifies one run of a routine, for stopRoutine. Empty (0) when nothing was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
double routineWorldTime(World* w);
bool routineRunning(World* w, uint64_t id);
} // namespace detail

// co_await wait(seconds): resume once that much scene time has passed (at the earliest next frame).
struct wait {
    float seconds;
    explicit wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.waitKind = WaitKind::Time;
        p.wakeAt = detail::routineWorldTime(p.world) + seconds;
    }
    void await_resume() const noexcept {}
};

// co_await nextFrame(): resume at the next frame.
struct nextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitKind = WaitKind::Frame; }
    void await_resume() const noexcept {}
};

// co_await nextFixedStep(): resume at the next fixed (physics) step.
struct nextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitKind = WaitKind::FixedStep; }
    void await_resume() const noexcept {}
};

// co_await endOfFrame(): resume at the end of this frame (before deferred destruction); awaited
// during the end of a frame, it resumes at the end of the next one.
struct endOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitKind = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

// co_await waitRoutine(startRoutine(other())): resume (checked once per frame) once that routine has
// finished or was stopped.
struct waitRoutine {
    RoutineHandle h;
    explicit waitRoutine(RoutineHandle r) : h(r) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle me) const {
        auto& p = me.promise();
        p.waitKind = WaitKind::Until;
        p.until = [w = p.world, id = h.id] { return !detail::routineRunning(w, id); };
    }
    void await_resume() const noexcept {}
};

// co_await waitUntil(cond): checked once per frame from the next frame on.
struct waitUntil {
    std::function<bool()> cond;
    explicit waitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().waitKind = WaitKind::Until;
        h.promise().until = std::move(cond);
    }
    void await_resume() const noexcept {}
};

} // namespace eng
