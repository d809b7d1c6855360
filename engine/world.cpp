/*
 * Runs a tree of objects and their components frame by frame. step() moves the clock on, then runs
 * fixed steps, delayed calls, routines, updates, late updates and the end-of-frame work, in that
 * order. Hooks may create, stop or destroy things in the middle of all this, so object destruction
 * and scene loads are queued for the end of the frame, and queued calls, starts and routines carry
 * a slot and a generation that are checked before their component is used. Templates and scenes
 * are built under an inactive staging object and moved to their place when the build is done.
 */
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Slack for comparing summed times: when rounding leaves the clock a hair short of a due time, the
// work still runs in this step and not one step later.
constexpr double kTimeEps = 1e-6;

std::string_view lastSegment(std::string_view path) {
    auto p = path.rfind('/');
    return p == std::string_view::npos ? path : path.substr(p + 1);
}

bool callBefore(const auto& a, const auto& b) {
    // std heap is a max-heap: "less" means later
    if (a.due != b.due) return a.due > b.due;
    // Equal due times fall back to the sequence number, so calls due at the same moment run in the
    // order they were scheduled.
    return a.seq > b.seq;
}
} // namespace

// ---------------------------------------------------------------- slots and handles

namespace detail {

// Takes the last freed slot before it grows the table. The generation is left alone: release() has
// already raised it, so a handle to the former occupant does not match the new one.
uint32_t SlotTable::alloc(void* p) {
    uint32_t i;
    if (!freeList.empty()) {
        i = freeList.back();
        freeList.pop_back();
    } else {
        i = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[i].ptr = p;
    return i;
}

// The table is counted so that it can outlast the world, which gives up its own reference as the
// last act of its destructor.
void SlotTable::unref(SlotTable* t) {
    if (--t->refs == 0) delete t;
}

void SlotTable::release(uint32_t index) {
    slots[index].ptr = nullptr;
    // This is what makes old handles stale: an object in slot 5 with generation 2 leaves the slot
    // at generation 3, so the pair (5, 2) matches nothing from then on.
    ++slots[index].gen;
    freeList.push_back(index);
}

HandleBase objectHandle(const Object* o) {
    return HandleBase(o->world_->slotTable(), o->slot_, o->gen_);
}
HandleBase componentHandle(const Component* c) {
    // A component that is not attached yet has no world and no slot, so it gets an empty handle.
    if (!c->world_) return HandleBase();
    return HandleBase(c->world_->slotTable(), c->slot_, c->gen_);
}

double routineWorldTime(World* w) {
    return w ? w->timeExact() : 0;
}
bool routineRunning(World* w, uint64_t id) {
    return w && w->isRoutineRunning(RoutineHandle{id});
}

} // namespace detail

// ---------------------------------------------------------------- registries

void TemplateRegistry::add(std::string path, Builder b) {
    // Adding a path a second time replaces the earlier builder.
    map_[std::move(path)] = std::move(b);
}
bool TemplateRegistry::has(std::string_view path) const {
    return map_.find(path) != map_.end();
}
const TemplateRegistry::Builder* TemplateRegistry::find(std::string_view path) const {
    auto it = map_.find(path);
    return it == map_.end() ? nullptr : &it->second;
}
std::vector<std::string> TemplateRegistry::paths() const {
    std::vector<std::string> out;
    for (auto& [k, v] : map_)
        out.push_back(k);
    return out;
}

void SceneRegistry::add(std::string name, Builder b) {
    map_[std::move(name)] = std::move(b);
}
bool SceneRegistry::has(std::string_view name) const {
    return map_.find(name) != map_.end();
}
const SceneRegistry::Builder* SceneRegistry::find(std::string_view name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- construction

World::World(WorldOptions opts) : opts_(std::move(opts)), slots_(new detail::SlotTable), random_(opts_.seed) {
    log_.echo = opts_.echoLog;
    device_.bindLog(&log_);
    device_.screenWidth = opts_.screenWidth;
    device_.screenHeight = opts_.screenHeight;
    if (!opts_.dataDir.empty()) device_.setDataDir(opts_.dataDir);
    // Staging is made by hand and not by newObject(), so it is neither in roots_ nor in
    // objectCount_. It must stay inactive: that is what holds back the hooks of everything built
    // below it.
    staging_ = new Object(*this, "(staging)");
    staging_->slot_ = slots_->alloc(staging_);
    staging_->gen_ = slots_->slots[staging_->slot_].gen;
    staging_->activeSelf_ = false;
    staging_->staging_ = true;
    components_.reserve(1024);
    calls_.reserve(256);
    callsDeferred_.reserve(64);
    routines_.reserve(128);
    startQueue_.reserve(256);
    startBatch_.reserve(256);
    pendingDestroy_.reserve(64);
    destroyBatch_.reserve(64);
}

World::~World() {
    inDestructor_ = true;
    pendingScene_.clear();
    pendingAsync_.reset();
    // Destroy every object with its hooks; hooks that make new objects get a few more rounds.
    for (int round = 0; round < 8 && (!roots_.empty() || staging_->childCount() > 0); ++round) {
        for (Object* r : std::vector<Object*>(roots_))
            destroy(*r);
        for (Object* r : std::vector<Object*>(staging_->children_))
            destroy(*r);
        flushDestroys();
    }
    // What is left after eight rounds is freed without destroyed() hooks, so a hook that makes a
    // new object each time cannot keep the destructor going forever.
    while (!roots_.empty()) {
        Object* r = roots_.back();
        unlinkChild(r);
        freeTree(*r);
    }
    while (!staging_->children_.empty()) {
        Object* r = staging_->children_.back();
        unlinkChild(r);
        freeTree(*r);
    }
    // Each live entry owns a reference on its coroutine frame. Clearing the list would not give it
    // back; killRoutine() does.
    for (size_t i = 0; i < routines_.size(); ++i)
        if (!routines_[i].dead) killRoutine(i);
    routines_.clear();
    calls_.clear();
    callsDeferred_.clear();
    slots_->release(staging_->slot_);
    delete staging_;
    // Services go from last to first, and after all objects, so a later service can still use an
    // earlier one while it is being destroyed.
    while (!services_.empty())
        services_.pop_back();
    // Slots still in use get a new generation too, so handles that outlive the world find nothing
    // in the table.
    for (auto& s : slots_->slots)
        if (s.ptr) {
            s.ptr = nullptr;
            ++s.gen;
        }
    detail::SlotTable::unref(slots_);
}

// ---------------------------------------------------------------- tree

Object& World::newObject(std::string name, Object* parent, bool active) {
    auto* o = new Object(*this, std::move(name));
    o->slot_ = slots_->alloc(o);
    o->gen_ = slots_->slots[o->slot_].gen;
    o->activeSelf_ = active;
    ++objectCount_;
    Object* p = parent;
    // During a build, an object without a parent goes under staging and not to the roots. It stays
    // inactive there until moveStagedToRoots() takes it out.
    if (!p && buildDepth_ > 0) p = staging_;
    linkChild(p, o, -1);
    // Components attached later get their hooks from onAttached(), which reads the flag set here.
    if (active && (p ? p->activeInHierarchy_ : true)) setHierarchyActive(*o, true);
    return *o;
}

Object& World::createObject(std::string name, Object* parent, bool active) {
    return newObject(std::move(name), parent, active);
}

// An index below 0 or past the end appends: with 3 children, 1 inserts before the second, while -1
// and 7 both add a fourth at the end. Only the links change; the active flags are up to the
// caller.
void World::linkChild(Object* parent, Object* child, int index) {
    auto& list = parent ? parent->children_ : roots_;
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, child);
    child->parent_ = parent;
}

void World::unlinkChild(Object* child) {
    auto& list = child->parent_ ? child->parent_->children_ : roots_;
    auto it = std::find(list.begin(), list.end(), child);
    if (it != list.end()) list.erase(it);
    child->parent_ = nullptr;
}

// Activation is two passes: first every object of the subtree takes its new activeInHierarchy flag,
// then the hooks run in tree order (an object's components, then its children). So a hook sees the
// whole subtree already active (or inactive): an enabled() that looks up a child or another object
// of the same instance finds it. A hook that flips an object that is still to be visited wins: the
// visit skips it.
void World::setHierarchyActive(Object& o, bool active) {
    if (o.activeInHierarchy_ == active) return;
    markTree(o, active);
    runTreeHooks(o, active);
}

void World::markTree(Object& o, bool active) {
    o.activeInHierarchy_ = active;
    for (Object* ch : o.children_) {
        // Going active, a child that is switched off itself keeps its whole branch inactive. Going
        // inactive, only branches that are still active need the visit.
        if (active ? (ch->activeSelf_ && !ch->activeInHierarchy_) : ch->activeInHierarchy_)
            markTree(*ch, active);
    }
}

void World::runTreeHooks(Object& o, bool active) {
    // The size is read again on each turn because a hook may attach components. One attached to an
    // active object has been activated by onAttached() already, and activateComponent() does
    // nothing the second time.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (o.activeInHierarchy_ != active) return; // a hook flipped it back; that call did the rest
        Component& c = *o.components_[i];
        if (active) {
            activateComponent(c);
        } else {
            deactivateComponent(c);
            stopAllRoutines(c);
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        if (o.activeInHierarchy_ != active) return;
        Object* ch = o.children_[i];
        if (ch->activeInHierarchy_ == active && (active || ch->activeSelf_ || ch->routinesOrLive()))
            runTreeHooks(*ch, active);
    }
}

// Brings a component to life: created() runs once in its lifetime, even if the component is
// disabled, and enabled() runs each time it goes live. The flags are set before the hooks, so a
// hook that leads back here does not run them twice.
void World::activateComponent(Component& c) {
    if (c.removed_) return;
    if (!c.createdDone_) {
        c.createdDone_ = true;
        guarded(c, "created", [&] { c.created(); });
    }
    // Checked after created(), not before, since that hook may have switched off the object,
    // disabled the component or removed it.
    if (!c.object_->activeInHierarchy_ || !c.enabled_ || c.live_ || c.removed_) return;
    c.live_ = true;
    guarded(c, "enabled", [&] { c.enabled(); });
    // started() is left to the next runStartPass(). startQueued_ keeps a component that is
    // switched off and on again before that pass from being queued twice.
    if (!c.startedDone_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back({&c, c.slot_, c.gen_});
    }
}

void World::deactivateComponent(Component& c) {
    // disabled() is the counterpart of enabled(): a component that never went live does not get
    // it.
    if (!c.live_) return;
    c.live_ = false;
    guarded(c, "disabled", [&] { c.disabled(); });
}

void World::onAttached(Component& c) {
    c.listIndex_ = components_.size();
    components_.push_back(&c);
    // On an inactive object nothing runs yet, not even created(); that waits until the object is
    // first activated.
    if (c.object_->activeInHierarchy_) activateComponent(c);
}

// Compares c without dereferencing it, so it can be asked about a component that has been freed.
// The generation tells a new component at the same address from the old one.
bool World::alive(const Component* c, uint32_t slot, uint32_t gen) const {
    return slots_->get(slot, gen) == c;
}

void World::keepOnLoad(Object& o) {
    if (o.parent()) {
        log_.warning("keepOnLoad: \"" + o.name() + "\" is not a root object; only roots outlive scene loads");
        return;
    }
    // doSceneLoad() reads this mark and spares the root together with everything below it.
    o.kept_ = true;
}

static bool pathMatch(const Object& o, std::string_view rest, Object*& out) {
    Object* t = o.findChild(rest);
    if (t && t->activeInHierarchy()) {
        out = t;
        return true;
    }
    return false;
}

namespace {
// Visits an object before its children and stops as soon as f returns true. An inactive object
// ends its branch, since nothing below it can be active.
template <class F> bool dfsActive(Object& o, F& f) {
    if (!o.activeInHierarchy()) return false;
    if (f(o)) return true;
    for (int k = 0; k < o.childCount(); ++k)
        if (dfsActive(*o.child(k), f)) return true;
    return false;
}
} // namespace

// The first name of a path may match at any depth, not just at a root. "A/B/C" looks for an active
// "A" anywhere and asks it for "B/C"; if that fails, the search goes on to the next "A". Leading
// slashes are dropped, so "/A" means the same as "A". Staged objects are not found, as staging is
// not a root.
Object* World::find(std::string_view name) const {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (name.empty()) return nullptr;
    Object* found = nullptr;
    auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = name.substr(0, slash), rest = name.substr(slash + 1);
        auto f = [&](Object& o) { return o.name() == first && pathMatch(o, rest, found); };
        for (Object* r : roots_)
            if (dfsActive(*r, f)) return found;
        return nullptr;
    }
    auto f = [&](Object& o) {
        if (o.name() != name) return false;
        found = &o;
        return true;
    };
    for (Object* r : roots_)
        if (dfsActive(*r, f)) return found;
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    Object* found = nullptr;
    auto f = [&](Object& o) {
        if (o.tag() != tag) return false;
        found = &o;
        return true;
    };
    for (Object* r : roots_)
        if (dfsActive(*r, f)) return found;
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    auto f = [&](Object& o) {
        if (o.tag() == tag) out.push_back(&o);
        // Returning false after a match keeps the walk going through every active object.
        return false;
    };
    for (Object* r : roots_)
        dfsActive(*r, f);
    return out;
}

