/*
 * Builds tables of states and transitions and steps animators through them. An animator shares its
 * controller and keeps its own state name, clip time and parameters. runAnimators calls advance
 * for the active ones, which takes at most one transition, moves the clip time and collects the
 * events passed. The lookup keeps pointers into the controller's tables, so code that changes the
 * state or the controller must also call forgetLookup.
 */
#include "engine/animator.h"

#include <algorithm>

#include "engine/world.h"

namespace eng {

AnimState& AnimatorController::addState(std::string stateName, float length, bool loop) {
    if (entry.empty()) entry = stateName;
    states.push_back(AnimState{std::move(stateName), length, loop, 1, {}});
    // The reference points into the vector, so the next addState can invalidate it. Finish with it
    // before adding another state.
    return states.back();
}

AnimatorController& AnimatorController::addEvent(const std::string& stateName, float time, std::string op,
                                                 Arg arg) {
    // The state must already be there: a name that matches none adds nothing and gives no warning.
    for (auto& s : states)
        if (s.name == stateName) {
            s.events.push_back({time, std::move(op), std::move(arg)});
            // Events at the same time keep the order they were added in, and advance sends them
            // out in that order.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
    return *this;
}

AnimatorController& AnimatorController::addTransition(std::string from, std::string to, AnimCondition c,
                                                      std::string param, float value) {
    // The order of adding is the priority: when several conditions hold in one frame, the earliest
    // added transition wins.
    transitions.push_back({std::move(from), std::move(to), c, std::move(param), value});
    return *this;
}

AnimatorController& AnimatorController::onTrigger(std::string trigger, std::string to, std::string from) {
    return addTransition(std::move(from), std::move(to), AnimCondition::Trigger, std::move(trigger));
}

AnimatorController& AnimatorController::onBool(std::string param, bool value, std::string to,
                                               std::string from) {
    return addTransition(std::move(from), std::move(to),
                         value ? AnimCondition::BoolTrue : AnimCondition::BoolFalse, std::move(param));
}

AnimatorController& AnimatorController::thenTo(std::string from, std::string to) {
    return addTransition(std::move(from), std::move(to), AnimCondition::AtEnd);
}

const AnimState* AnimatorController::state(const std::string& n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// Parameters, state, clip time and registration are not copied. With registered_ false, a copy
// that never reaches created() does not unregister itself when destroyed.
Animator::Animator(const Animator& o) : Component(o), speed(o.speed), controller_(o.controller_) {}

Animator::~Animator() {
    if (registered_) world().unregisterAnimator(this);
}

void Animator::created() {
    world().registerAnimator(this);
    registered_ = true;
    // Parameters set before this point are cleared here; set them after creation.
    resetToEntry();
}

void Animator::disabled() {
    resetToEntry();
}

void Animator::resetToEntry() {
    triggers_.clear();
    for (auto& [k, v] : bools_)
        v = false;
    for (auto& [k, v] : ints_)
        v = 0;
    for (auto& [k, v] : floats_)
        v = 0;
    state_ = controller_ ? controller_->entry : std::string();
    time_ = 0;
    fresh_ = true;
    forgetLookup();
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    state_ = controller_ ? controller_->entry : std::string();
    time_ = 0;
    fresh_ = true;
    // Needed even though the lookup compares controller addresses: a new controller may be
    // allocated where the old one stood.
    forgetLookup();
}

const Animator::Lookup& Animator::lookup() {
    const AnimatorController* c = controller_.get();
    Lookup& l = lookup_;
    // Addresses and sizes reveal added rows and moved tables. An edit in place changes none of
    // them, so the old lookup stays in use.
    if (l.controller == c && c && l.statesData == c->states.data() && l.statesSize == c->states.size() &&
        l.transitionsData == c->transitions.data() && l.transitionsSize == c->transitions.size())
        return l;
    l.controller = c;
    l.state = nullptr;
    l.exits.clear();
    if (!c) return l;
    l.statesData = c->states.data();
    l.statesSize = c->states.size();
    l.transitionsData = c->transitions.data();
    l.transitionsSize = c->transitions.size();
    l.state = c->state(state_);
    for (const auto& t : c->transitions) {
        const bool fromAny = t.from.empty() || t.from == "*";
        if (!fromAny && t.from != state_) continue;
        // A state does not restart itself from "any state" through a held bool.
        if (fromAny && t.to == state_ && t.condition != AnimCondition::Trigger) continue;
        // Table order is kept, so the priority of the transitions survives in the lookup.
        l.exits.push_back(&t);
    }
    return l;
}

bool Animator::triggerSet(const std::string& p) const {
    return triggers_.count(p) != 0;
}
bool Animator::getBool(const std::string& p) const {
    auto it = bools_.find(p);
    return it != bools_.end() && it->second;
}
int Animator::getInteger(const std::string& p) const {
    auto it = ints_.find(p);
    return it == ints_.end() ? 0 : it->second;
}
float Animator::getFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.f : it->second;
}

void Animator::enter(const std::string& s, float normalized) {
    state_ = s;
    forgetLookup();
    const AnimState* st = controller_ ? controller_->state(s) : nullptr;
    // Play at 0.5 in a 2 s clip starts at 1 s. Because the state is fresh, an event exactly at 1 s
    // still fires, while earlier ones are skipped.
    time_ = st ? std::clamp(normalized, 0.f, 1.f) * st->length : 0;
    fresh_ = true;
}

void Animator::play(const std::string& stateName, float normalizedTime) {
    // Without a controller there is nothing to check against, so the name is stored as given with
    // clip time 0.
    if (controller_ && !controller_->state(stateName)) {
        world().log().warning("Animator on \"" + name() + "\": no state \"" + stateName + "\"");
        return;
    }
    enter(stateName, normalizedTime);
}

float Animator::normalizedTime() const {
    const AnimState* st = controller_ ? controller_->state(state_) : nullptr;
    // A state of length 0 reads as 0, which avoids a division by zero.
    if (!st || st->length <= 0) return 0;
    return time_ / st->length;
}

void Animator::fireEvent(const std::string& op, const Arg& arg) {
    object().send(op, arg);
}

bool Animator::conditionHolds(const AnimTransition& t, bool atEnd) {
    switch (t.condition) {
    case AnimCondition::Trigger:
        // Testing a trigger uses it up, so call this only when a true result will be acted on. A
        // trigger that no exit asks for stays set until it is used, reset or cleared by disabling.
        if (triggers_.count(t.param)) {
            triggers_.erase(t.param);
            return true;
        }
        return false;
    case AnimCondition::BoolTrue:
        return getBool(t.param);
    case AnimCondition::BoolFalse:
        return !getBool(t.param);
    case AnimCondition::IntEquals:
        // The stored value is a float and is cut toward zero, so 2.9 compares as 2.
        return getInteger(t.param) == static_cast<int>(t.value);
    case AnimCondition::IntGreater:
        return getInteger(t.param) > static_cast<int>(t.value);
    case AnimCondition::IntLess:
        return getInteger(t.param) < static_cast<int>(t.value);
    case AnimCondition::FloatGreater:
        return getFloat(t.param) > t.value;
    case AnimCondition::FloatLess:
        return getFloat(t.param) < t.value;
    case AnimCondition::AtEnd:
        return atEnd;
    }
    return false;
}

void Animator::advance(float dt, std::vector<std::pair<ObjectRef, AnimEvent>>& out) {
    if (!controller_) return;
    const AnimState* st = lookup().state;
    // Judged on the time before this frame's step. A 1 s clip at 0.95 with a step of 0.1 reaches
    // its end and fires its last events now, and its AtEnd transition follows next frame. A
    // looping state never counts as ended.
    bool atEnd = st && !st->loop && time_ >= st->length - 1e-6f;
    for (const AnimTransition* t : lookup_.exits)
        if (conditionHolds(*t, atEnd)) {
            enter(t->to, 0);
            // The remaining exits belong to the state just left. Stopping also keeps their
            // triggers set for the new state.
            break;
        }
    // Fetched again because enter may have changed the state. A transition to a name without a
    // state gives null: no time passes and no events fire, but transitions from any state can
    // still lead out.
    st = lookup().state;
    if (!st) return;
    float len = st->length;
    float prev = time_;
    float next = time_ + dt * speed * st->speed;
    // The start is left out unless the pass is new, the end is included. A step from 0.2 to 0.4
    // fires an event at 0.4, and the next step from 0.4 does not repeat it.
    auto emit = [&](float from, float to, bool inclusiveFrom) {
        for (const auto& e : st->events)
            if ((inclusiveFrom ? e.time >= from : e.time > from) && e.time <= to)
                out.emplace_back(object().ref(), e);
    };
    // A loop of length 0 takes the other branch, since subtracting its length would never bring
    // the time down.
    if (st->loop && len > 0) {
        bool first = fresh_;
        fresh_ = false;
        // Several wraps in one frame fire each pass once; long frames are rare.
        for (int guard = 0; guard < 16; ++guard) {
            if (next < len) {
                emit(prev, next, first);
                break;
            }
            // With length 1, a step from 0.9 to 1.25 first fires events after 0.9 up to 1, then
            // wraps and fires those from 0 to 0.25, both ends included.
            emit(prev, len, first);
            first = true;
            prev = 0;
            next -= len;
            if (next <= 0) {
                next = 0;
                fresh_ = true; // the new pass's events at 0 fire next frame
                break;
            }
        }
        time_ = next;
    } else {
        next = std::min(next, len);
        // Once the clip rests at its end, next equals prev and the final events do not repeat. A
        // fresh state fires its starting events even when the speed is 0.
        if (fresh_ || next > prev) emit(prev, next, fresh_);
        fresh_ = false;
        time_ = next;
    }
}

namespace detail {

void runAnimators(World& w) {
    auto& list = const_cast<std::vector<Animator*>&>(w.animators());
    std::vector<std::pair<ObjectRef, AnimEvent>> events;
    float dt = w.deltaTime();
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = list[i];
        if (a && a->isActiveAndEnabled()) a->advance(dt, events);
    }
    // Empty entries are removed only after the indexed loop, and before any event can run code
    // that touches the list.
    std::erase(list, nullptr);
    for (auto& [ref, e] : events)
        if (ref) ref->send(e.op, e.arg);
}

} // namespace detail
} // namespace eng
