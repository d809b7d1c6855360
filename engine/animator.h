// Animator: named states with clip lengths, looping and events at clip times, driven by parameters.
// Controllers are template data (built in code, shared between animators, swappable at run time).
//
// Each frame, after every update and lateUpdate, each active animator:
//   1. takes the first transition out of its state whose condition holds (a trigger used is consumed);
//   2. advances the state's clip time by deltaTime * speed;
//   3. collects the events whose time was passed ("at t" fires once per pass over t; a loop fires
//      again on the next pass; events at 0 fire on the state's first frame).
// The events of all animators are then sent to their objects (every component with the operation
// runs it), after the whole animation pass, so an event that destroys objects never cuts a pass short.
// Deactivating the animator's object (or disabling the animator) returns it to the entry state with
// every trigger and bool cleared and ints and floats at 0.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ops.h"

namespace eng {

struct AnimEvent {
    float time = 0; // seconds into the clip
    std::string op;
    Arg arg;
};

struct AnimState {
    std::string name;
    float length = 1; // seconds
    bool loop = false;
    float speed = 1;
    std::vector<AnimEvent> events;
};

enum class AnimCondition {
    Trigger,
    BoolTrue,
    BoolFalse,
    IntEquals,
    IntGreater,
    IntLess,
    FloatGreater,
    FloatLess,
    AtEnd
};

struct AnimTransition {
    std::string from; // "" or "*": from any state
    std::string to;
    AnimCondition condition = AnimCondition::AtEnd;
    std::string param;
    float value = 0;
};

class AnimatorController {
  public:
    explicit AnimatorController(std::string name = {}) : name(std::move(name)) {}
    std::string name;
    std::string entry; // first state added unless set
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;

    AnimState& addState(std::string stateName, float length = 1, bool loop = false);
    AnimatorController& addEvent(const std::string& stateName, float time, std::string op, Arg arg = {});
    AnimatorController& addTransition(std::string from, std::string to, AnimCondition c,
                                      std::string param = {}, float value = 0);
    // Shorthands: on trigger `param` from any state; back to `to` when `from` ends.
    AnimatorController& onTrigger(std::string trigger, std::string to, std::string from = "*");
    AnimatorController& onBool(std::string param, bool value, std::string to, std::string from = "*");
    AnimatorController& thenTo(std::string from, std::string to);
    const AnimState* state(const std::string& n) const;
};

class Animator : public Component {
  public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> c) : controller_(std::move(c)) {}
    Animator(const Animator& o);
    ~Animator() override;

    void created() override;
    void disabled() override;

    // Swapping the controller starts it from its entry state; parameters are kept.
    void setController(std::shared_ptr<const AnimatorController> c);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    void setTrigger(const std::string& p) { triggers_[p] = true; }
    void resetTrigger(const std::string& p) { triggers_.erase(p); }
    bool triggerSet(const std::string& p) const;
    void setBool(const std::string& p, bool v) { bools_[p] = v; }
    bool getBool(const std::string& p) const;
    void setInteger(const std::string& p, int v) { ints_[p] = v; }
    int getInteger(const std::string& p) const;
    void setFloat(const std::string& p, float v) { floats_[p] = v; }
    float getFloat(const std::string& p) const;

    // Jumps to a state at a normalised time (0 = start, 1 = end). An unknown state is logged.
    void play(const std::string& stateName, float normalizedTime = 0);
    const std::string& currentState() const { return state_; }
    bool isInState(const std::string& n) const { return state_ == n; }
    float stateTime() const { return time_; }
    float normalizedTime() const;
    float speed = 1;

    // Sends an event's operation to this object now (tests and scripted timelines).
    void fireEvent(const std::string& op, const Arg& arg = {});

    // Internal: the World's animation pass.
    void advance(float dt, std::vector<std::pair<ObjectRef, AnimEvent>>& out);

  private:
    void resetToEntry();
    void enter(const std::string& s, float normalized);
    bool conditionHolds(const AnimTransition& t, bool atEnd);
    // The current state's record and the transitions that may leave it, found once per state entered
    // instead of by name every frame (a board keeps over a hundred animators going). Found again when
    // the state changes or the controller's tables were rebuilt (a controller built in code may grow).
    struct Lookup {
        const AnimatorController* controller = nullptr;
        const AnimState* statesData = nullptr;
        std::size_t statesSize = 0;
        const AnimTransition* transitionsData = nullptr;
        std::size_t transitionsSize = 0;
        const AnimState* state = nullptr;
        std::vector<const AnimTransition*> exits;
    };
    const Lookup& lookup();
    void forgetLookup() { lookup_.controller = nullptr; }

    std::shared_ptr<const AnimatorController> controller_;
    std::string state_;
    float time_ = 0;
    bool fresh_ = true; // events at 0 still to fire
    std::map<std::string, bool> triggers_, bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    bool registered_ = false;
    Lookup lookup_;
};

} // namespace eng