// ---------------------------------------------------------------- destruction

void World::destroy(Object& o, float delay) {
    if (o.staging_) return;
    // The delay runs on the scaled game clock. The object is not marked meanwhile, so a direct
    // destroy() still takes effect at once, and the stored ref then finds nothing when its time
    // comes.
    if (delay > 0) {
        timedDestroy_.push_back({time_ + delay, o.ref()});
        return;
    }
    // The mark keeps an object from being queued twice. It stays in the tree and goes on running
    // until flushDestroys() takes it.
    if (o.markedDestroy_) return;
    o.markedDestroy_ = true;
    pendingDestroy_.push_back(o.ref());
}

void World::destroy(const ObjectRef& o, float delay) {
    if (Object* p = o.get()) destroy(*p, delay);
}

void World::destroy(Component& c) {
    c.object().removeComponent(c);
}

// Hooks run here may queue more, so each round takes the lists as they are and leaves new entries
// to the next one. After 64 rounds the rest waits for the next flush. Refs make overlaps harmless:
// if a parent and its child are both queued, the child goes with the parent and its own ref then
// gives null.
void World::flushDestroys() {
    for (int round = 0; round < 64 && (!pendingDestroy_.empty() || !pendingRemove_.empty()); ++round) {
        destroyBatch_.swap(pendingDestroy_);
        for (auto& r : destroyBatch_)
            if (Object* o = r.get()) destroyNow(*o);
        destroyBatch_.clear();
        std::vector<ComponentRef> removes;
        removes.swap(pendingRemove_);
        for (auto& r : removes)
            if (Component* c = r.get()) removeComponentNow(*c);
    }
}

