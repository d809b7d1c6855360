// Component: the unit of behaviour on a scene object.
//
// Lifecycle, per component (all hooks optional). Activating a subtree first marks every object in it
// active, then runs the hooks in tree order: an object's components in order, then its children.
// - created():   once, when the component is first on an active object (also when it is disabled).
// - enabled():   every time it becomes active and enabled: synchronously inside setActive(true),
//                setEnabled(true), addComponent on an active object, or the activation of a scene
//                or an instance once it is built.
// - started():   once, before its first update (the frame after it was added when added during an
//                update, see World).
// - update(), lateUpdate(): each frame while active and enabled; fixedStep() each fixed step (0.02 s).
// - disabled():  when it stops being active and enabled (deactivation, setEnabled(false), destroy);
//                only after a matching enabled().
// - destroyed(): once, when it is destroyed (at the end of the frame), if created() ran.
// - paused(bool), quitting(): the application's pause/resume and quit notices.
//
// A component's constructor runs before it is attached: object() and world() are usable from
// created() on. A derived class that is copy-constructible can be cloned (instantiate from an object);
// copying a component copies its fields and its enabled flag, never its identity, calls or routines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/ops.h"
#include "engine/routine.h"

namespace eng {

class Object;
class Transform;
class World;
class CloneMap;

using CloneFn = std::unique_ptr<Component> (*)(const Component&);

class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    virtual void created() {}
    virtual void enabled() {}
    virtual void started() {}
    // A component without a per-frame hook of its own drops out of that pass: the base hook marks it
    // the first time it runs (most of a board's components have none; calling them every frame was a
    // fifth of a battle frame's work).
    virtual void update() { idlePasses_ |= kIdleUpdate; }
    virtual void lateUpdate() { idlePasses_ |= kIdleLate; }
    virtual void fixedStep() { idlePasses_ |= kIdleFixed; }
    virtual void disabled() {}
    virtual void destroyed() {}
    virtual void paused(bool /*isPaused*/) {}
    virtual void quitting() {}

    Object& object() const { return *object_; }
    World& world() const { return *world_; }
    Transform& transform() const;
    const std::string& name() const; // the object's name

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    // True once it is marked for removal or its object for destruction.
    bool destroying() const;
    ComponentRef ref() const { return ComponentRef(this); }

    // --- delayed calls by operation name (see World for the timing rules) ---
    // They still fire while the component is disabled or its object inactive; they are dropped when
    // the component is destroyed. Several pending calls of one name are allowed. A name that is not
    // in the component's table is logged as an error and nothing is scheduled.
    void callLater(std::string_view op, float seconds, Arg arg = {});
    void callRepeating(std::string_view op, float firstDelay, float interval, Arg arg = {});
    void cancelCalls(std::string_view op);
    void cancelCalls();
    bool isCallPending(std::string_view op) const;
    bool isCallPending() const;

    // --- step routines (rules in engine/routine.h) ---
    RoutineHandle startRoutine(Routine&& r);
    RoutineHandle startRoutine(Routine& r); // kept in a field: restartable
    void stopRoutine(RoutineHandle h);
    void stopRoutine(const Routine& r);
    void stopAllRoutines();
    int runningRoutines() const { return routineCount_; }

    // Runs one of this component's own operations now. Returns false (and logs an error) when there
    // is none of that name or the argument does not fit.
    bool call(std::string_view op, const Arg& arg = {});
    // True when this component's table has that operation.
    bool hasOp(std::string_view op) const;

    static const OpTable& opTable();
    virtual const OpTable* ops() const { return &opTable(); }

    // Called on a copy made by World::instantiate(const Object&), before any hook: point handles to
    // objects inside the copied tree at their copies (map.map(ref)). Handles to outside objects stay.
    virtual void remapRefs(const CloneMap& /*map*/) {}

  protected:
    // Copies only the enabled flag: a copy is a new component.
    Component(const Component& o) : enabled_(o.enabled_) {}

  private:
    friend class Object;
    friend class World;
    friend detail::HandleBase detail::componentHandle(const Component*);

    Object* object_ = nullptr;
    World* world_ = nullptr;
    uint32_t slot_ = 0, gen_ = 0;
    bool enabled_ = true;
    bool createdDone_ = false;
    bool live_ = false; // enabled() delivered, disabled() not yet
    bool startedDone_ = false;
    bool startQueued_ = false;
    bool removeQueued_ = false; // removeComponent/destroy called; removed at the end of the frame
    bool removed_ = false;      // removal under way: no more hooks
    bool destroyNotified_ = false;
    static constexpr uint8_t kIdleUpdate = 1, kIdleLate = 2, kIdleFixed = 4;
    uint8_t idlePasses_ = 0; // the per-frame hooks this component's type leaves as the base's
    size_t listIndex_ = 0;   // position in the World's component list
    int routineCount_ = 0;
    CloneFn cloner_ = nullptr;
};

} // namespace eng
