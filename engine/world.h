// The World: one running client. It holds the object tree, the kept objects, the clock, the scheduler
// (delayed calls and routines), the random source, the template and scene registries, the device,
// the logs and per-World services. Nothing in the engine is static or process-wide: two Worlds run
// side by side in one process without sharing anything.
//
// The game steps a World only in whole ticks of kTick seconds: advance(realSeconds), once per drawn
// frame, banks the frame's real time and runs step(kTick) for each whole tick due (a few at most), each
// only when the World's tick gate lets it (a relayed battle closes it until every player's calls for
// that tick are in). The fixed step lasts one tick, so every fixedStep() and every wait or timer counted
// in deltaTime comes out the same whatever the frame rate. Tests may still step by hand with step(dt).
//
// One frame, World::step(dt):
//   1. clock: deltaTime = min(dt, maxDeltaTime) * timeScale; time advances; then the frame-start
//      systems in the order they were added: input takes the events fed since the last frame, UI
//      pointer events go out (clicks run here), service clients deliver their completions; then the
//      tick-start hook (a relayed battle applies the calls due at this tick)
//   2. fixed steps: as many fixed steps (one tick each by default) as the accumulated time allows; each runs
//   started() for
//      components not yet started, fixedStep() on each component, routines waiting for a fixed step,
//      then the physics step
//   3. delayed calls that are due, in due-time order (equal times: scheduling order)
//   4. routines whose wait is over, in start order
//   5. started() for components not yet started, then update() on every active, enabled component
//      in the order the components were added
//   6. lateUpdate(), then animators advance and their events run (after all updates)
//   7. end of frame: routines waiting for the end of the frame, deferred destruction (objects, then
//      removed components), then a pending scene load
//
// Re-entrancy rule: nothing added during a pass runs in that same pass. A delayed call scheduled while
// the calls are running (even with delay 0) fires at the earliest next frame; a routine started during
// the routine pass has run its first step inside startRoutine and resumes next frame; a component
// added during the update pass gets started() and update() next frame. A component that was already
// there but got enabled during the pass does run in it when its turn comes. The same holds for the
// fixed-step and late passes; a component's hooks never run after its object's end-of-frame
// destruction, and a timed destroy that falls due is carried out at the end of that frame.
//
// Timing: a delayed call or a wait of s seconds is due at time t0 + s and runs in the first frame
// whose time has reached it (1e-6 s tolerance, so 90 frames of 1/60 s reach 1.5 s).
//
// Destruction is deferred: destroy() marks the object; until the end of the frame it stays where it
// is (still a child, counted, findable, its handles alive; destroyed() reads true). At the end of the
// frame its subtree is deactivated (disabled hooks), destroyed hooks run, it leaves its parent and
// every handle to it or its components reads empty. Delayed calls and routines of its components die.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ops.h"
#include "engine/random.h"
#include "engine/routine.h"

namespace eng {

class Animator;
class Input;
class AudioLog;
class Physics;
class UiSystem;

namespace detail {
// Advances every animator of the World and runs their events (engine/animator.cpp).
void runAnimators(World& w);
} // namespace detail

struct WorldOptions {
    uint64_t seed = 1;
    std::filesystem::path dataDir; // persistent data folder; empty: settings in memory only
    int screenWidth = 1080, screenHeight = 1920;
    float fixedDeltaTime = 1.f / 60; // one fixed step a tick (see kTick)
    float defaultDeltaTime = 1.f / 60;
    // Frames an asynchronous scene load takes to reach 0.9 progress.
    int asyncLoadFrames = 3;
    bool echoLog = false;

    // Chainable setters: World w(WorldOptions().withSeed(7).withScreen(1000, 1000)).
    WorldOptions& withSeed(uint64_t s) {
        seed = s;
        return *this;
    }
    WorldOptions& withDataDir(std::filesystem::path d) {
        dataDir = std::move(d);
        return *this;
    }
    WorldOptions& withScreen(int w, int h) {
        screenWidth = w;
        screenHeight = h;
        return *this;
    }
    WorldOptions& withEchoLog(bool on = true) {
        echoLog = on;
        return *this;
    }
};

// Templates by resource path ("Load/Warning/warning", "ToyPack/Adam"). A builder fills the root object
// (already named after the last path segment); a root it sets inactive is a template stored inactive.
class TemplateRegistry {
  public:
    using Builder = std::function<void(World&, Object& root)>;
    void add(std::string path, Builder b);
    bool has(std::string_view path) const;
    const Builder* find(std::string_view path) const;
    std::vector<std::string> paths() const;