// disabled() comes first, then destroyed(), both while the whole subtree is still linked and
// allocated, so a hook can still reach its parent and children. Only then is the memory freed.
void World::destroyNow(Object& o) {
    setHierarchyActive(o, false);
    destroyTreeHooks(o);
    unlinkChild(&o);
    freeTree(o);
}

void World::destroyTreeHooks(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        stopAllRoutines(c);
        // destroyed() is the counterpart of created(): a component on an object that was never
        // active gets neither. destroyNotified_ keeps it to one call.
        if (c.createdDone_ && !c.destroyNotified_) {
            c.destroyNotified_ = true;
            guarded(c, "destroyed", [&] { c.destroyed(); });
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i)
        destroyTreeHooks(*o.children_[i]);
}

// Frees a subtree without destroyed() hooks, children first. The caller must have unlinked o, or
// its parent keeps a dangling pointer; for children, the pop below does that before the recursion.
void World::freeTree(Object& o) {
    while (!o.children_.empty()) {
        Object* ch = o.children_.back();
        o.children_.pop_back();
        ch->parent_ = nullptr;
        freeTree(*ch);
    }
    // All slots are released before clear() deletes the components, so no handle leads to one that
    // is half destroyed.
    for (auto& c : o.components_)
        releaseComponent(*c);
    o.components_.clear();
    slots_->release(o.slot_);
    --objectCount_;
    delete &o;
}

