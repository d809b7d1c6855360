/*
 * Passes a component's enabling, delayed calls and routines on to its World, naming the component
 * as their owner. Named operations are looked up through a chain of tables that runs from the most
 * derived class to its bases, and the World then runs the entry found. Whatever goes through
 * world_ needs an attached component, as the pointer is null before that; setEnabled() checks for
 * this and then keeps just the flag.
 */
#include "engine/component.h"

#include "engine/world.h"

namespace eng {

Component::~Component() = default;

const OpTable& Component::opTable() {
    static const OpTable table{"Component", nullptr, nullptr, 0};
    return table;
}

// A class's own entries come before its base's, so a derived operation hides one of the same name
// further along the chain.
const OpEntry* OpTable::find(std::string_view name) const {
    for (const OpTable* t = this; t; t = t->base)
        for (std::size_t i = 0; i < t->count; ++i)
            if (t->entries[i].name == name) return &t->entries[i];
    return nullptr;
}

const char* argKindName(const Arg& a) {
    // Indexed by the alternative that Arg holds, so the order here must follow the order of Arg's
    // alternatives.
    static constexpr const char* names[] = {"none", "int", "float", "bool", "text", "object", "component"};
    return names[a.index()];
}

Transform& Component::transform() const {
    return object_->transform();
}
const std::string& Component::name() const {
    return object_->name();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || removed_ || !object_->activeInHierarchy()) return;
    if (on)
        world_->activateComponent(*this);
    else
        world_->deactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return live_;
}

bool Component::destroying() const {
    return removeQueued_ || removed_ || (object_ && object_->destroyed());
}

void Component::callLater(std::string_view op, float seconds, Arg arg) {
    world_->scheduleCall(*this, op, seconds, 0, false, std::move(arg));
}

void Component::callRepeating(std::string_view op, float firstDelay, float interval, Arg arg) {
    world_->scheduleCall(*this, op, firstDelay, interval, true, std::move(arg));
}

void Component::cancelCalls(std::string_view op) {
    world_->cancelCalls(*this, op, false);
}
void Component::cancelCalls() {
    world_->cancelCalls(*this, {}, true);
}
bool Component::isCallPending(std::string_view op) const {
    return world_->isCallPending(*this, op, false);
}
bool Component::isCallPending() const {
    return world_->isCallPending(*this, {}, true);
}

RoutineHandle Component::startRoutine(Routine&& r) {
    // The local takes over the caller's hold on the frame and keeps it until the World's call has
    // returned.
    Routine keep(std::move(r));
    return world_->startRoutine(*this, keep.handle());
}

RoutineHandle Component::startRoutine(Routine& r) {
    return world_->startRoutine(*this, r.handle());
}
void Component::stopRoutine(RoutineHandle h) {
    world_->stopRoutine(*this, h);
}
void Component::stopRoutine(const Routine& r) {
    world_->stopRoutine(*this, r.handle());
}
void Component::stopAllRoutines() {
    world_->stopAllRoutines(*this);
}

bool Component::call(std::string_view op, const Arg& arg) {
    const OpEntry* e = ops()->find(op);
    if (!e) {
        world_->log().error(std::string(ops()->className) + " on \"" + name() + "\" has no operation \"" +
                            std::string(op) + "\"");
        return false;
    }
    return world_->invoke(*this, *e, arg);
}

bool Component::hasOp(std::string_view op) const {
    return ops()->find(op) != nullptr;
}

// ---------------------------------------------------------------- routine frames

Routine Routine::promise_type::get_return_object() {
    return Routine(Handle::from_promise(*this));
}

void Routine::release(Handle h) {
    auto& p = h.promise();
    // Destroying a coroutine that is not suspended is undefined, so a frame that loses its last
    // reference while executing is left alone here.
    if (--p.refs == 0 && !p.executing) h.destroy();
}

void Routine::reset() {
    if (h_) {
        // h_ is emptied first because destroying the frame runs the destructors of its locals,
        // which may reach this Routine again.
        Handle h = h_;
        h_ = {};
        release(h);
    }
}

} // namespace eng