  private:
    std::map<std::string, Builder, std::less<>> map_;
};

// Scenes by name ("Loading", "Lobby", "Zero", "battle", "zekiPack").
class SceneRegistry {
  public:
    using Builder = std::function<void(World&)>;
    void add(std::string name, Builder b);
    bool has(std::string_view name) const;
    const Builder* find(std::string_view name) const;

  private:
    std::map<std::string, Builder, std::less<>> map_;
};

// An asynchronous scene load. Progress climbs to 0.9 over a few frames; with allowActivation the
// scene is then switched at the end of that frame (progress 1, isDone). Held (allowActivation false)
// it waits at 0.9 until allowed.
struct AsyncLoad {
    std::string scene;
    float progress = 0;
    bool allowActivation = true;
    bool isDone = false;
};

class World {
  public:
    explicit World(WorldOptions opts = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- ticks (the game's loop) ---
    // The length of one tick: 60 a second, the frame rate the game is drawn at on most phones.
    static constexpr float kTick = 1.f / 60;
    // Ticks one frame may run to catch up; a longer frame (a hitch, a gate held shut) loses the rest
    // of its time instead of racing through a burst of ticks.
    static constexpr int kMaxTicksPerFrame = 4;
    // One drawn frame that lasted realSeconds: runs step(kTick) for each whole tick now due and allowed
    // by the gate. Returns the ticks run. A frame that runs none still counts as a frame (frameCount).
    int advance(double realSeconds);
    // Asked before each tick advance() would run; false holds the tick (and the rest of the frame's
    // ticks) for a later frame. Empty: every tick runs. One owner at a time; clear with its own key.
    void setTickGate(const void* owner, std::function<bool()> gate);
    void clearTickGate(const void* owner);
    // Runs at the start of every step, after the frame-start systems. Same ownership as the gate.
    void setTickStart(const void* owner, std::function<void()> start);
    void clearTickStart(const void* owner);
    // Frames advance() spent with a tick due but held by the gate.
    long heldFrames() const { return heldFrames_; }

    // --- frame stepping ---
    void step(float dt);
    void step() { step(opts_.defaultDeltaTime); }
    void runFrames(int frames, float dt = 1.f / 60);
    // Whole frames of dt: seconds / dt rounded up.
    void runFor(float seconds, float dt = 1.f / 60);
    // Steps until cond() is true (checked before each frame); false when maxSeconds passed first.
    bool runUntil(const std::function<bool()>& cond, float maxSeconds, float dt = 1.f / 60);

    float time() const { return static_cast<float>(time_); }
    double timeExact() const { return time_; }
    float deltaTime() const { return inFixed_ ? opts_.fixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return opts_.fixedDeltaTime; }
    long frameCount() const { return frame_; }
    float timeScale = 1;
    float maxDeltaTime = 1.f / 3;

    // --- objects ---
    // A new object, last child of parent (nullptr: a root). An inactive one gets no hooks until shown.
    Object& createObject(std::string name, Object* parent = nullptr, bool active = true);
    // First active object with that name in tree order (roots in creation order, children in order).
    // "A/B/C": the first active A that has an active child path B/C.
    Object* find(std::string_view nameOrPath) const;
    Object* findWithTag(std::string_view tag) const; // first active, tree order
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findComponent(bool includeInactive = false) const {
        for (auto* r : roots_)
            if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* r : roots_) {
            auto v = r->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    // Deferred to the end of the frame (or after delay seconds, then to the end of that frame).
    void destroy(Object& o, float delay = 0);
    void destroy(const ObjectRef& o, float delay = 0);
    void destroy(Component& c);
    // The root object outlives scene loads with its children. Only roots can be kept.
    void keepOnLoad(Object& o);
    bool isKept(const Object& o) const { return o.kept_; }
    const std::vector<Object*>& roots() const { return roots_; }
    int objectCount() const { return objectCount_; }

    // --- templates and scenes ---
    TemplateRegistry& templates() { return templates_; }
    // Builds the template under parent keeping its local pose (worldSpace: its pose is the world pose).
    // The copy is named "<template name>(Clone)" and keeps the template's active state. A missing path
    // is an error in the log and returns nullptr.
    Object* instantiate(std::string_view path, Object* parent = nullptr, bool worldSpace = false);
    Object* instantiate(std::string_view path, Vec3 position, Quat rotation, Object* parent = nullptr);
    // Copies an object: its tree, its components (those that are copy-constructible; others are
    // logged and left out), names, tags, active flags and local poses. Handles in copied fields keep
    // pointing where they pointed, except where a component's remapRefs points them into the copy
    // (the engine's own components do: button and other UI events, scroll content, particle shapes).
    Object* instantiate(const Object& original, Object* parent = nullptr, bool worldSpace = false);
    Object* instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);

    SceneRegistry& scenes() { return scenes_; }
    // At the end of this frame: every object not kept is destroyed, then the scene is built.
    void loadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneLoadPending() const { return !pendingScene_.empty() || pendingAsync_ != nullptr; }

    // --- services ---
    Random& random() { return random_; }
    Log& log() { return log_; }
    Device& device() { return device_; }
    Input& input();    // engine/input.h
    AudioLog& audio(); // engine/audio.h
    // One instance per World of a plain class, made on first use (from World& when it has such a
    // constructor, else default), destroyed with the World after its objects.
    template <class T> T& service() {
        for (auto& [type, p] : services_)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(p.get());
        std::shared_ptr<T> p;
        if constexpr (std::is_constructible_v<T, World&>)
            p = std::make_shared<T>(*this);
        else
            p = std::make_shared<T>();
        T& r = *p;
        services_.emplace_back(std::type_index(typeid(T)), std::move(p));
        return r;
    }
    template <class T> bool hasService() const {
        for (auto& s : services_)
            if (s.first == std::type_index(typeid(T))) return true;
        return false;
    }

    // Pause / resume and quit notices to every component (paused(bool), quitting()).
    void notifyPause(bool paused);
    void notifyQuit();

    const WorldOptions& options() const { return opts_; }

    // --- internal: used by Object, Component and the presentation components ---
    detail::SlotTable* slotTable() const { return slots_; }
    void scheduleCall(Component& c, std::string_view op, float delay, float interval, bool repeating,
                      Arg arg);
    void cancelCalls(Component& c, std::string_view op, bool all);
    bool isCallPending(const Component& c, std::string_view op, bool any) const;
    int pendingCallCount() const;
    RoutineHandle startRoutine(Component& c, Routine::Handle h);
    void stopRoutine(Component& c, RoutineHandle h);
    void stopRoutine(Component& c, Routine::Handle h);
    void stopAllRoutines(Component& c);
    int runningRoutineCount() const;
    bool isRoutineRunning(RoutineHandle h) const;
    // Runs an operation entry on a component, logging a mismatched argument. Returns whether it ran.
    bool invoke(Component& c, const OpEntry& op, const Arg& arg);
    // Calls a hook, turning an escaping exception into an Exception log entry.
    template <class F> void guarded(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportException(c, hook, e.what());
        } catch (...) {
            reportException(c, hook, "unknown exception");
        }
    }
    void reportException(const Component& c, const char* where, const char* what);
    void registerAnimator(Animator* a);
    const std::vector<Animator*>& animators() const { return animators_; }
    void unregisterAnimator(Animator* a);
    // Systems of per-World services (input, UI dispatch, physics, service clients), run in the order
    // added: at the start of each frame, and after the components in each fixed step. They must live
    // as long as the World (a service's own member functions do); one may add another while running.
    std::vector<std::function<void()>>& fixedStepSystems() { return fixedSystems_; }
    std::vector<std::function<void()>>& frameStartSystems() { return frameStartSystems_; }

  private:
    friend class Object;
    friend class Component;

    struct CallEntry {
        double due;
        uint64_t seq;
        Component* target;
        uint32_t slot, gen;
        const OpEntry* op;
        float interval;
        bool repeating;
        bool cancelled;
        Arg arg;
    };
    struct RoutineEntry {
        Routine::Handle h;
        Component* owner;
        uint32_t slot, gen;
        uint64_t id;
        bool dead;
    };
    struct CompSlot {
        Component* c;
        uint32_t slot, gen;
    };
    struct TimedDestroy {
        double due;
        ObjectRef target;
    };

    // tree and lifecycle
    Object& newObject(std::string name, Object* parent, bool active);
    void linkChild(Object* parent, Object* child, int index);
    void unlinkChild(Object* child);
    void setHierarchyActive(Object& o, bool active);
    void markTree(Object& o, bool active);
    void runTreeHooks(Object& o, bool active);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void onAttached(Component& c);
    void destroyNow(Object& o);
    void destroyTreeHooks(Object& o);
    void freeTree(Object& o);
    void removeComponentNow(Component& c);
    void releaseComponent(Component& c);
    bool alive(const Component* c, uint32_t slot, uint32_t gen) const;
    Object* unstage(Object& root, Object* parent, bool worldSpace, const Vec3* pos, const Quat* rot);
    Object* cloneInto(const Object& src, Object* parent, CloneMap& map);
    Object* cloneTree(const Object& original);
    Object* buildTemplate(std::string_view path);

    // frame passes
    void runStartPass();
    void runFixedStep();
    void runCallsPass();
    void runRoutinePass(WaitKind kind);
    void runUpdatePass();
    void runLatePass();
    void runEndOfFrame();
    void resumeRoutine(size_t index);
    void killRoutine(size_t index);
    void flushDestroys();
    void moveStagedToRoots();
    bool inDestructor_ = false;
    void compactComponents();
    void doSceneLoad(const std::string& name);

    WorldOptions opts_;
    detail::SlotTable* slots_;
    Log log_;
    Random random_;
    Device device_;
    TemplateRegistry templates_;
    SceneRegistry scenes_;

    double time_ = 0;
    float deltaTime_ = 0, unscaledDelta_ = 0;
    double fixedAccum_ = 0;
    double tickAccum_ = 0;
    long heldFrames_ = 0;
    const void* gateOwner_ = nullptr;
    std::function<bool()> tickGate_;
    const void* startOwner_ = nullptr;
    std::function<void()> tickStart_;
    long frame_ = 0;
    bool inFixed_ = false;
    bool stepping_ = false;
    bool inEndOfFrame_ = false;

    std::vector<Object*> roots_;
    Object* staging_ = nullptr;
    int objectCount_ = 0;
    int buildDepth_ = 0;

    std::vector<Component*> components_; // every attached component, in the order added
    bool componentsDirty_ = false;
    std::vector<CompSlot> startQueue_;
    std::vector<CompSlot> startBatch_;
    std::vector<Animator*> animators_;

    std::vector<CallEntry> calls_; // binary heap on (due, seq)
    std::vector<CallEntry> callsDeferred_;
    uint64_t callSeq_ = 0;

    std::vector<RoutineEntry> routines_;
    uint64_t routineSeq_ = 0;
    bool routinesDirty_ = false;

    std::vector<ObjectRef> pendingDestroy_;
    std::vector<ObjectRef> destroyBatch_;
    std::vector<ComponentRef> pendingRemove_;
    std::vector<TimedDestroy> timedDestroy_;

    std::string activeScene_;
    std::string pendingScene_;
    std::shared_ptr<AsyncLoad> pendingAsync_;

    std::vector<std::function<void()>> fixedSystems_;
    std::vector<std::function<void()>> frameStartSystems_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
};

} // namespace eng

// The rest of the engine, so that including world.h gives all of it.
#include "engine/input.h"
#include "engine/presentation.h"
#include "engine/ui.h"