void World::releaseComponent(Component& c) {
    c.removed_ = true;
    c.live_ = false;
    stopAllRoutines(c);
    // Leaves a null hole and does not erase, because a pass may be walking components_ by index
    // right now. compactComponents() closes the hole at the end of the frame.
    if (c.listIndex_ < components_.size() && components_[c.listIndex_] == &c)
        components_[c.listIndex_] = nullptr;
    componentsDirty_ = true;
    slots_->release(c.slot_);
}

void World::removeComponentNow(Component& c) {
    Object& o = *c.object_;
    deactivateComponent(c);
    stopAllRoutines(c);
    // Set before destroyed() runs, so that hook can no longer schedule calls or start routines on
    // this component: scheduleCall() and startRoutine() both refuse a removed one.
    c.removed_ = true;
    if (c.createdDone_ && !c.destroyNotified_) {
        c.destroyNotified_ = true;
        guarded(c, "destroyed", [&] { c.destroyed(); });
    }
    // The position is looked up only now, as the hooks above may have changed the list.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (o.components_[i].get() == &c) {
            releaseComponent(c);
            o.components_.erase(o.components_.begin() + static_cast<long>(i));
            return;
        }
    }
}

// Closes the holes and keeps the order, so components go on updating in the order they were
// attached: [A, null, C] becomes [A, C] and C's listIndex_ goes from 2 to 1. It must not run
// during a pass, which would then skip components.
void World::compactComponents() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    size_t w = 0;
    for (size_t r = 0; r < components_.size(); ++r) {
        Component* c = components_[r];
        if (!c) continue;
        c->listIndex_ = w;
        components_[w++] = c;
    }
    components_.resize(w);
}

// ---------------------------------------------------------------- templates and scenes

void World::moveStagedToRoots() {
    if (staging_->children_.empty()) return;
    // All of them become roots before any hook runs, so hooks of one find the others by name.
    std::vector<ObjectRef> staged;
    for (Object* o : staging_->children_) {
        o->parent_ = nullptr;
        roots_.push_back(o);
        staged.push_back(o->ref());
    }
    staging_->children_.clear();
    // All staged roots are marked active before the first hook runs, because find() passes over
    // inactive objects. The refs cover objects that an earlier hook has freed.
    for (auto& r : staged)
        if (Object* o = r.get(); o && o->activeSelf_ && !o->parent_) markTree(*o, true);
    for (auto& r : staged)
        if (Object* o = r.get(); o && o->activeInHierarchy_) runTreeHooks(*o, true);
}

Object* World::unstage(Object& root, Object* parent, bool worldSpace, const Vec3* pos, const Quat* rot) {
    if (pos) root.transform_.localPosition = *pos;
    if (rot) root.transform_.localRotation = *rot;
    // Inside an outer build, a result without a parent stays in staging, so its hooks wait until
    // the outermost build is done.
    Object* target = parent ? parent : (buildDepth_ > 0 ? staging_ : nullptr);
    // The next two calls can run hooks. Should one of them free root, the ref makes the result
    // null, where the plain pointer would dangle.
    ObjectRef keep = root.ref();
    root.setParent(target, worldSpace || pos || rot);
    // Objects the builder made without a parent are still in staging next to root; they become
    // roots here.
    if (buildDepth_ == 0) moveStagedToRoots();
    return keep.get();
}

Object* World::buildTemplate(std::string_view path) {
    const auto* b = templates_.find(path);
    if (!b) {
        log_.error("instantiate: no template at \"" + std::string(path) + "\"");
        return nullptr;
    }
    // A counter and not a flag, because a builder may instantiate other templates: only when the
    // outermost build ends does it return to 0.
    ++buildDepth_;
    Object& root = newObject(std::string(lastSegment(path)), staging_, true);
    ObjectRef r = root.ref();
    try {
        (*b)(*this, root);
    } catch (const std::exception& e) {
        // A builder that throws does not cancel the instance. The root is still returned, with
        // whatever was built up to that point.
        log_.exception(std::string("template \"") + std::string(path) + "\" failed: " + e.what());
    }
    --buildDepth_;
    if (!r) return nullptr;
    // For the path "ui/panels/Shop" the root is made as "Shop" and ends up as "Shop(Clone)".
    root.setName(root.name() + "(Clone)");
    return &root;
}

Object* World::instantiate(std::string_view path, Object* parent, bool worldSpace) {
    Object* root = buildTemplate(path);
    return root ? unstage(*root, parent, worldSpace, nullptr, nullptr) : nullptr;
}

Object* World::instantiate(std::string_view path, Vec3 position, Quat rotation, Object* parent) {
    Object* root = buildTemplate(path);
    return root ? unstage(*root, parent, true, &position, &rotation) : nullptr;
}

// Copies the object before its children, so each copy has its parent ready, and records every pair
// of original and copy in the map. Everything lands under staging, so no hook sees a half-copied
// tree.
Object* World::cloneInto(const Object& src, Object* parent, CloneMap& map) {
    Object& o = newObject(src.name_, parent, src.activeSelf_);
    map.pairs.emplace_back(&src, &o);
    o.tag_ = src.tag_;
    o.transform_.localPosition = src.transform_.localPosition;
    o.transform_.localRotation = src.transform_.localRotation;
    o.transform_.localScale = src.transform_.localScale;
    for (size_t i = 0; i < src.components_.size(); ++i) {
        const Component& c = *src.components_[i];
        if (!c.cloner_) {
            log_.error(std::string("instantiate: a component of class ") + c.ops()->className + " on \"" +
                       src.name_ + "\" cannot be copied; left out");
            continue;
        }
        o.attach(c.cloner_(c), c.cloner_);
    }
    for (size_t i = 0; i < src.children_.size(); ++i)
        cloneInto(*src.children_[i], &o, map);
    return &o;
}

