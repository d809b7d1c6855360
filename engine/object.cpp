/*
 * Keeps the scene tree and computes world poses on demand. A transform stores local values alone,
 * so each world-space read climbs the parent links to the root, and a change to a parent shows in
 * its descendants at the next read. Linking and activation go through World, while sibling order
 * is edited here in the parent's list or the world's root list. Named operations go from send,
 * sendUpwards and broadcast through notify, which looks the name up in each component's table and
 * lets World run the entry.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------- transform

Vec3 Transform::position() const {
    // parent() returns null for the staging holder, so an object under construction is treated as
    // a root.
    const Object* p = owner_->parent();
    if (!p) return localPosition;
    const Transform& pt = p->transform();
    // Scale, then rotate, then move: with an unrotated parent at x 10 and scale 2, local x 1 gives
    // world x 12.
    return pt.position() + pt.rotation() * scale(pt.lossyScale(), localPosition);
}

void Transform::setPosition(Vec3 world) {
    const Object* p = owner_->parent();
    if (!p) {
        localPosition = world;
        return;
    }
    const Transform& pt = p->transform();
    // Undoes position() in reverse order: translation, then rotation, then scale below.
    Vec3 local = pt.rotation().inverse() * (world - pt.position());
    Vec3 s = pt.lossyScale();
    // An axis that the parent scales to zero has no inverse; it gets local 0 instead of a division
    // by zero.
    localPosition = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                     s.z != 0 ? local.z / s.z : 0};
}

Quat Transform::rotation() const {
    const Object* p = owner_->parent();
    return p ? p->transform().rotation() * localRotation : localRotation;
}

void Transform::setRotation(Quat world) {
    const Object* p = owner_->parent();
    // Solves parent * local = world for local. Normalizing keeps rounding error from building up
    // in the stored rotation.
    localRotation = p ? (p->transform().rotation().inverse() * world).normalized() : world.normalized();
}

// Multiplies scales axis by axis up the chain and ignores rotations, so the skew of a rotated
// child under an unevenly scaled parent is not represented.
Vec3 Transform::lossyScale() const {
    const Object* p = owner_->parent();
    return p ? scale(p->transform().lossyScale(), localScale) : localScale;
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Squared length: targets closer than about 1e-6 units give no usable direction.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::lookAtFlat(Vec3 target) {
    Vec3 pos = position();
    lookAt({target.x, pos.y, target.z});
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 l = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

// ---------------------------------------------------------------- object

Object::Object(World& w, std::string name) : world_(&w), name_(std::move(name)) {}
Object::~Object() = default;

void Object::setActive(bool on) {
    if (staging_) return;
    activeSelf_ = on;
    // activeSelf_ keeps the object's own setting; the effective state also needs an active parent.
    // Switching on a child of an inactive parent records true but asks World for false.
    bool want = on && (parent_ ? parent_->activeInHierarchy_ : true);
    world_->setHierarchyActive(*this, want);
}

void Object::setParent(Object* p, bool keepWorldPose) {
    if (staging_) return;
    if (p == parent_ || (p == nullptr && parent_ == nullptr)) return;
    // Climbs from the new parent to the top; meeting this object there would close a loop and make
    // the parent walks endless.
    for (const Object* a = p; a; a = a->parent_) {
        if (a == this) {
            world_->log().error("setParent: \"" + name_ + "\" cannot become a child of its own descendant");
            return;
        }
    }
    // The world pose must be read before unlinking, because these getters follow the current
    // parent.
    Vec3 wp = transform_.position();
    Quat wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    bool wasKept = root().kept_;
    world_->unlinkChild(this);
    world_->linkChild(p, this, -1);
    // kept_ is held by roots. An object that becomes a root takes over the flag of the root it
    // left; one placed under a parent clears its own.
    kept_ = p ? false : wasKept;
    if (keepWorldPose) {
        // Runs after linkChild, since both setters convert through the new parent.
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        Vec3 ps = p && !p->staging_ ? p->transform_.lossyScale() : Vec3::one();
        // World scale 6 under a parent of scale 2 gives local 3. Where the parent's scale is 0,
        // the old world value is stored as it is.
        transform_.localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                 ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    bool want = activeSelf_ && (p ? p->activeInHierarchy_ : true);
    world_->setHierarchyActive(*this, want);
}

Object* Object::child(int i) const {
    return i >= 0 && i < static_cast<int>(children_.size()) ? children_[static_cast<size_t>(i)] : nullptr;
}

int Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // An object missing from its list also yields 0, the same as the first place.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Object::setSiblingIndex(int i) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, so i is the final index: moving A to 2 in A, B, C leaves B, C and
    // appends A. Larger values also mean last.
    i = std::clamp(i, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + i, this);
}

bool Object::isChildOf(const Object& ancestor) const {
    for (const Object* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

Object& Object::root() {
    Object* o = this;
    while (o->parent())
        o = o->parent();
    return *o;
}

Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        // Empty segments are skipped, so "A//B" equals "A/B". The first match is final: if the
        // first A has no B, a second A is not tried.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty()) continue;
        const Object* next = nullptr;
        for (auto* ch : cur->children_)
            if (ch->name_ == seg) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Object*>(cur);
}

Object* Object::findDescendant(std::string_view name) const {
    for (auto* ch : children_) {
        if (ch->name_ == name) return ch;
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a shallower one further on.
        if (auto* f = ch->findDescendant(name)) return f;
    }
    return nullptr;
}

static void collectTagged(const Object& o, std::string_view tag, std::vector<Object*>& out) {
    for (int i = 0; i < o.childCount(); ++i) {
        Object* ch = o.child(i);
        if (ch->tag() == tag) out.push_back(ch);
        collectTagged(*ch, tag, out);
    }
}

std::vector<Object*> Object::childrenWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    collectTagged(*this, tag, out);
    return out;
}

std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = parent(); o; o = o->parent())
        p = o->name_ + "/" + p;
    return p;
}

Component* Object::component(int i) const {
    return i >= 0 && i < static_cast<int>(components_.size()) ? components_[static_cast<size_t>(i)].get()
                                                              : nullptr;
}

void Object::attach(std::unique_ptr<Component> c, CloneFn clone) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->world_ = world_;
    raw->cloner_ = clone;
    raw->slot_ = world_->slots_->alloc(raw);
    raw->gen_ = world_->slots_->slots[raw->slot_].gen;
    // The component is owned and listed, with its object, world and slot set, before World is told
    // of it.
    components_.push_back(std::move(c));
    world_->onAttached(*raw);
}

void Object::removeComponent(Component& c) {
    if (c.object_ != this || c.removeQueued_) return;
    // The flag keeps a repeated call from queueing the same component twice.
    c.removeQueued_ = true;
    world_->pendingRemove_.push_back(c.ref());
}

int Object::notify(std::string_view op, const Arg& arg) {
    int n = 0;
    // Uses an index because an operation may add components, which can reallocate the vector and
    // invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->removed_) continue;
        if (const OpEntry* e = c->ops()->find(op)) {
            // Having the entry is enough to count as a receiver; the outcome of invoke is not
            // looked at here.
            world_->invoke(*c, *e, arg);
            ++n;
        }
    }
    return n;
}

namespace {
void logNoReceiver(World& w, const char* how, const Object& o, std::string_view op) {
    w.log().error(std::string(how) + ": nothing on \"" + o.name() + "\" has the operation \"" +
                  std::string(op) + "\"");
}
// Recurses through notify, so a missing receiver is logged once for the whole tree and not per
// object.
int broadcastFrom(Object& o, std::string_view op, const Arg& arg) {
    int n = o.notify(op, arg);
    for (int i = 0; i < o.childCount(); ++i)
        n += broadcastFrom(*o.child(i), op, arg);
    return n;
}
} // namespace

int Object::send(std::string_view op, const Arg& arg) {
    const int n = notify(op, arg);
    if (n == 0) logNoReceiver(*world_, "send", *this, op);
    return n;
}

int Object::sendUpwards(std::string_view op, const Arg& arg) {
    int n = 0;
    // The next parent is read after o's handlers have run, so re-parenting in a handler changes
    // the route.
    for (Object* o = this; o; o = o->parent())
        n += o->notify(op, arg);
    if (n == 0) logNoReceiver(*world_, "sendUpwards", *this, op);
    return n;
}

int Object::broadcast(std::string_view op, const Arg& arg) {
    const int n = broadcastFrom(*this, op, arg);
    if (n == 0) logNoReceiver(*world_, "broadcast", *this, op);
    return n;
}

bool Object::destroyed() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->markedDestroy_) return true;
    return false;
}

} // namespace eng