Object* World::cloneTree(const Object& original) {
    CloneMap map;
    ++buildDepth_;
    Object* root = cloneInto(original, staging_, map);
    // Waits until the whole tree is copied, because a component may refer to an object that comes
    // later in the tree and would not be in the map yet.
    for (auto& [orig, copy] : map.pairs)
        for (auto& c : copy->components_)
            guarded(*c, "remapRefs", [&] { c->remapRefs(map); });
    --buildDepth_;
    root->setName(original.name() + "(Clone)");
    return root;
}

Object* World::instantiate(const Object& original, Object* parent, bool worldSpace) {
    Object* root = cloneTree(original);
    // The copy takes over the original's world position and rotation in place of the local ones;
    // the scale stays the local one set by cloneInto().
    if (worldSpace) {
        root->transform_.localPosition = original.transform().position();
        root->transform_.localRotation = original.transform().rotation();
    }
    return unstage(*root, parent, worldSpace, nullptr, nullptr);
}

Object* World::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    Object* root = cloneTree(original);
    return unstage(*root, parent, true, &position, &rotation);
}

void World::loadScene(std::string_view name) {
    if (!scenes_.has(name)) {
        log_.error("loadScene: no scene \"" + std::string(name) + "\"");
        return;
    }
    // Only the name is kept; the load itself happens in runEndOfFrame(). Of several requests in
    // one frame the last one wins.
    pendingScene_ = std::string(name);
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    op->scene = std::string(name);
    if (!scenes_.has(name)) {
        log_.error("loadSceneAsync: no scene \"" + std::string(name) + "\"");
        return op;
    }
    // Replaces an earlier asynchronous load that is still waiting; the progress of that one then
    // stands still.
    pendingAsync_ = op;
    return op;
}

void World::doSceneLoad(const std::string& name) {
    const auto* b = scenes_.find(name);
    if (!b) {
        log_.error("loadScene: no scene \"" + name + "\"");
        return;
    }
    for (Object* r : std::vector<Object*>(roots_))
        if (!r->kept_) destroy(*r);
    // Flushed at once, so the old scene's disabled() and destroyed() hooks are done before the new
    // scene is built, and activeScene_ still holds the old name while they run.
    flushDestroys();
    activeScene_ = name;
    ++buildDepth_;
    try {
        (*b)(*this);
    } catch (const std::exception& e) {
        log_.exception("scene \"" + name + "\" failed: " + e.what());
    }
    --buildDepth_;
    if (buildDepth_ == 0) moveStagedToRoots();
}

// ---------------------------------------------------------------- calls by name

bool World::invoke(Component& c, const OpEntry& op, const Arg& arg) {
    bool ran = false;
    guarded(c, "operation", [&] { ran = op.invoke(c, arg); });
    if (!ran)
        log_.error("operation \"" + std::string(op.name) + "\" of " + c.ops()->className + " on \"" +
                   c.name() + "\" takes " + op.paramKind + ", was given " + argKindName(arg));
    return ran;
}

void World::reportException(const Component& c, const char* where, const char* what) {
    log_.exception(std::string(what), std::string(c.ops()->className) + "." + where + " on \"" +
                                          (c.object_ ? c.object_->name() : std::string("?")) + "\"");
}

void World::scheduleCall(Component& c, std::string_view op, float delay, float interval, bool repeating,
                         Arg arg) {
    // The operation is looked up when the call is scheduled, so an unknown name is reported to the
    // caller now and not when the call falls due.
    const OpEntry* e = c.ops()->find(op);
    if (!e) {
        log_.error("delayed call: " + std::string(c.ops()->className) + " on \"" + c.name() +
                   "\" has no operation \"" + std::string(op) + "\"");
        return;
    }
    if (c.removed_) return;
    if (delay < 0) delay = 0;
    // An interval of 0 would leave the due time where it is on every repeat, and a negative one
    // would move it backwards.
    if (repeating && interval < 1e-4f) interval = 1e-4f;
    calls_.push_back(CallEntry{time_ + delay, callSeq_++, &c, c.slot_, c.gen_, e, interval, repeating, false,
                               std::move(arg)});
    std::push_heap(calls_.begin(), calls_.end(),
                   [](const CallEntry& a, const CallEntry& b) { return callBefore(a, b); });
}

// Calls are only marked, since taking entries out of the middle would break the heap order;
// runCallsPass() drops them when they come up. The deferred list is searched too, because an
// operation may cancel during a pass, while calls are parked there.
void World::cancelCalls(Component& c, std::string_view op, bool all) {
    auto match = [&](CallEntry& e) {
        if (e.target == &c && e.slot == c.slot_ && e.gen == c.gen_ && (all || e.op->name == op))
            e.cancelled = true;
    };
    for (auto& e : calls_)
        match(e);
    for (auto& e : callsDeferred_)
        match(e);
}

bool World::isCallPending(const Component& c, std::string_view op, bool any) const {
    auto match = [&](const CallEntry& e) {
        return !e.cancelled && e.target == &c && e.slot == c.slot_ && e.gen == c.gen_ &&
               (any || e.op->name == op);
    };
    return std::any_of(calls_.begin(), calls_.end(), match) ||
           std::any_of(callsDeferred_.begin(), callsDeferred_.end(), match);
}

int World::pendingCallCount() const {
    // Calls whose target is gone stay in the heap until they fall due, so they have to be left out
    // of the count here.
    int n = 0;
    for (auto& e : calls_)
        if (!e.cancelled && alive(e.target, e.slot, e.gen)) ++n;
    return n;
}

void World::runCallsPass() {
    if (!timedDestroy_.empty()) {
        // Expired timers only pass their object on to destroy(); it goes in the flush at the end
        // of this frame. After an erase the index stays, as the next entry has moved into its
        // place.
        for (size_t i = 0; i < timedDestroy_.size();) {
            if (timedDestroy_[i].due <= time_ + kTimeEps) {
                ObjectRef r = std::move(timedDestroy_[i].target);
                timedDestroy_.erase(timedDestroy_.begin() + static_cast<long>(i));
                destroy(r);
            } else {
                ++i;
            }
        }
    }
    auto cmp = [](const CallEntry& a, const CallEntry& b) { return callBefore(a, b); };
    // Calls scheduled during this pass get this number or a higher one and wait for the next pass,
    // even if they are already due. If callSeq_ is 40, a call made by a running operation gets 40
    // and is set aside. Without this, an operation that schedules itself with no delay would keep
    // the loop going forever.
    const uint64_t limit = callSeq_;
    while (!calls_.empty() && calls_.front().due <= time_ + kTimeEps) {
        std::pop_heap(calls_.begin(), calls_.end(), cmp);
        CallEntry e = std::move(calls_.back());
        calls_.pop_back();
        if (e.cancelled || !alive(e.target, e.slot, e.gen)) continue;
        if (e.seq >= limit) {
            callsDeferred_.push_back(std::move(e));
            continue;
        }
        if (e.repeating) {
            // The next time counts from the due time and not from the clock, so repeats do not
            // drift: due at 1.0 with interval 0.5 but run at 1.02, the next is due at 1.5. It is
            // queued before the operation runs, so the operation can cancel its own repetition.
            calls_.push_back(CallEntry{e.due + e.interval, callSeq_++, e.target, e.slot, e.gen, e.op,
                                       e.interval, true, false, e.arg});
            std::push_heap(calls_.begin(), calls_.end(), cmp);
        }
        invoke(*e.target, *e.op, e.arg);
    }
    for (auto& e : callsDeferred_) {
        calls_.push_back(std::move(e));
        std::push_heap(calls_.begin(), calls_.end(), cmp);
    }
    callsDeferred_.clear();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Component& c, Routine::Handle h) {
    if (!h) return {};
    auto& p = h.promise();
    if (p.done) {
        log_.warning("startRoutine: the routine on \"" + c.name() + "\" has finished; it cannot run again");
        return {};
    }
    // Starting a routine that is already running changes nothing and gives back its current
    // handle.
    if (p.runId) return {p.runId};
    if (!c.object_->activeInHierarchy_ || c.removed_) {
        log_.error("startRoutine: " + std::string(c.ops()->className) + " on \"" + c.name() +
                   "\" is inactive; the routine was not started");
        return {};
    }
    uint64_t id = ++routineSeq_;
    p.runId = id;
    p.world = this;
    // This reference belongs to the entry in routines_; killRoutine() gives it back.
    Routine::retain(h);
    routines_.push_back(RoutineEntry{h, &c, c.slot_, c.gen_, id, false});
    ++c.routineCount_;
    // The first part runs right here, before startRoutine() returns, so the routine may already be
    // finished when the caller gets the handle. A routine that was stopped and started again from
    // within its own step is still executing and must not be resumed; it goes on at its next wait.
    if (!p.executing) resumeRoutine(routines_.size() - 1);
    return {id};
}

void World::resumeRoutine(size_t index) {
    Routine::Handle h = routines_[index].h;
    auto& p = h.promise();
    // Keeps the frame pass from resuming the routine a second time in this frame.
    p.lastFrame = frame_;
    Routine::retain(h); // the frame stays alive through this step even if every owner lets go
    p.executing = true;
    // The step below may start other routines and so move routines_ in memory. That is why the
    // code copies what it needs and goes through the index afterwards; the index stays good
    // because entries are erased only at the end of a routine pass.
    Component* owner = routines_[index].owner;
    h.resume();
    p.executing = false;
    if (p.error) {
        std::exception_ptr err = p.error;
        p.error = nullptr;
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The step may have destroyed its own owner, so the owner is used for the report only if
        // it is still alive.
        if (!routines_[index].dead && alive(owner, routines_[index].slot, routines_[index].gen))
            reportException(*owner, "routine", what.c_str());
        else
            log_.exception(what, "routine");
    }
    if (p.done && !routines_[index].dead) killRoutine(index);
    Routine::release(h);
}

void World::killRoutine(size_t index) {
    RoutineEntry& e = routines_[index];
    if (e.dead) return;
    // The entry is only marked and stays in its place, so loops over routines_ keep their indices.
    // runRoutinePass() erases it later.
    e.dead = true;
    routinesDirty_ = true;
    if (alive(e.owner, e.slot, e.gen)) --e.owner->routineCount_;
    e.h.promise().runId = 0;
    // The handle is taken out of the entry before the release, because that may destroy the
    // coroutine frame. Destructors of its locals can then start or stop routines, and e may no
    // longer be a valid reference.
    Routine::Handle h = e.h;
    e.h = {};
    Routine::release(h);
}

void World::stopRoutine(Component& c, RoutineHandle rh) {
    if (!rh) return;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (!routines_[i].dead && routines_[i].id == rh.id && routines_[i].owner == &c) killRoutine(i);
}

void World::stopRoutine(Component& c, Routine::Handle h) {
    if (!h || !h.promise().runId) return;
    stopRoutine(c, RoutineHandle{h.promise().runId});
}

void World::stopAllRoutines(Component& c) {
    // The counter spares a scan of all routines for the many components that have none.
    if (c.routineCount_ <= 0) return;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (!routines_[i].dead && routines_[i].owner == &c && routines_[i].slot == c.slot_ &&
            routines_[i].gen == c.gen_)
            killRoutine(i);
    c.routineCount_ = 0;
}

bool World::isRoutineRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& e : routines_)
        if (!e.dead && e.id == h.id) return true;
    return false;
}

int World::runningRoutineCount() const {
    int n = 0;
    for (auto& e : routines_)
        if (!e.dead) ++n;
    return n;
}

void World::runRoutinePass(WaitKind kind) {
    // Routines started during this pass lie past n and are left out; startRoutine() has already
    // run their first part.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.dead) continue;
        if (!alive(e.owner, e.slot, e.gen)) {
            killRoutine(i);
            continue;
        }
        auto& p = e.h.promise();
        if (p.executing) continue;
        bool ready = false;
        if (kind == WaitKind::Frame) {
            // At most one resume per frame in this pass: a routine that was resumed in a fixed
            // step and now waits for a frame goes on in the next one.
            if (p.lastFrame == frame_) continue;
            switch (p.waitKind) {
            case WaitKind::Frame:
                ready = true;
                break;
            case WaitKind::Time:
                ready = time_ + kTimeEps >= p.wakeAt;
                break;
            case WaitKind::Until:
                ready = !p.until || p.until();
                break;
            default:
                break;
            }
        } else {
            // The other kinds have no check against the frame, so a routine that waits for fixed
            // steps is resumed once in each of them, even when several fall into one frame.
            ready = p.waitKind == kind;
        }
        if (ready) {
            // Dropped before the resume, so whatever the condition captured is let go and the next
            // wait starts without it.
            if (p.waitKind == WaitKind::Until) p.until = nullptr;
            resumeRoutine(i);
        }
    }
    if (routinesDirty_) {
        routinesDirty_ = false;
        std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead; });
    }
}

// ---------------------------------------------------------------- the frame

void World::runStartPass() {
    if (startQueue_.empty()) return;
    // Works on a swapped list, so components that go live inside started() wait for the next start
    // pass.
    startBatch_.swap(startQueue_);
    for (auto& e : startBatch_) {
        if (!alive(e.c, e.slot, e.gen)) continue;
        Component& c = *e.c;
        // Cleared before the checks, so a component that is not live now can be queued again when
        // it is next activated.
        c.startQueued_ = false;
        if (c.startedDone_ || !c.live_) continue;
        c.startedDone_ = true;
        guarded(c, "started", [&] { c.started(); });
    }
    startBatch_.clear();
}

void World::runFixedStep() {
    inFixed_ = true;
    runStartPass();
    // Components attached during the pass lie past n and wait for the next one. The list does not
    // shrink while passes run, so indices below n stay valid; removed components show up as null.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && c->startedDone_ && !(c->idlePasses_ & Component::kIdleFixed))
            guarded(*c, "fixedStep", [&] { c->fixedStep(); });
    }
    runRoutinePass(WaitKind::FixedStep);
    for (size_t i = 0; i < fixedSystems_.size(); ++i)
        fixedSystems_[i]();
    inFixed_ = false;
}

void World::runUpdatePass() {
    runStartPass();
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && c->startedDone_ && !(c->idlePasses_ & Component::kIdleUpdate))
            guarded(*c, "update", [&] { c->update(); });
    }
}

void World::runLatePass() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->live_ && c->startedDone_ && !(c->idlePasses_ & Component::kIdleLate))
            guarded(*c, "lateUpdate", [&] { c->lateUpdate(); });
    }
    detail::runAnimators(*this);
}

void World::runEndOfFrame() {
    runRoutinePass(WaitKind::EndOfFrame);
    inEndOfFrame_ = true;
    flushDestroys();
    if (!pendingScene_.empty()) {
        std::string name;
        // Taken out before the load, so a loadScene() made by the old scene's hooks or by the new
        // scene's builder is kept for the next frame.
        name.swap(pendingScene_);
        // A direct load replaces an asynchronous one still waiting: it would otherwise switch scenes
        // again later, and hold everything that waits for loads to end until then.
        pendingAsync_.reset();
        doSceneLoad(name);
    } else if (pendingAsync_) {
        auto op = pendingAsync_;
        // Progress goes to 0.9 in equal parts: with asyncLoadFrames at 3 it is 0.3, 0.6, then 0.9,
        // and the scene switches in that third frame if allowActivation is set. Otherwise it stays
        // at 0.9 until it is.
        float stepUp = 0.9f / static_cast<float>(std::max(1, opts_.asyncLoadFrames));
        op->progress = std::min(0.9f, op->progress + stepUp);
        if (op->progress >= 0.9f - 1e-6f && op->allowActivation) {
            // Reset before the load, so an asynchronous load requested while the scene is being
            // built is not lost.
            pendingAsync_.reset();
            doSceneLoad(op->scene);
            op->progress = 1;
            op->isDone = true;
        }
    }
    inEndOfFrame_ = false;
    compactComponents();
}

void World::step(float dt) {
    if (stepping_) {
        log_.error("World::step called from inside a frame; ignored");
        return;
    }
    // Clears the flag on every way out, exceptions included; a flag left set would make each later
    // step() refuse to run.
    struct Stepping {
        bool& flag;
        explicit Stepping(bool& f) : flag(f) { flag = true; }
        ~Stepping() { flag = false; }
    } guard(stepping_);
    if (dt < 0) dt = 0;
    unscaledDelta_ = dt;
    // The cap comes before the scale: with a cap of 0.1 and a scale of 2, a dt of 0.5 gives 0.2.
    // unscaledDelta_ keeps the full 0.5.
    deltaTime_ = std::min(dt, maxDeltaTime) * timeScale;
    time_ += deltaTime_;
    ++frame_;
    log_.frame = frame_;
    device_.advance(frame_);
    for (size_t i = 0; i < frameStartSystems_.size(); ++i)
        frameStartSystems_[i]();
    if (tickStart_) {
        auto start = tickStart_; // the hook may clear itself
        start();
    }

    fixedAccum_ += deltaTime_;
    const double fdt = opts_.fixedDeltaTime;
    // Time that does not fill a fixed step is carried over: with steps of 0.02, a delta of 0.05
    // runs two and leaves 0.01. At most 50 run in one frame; the rest stays in fixedAccum_.
    for (int guard = 0; fixedAccum_ + kTimeEps >= fdt && guard < 50; ++guard) {
        fixedAccum_ -= fdt;
        runFixedStep();
    }
    // The tolerance lets a step run a hair early, which can leave a tiny negative remainder.
    if (fixedAccum_ < 0) fixedAccum_ = 0;

    runCallsPass();
    runRoutinePass(WaitKind::Frame);
    runUpdatePass();
    runLatePass();
    runEndOfFrame();
}

// Turns real time into whole ticks of kTick and returns how many ran; what does not fill a tick is
// kept for the next call.
int World::advance(double realSeconds) {
    if (stepping_) {
        log_.error("World::advance called from inside a frame; ignored");
        return 0;
    }
    // The backlog is capped at kMaxTicksPerFrame ticks, so after a long stall the surplus is
    // dropped and not caught up. Negative input counts as 0.
    tickAccum_ = std::min(tickAccum_ + std::max(0.0, realSeconds), double(kTick) * kMaxTicksPerFrame);
    int ran = 0;
    bool held = false;
    while (tickAccum_ + kTimeEps >= kTick) {
        // Asked before every single tick. When the gate refuses, the time stays in tickAccum_, up
        // to the cap above, and is tried again on the next call.
        if (tickGate_) {
            auto gate = tickGate_; // the gate may clear itself
            if (!gate()) {
                held = true;
                break;
            }
        }
        tickAccum_ -= kTick;
        step(kTick);
        ++ran;
    }
    if (tickAccum_ < 0) tickAccum_ = 0;
    // Counts calls in which the gate refused, even if some ticks ran before it did.
    if (held) ++heldFrames_;
    if (ran == 0) {
        // A frame drawn without a tick: frame counts (message delays, per-frame caches) still move on.
        ++frame_;
        log_.frame = frame_;
    }
    return ran;
}

void World::setTickGate(const void* owner, std::function<bool()> gate) {
    gateOwner_ = owner;
    tickGate_ = std::move(gate);
}
void World::clearTickGate(const void* owner) {
    // Only the owner that set the current gate can clear it, so a late clear from an earlier owner
    // does not remove its successor's gate.
    if (gateOwner_ != owner) return;
    gateOwner_ = nullptr;
    tickGate_ = nullptr;
}
void World::setTickStart(const void* owner, std::function<void()> start) {
    startOwner_ = owner;
    tickStart_ = std::move(start);
}
void World::clearTickStart(const void* owner) {
    // The same ownership rule as in clearTickGate().
    if (startOwner_ != owner) return;
    startOwner_ = nullptr;
    tickStart_ = nullptr;
}

void World::runFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        step(dt);
}

void World::runFor(float seconds, float dt) {
    if (dt <= 0) return;
    // Rounds up to whole frames: 1 second at 0.3 gives 4. The small deduction keeps a quotient
    // that rounding has put just above 4 from becoming 5.
    int frames = static_cast<int>(std::ceil(static_cast<double>(seconds) / dt - 1e-6));
    for (int i = 0; i < frames; ++i)
        step(dt);
}

// Tests cond before the first step, so it can return true without running a frame, and once more
// after the last step before it gives up. The limit is measured on the scaled clock.
bool World::runUntil(const std::function<bool()>& cond, float maxSeconds, float dt) {
    double end = time_ + maxSeconds;
    for (;;) {
        if (cond()) return true;
        if (time_ + kTimeEps >= end || dt <= 0) return false;
        step(dt);
    }
}

void World::notifyPause(bool paused) {
    device_.paused = paused;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_) guarded(*c, "paused", [&] { c->paused(paused); });
}

void World::notifyQuit() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_) guarded(*c, "quitting", [&] { c->quitting(); });
}

void World::registerAnimator(Animator* a) {
    animators_.push_back(a);
}
void World::unregisterAnimator(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    // Set to null and not erased, so the other animators keep their indices; code that walks the
    // list has to skip nulls.
    if (it != animators_.end()) *it = nullptr;
}

} // namespace eng
