/*
 * Answers ray queries against boxes, spheres and capsules, and runs a fixed step that moves
 * bodies, separates colliders and reports contacts. Colliders and bodies enter the Physics service
 * in created() and leave it in their destructors, as it holds plain pointers to them. Rays test
 * the shape itself, whereas contacts use world-aligned bounding boxes alone. The step integrates
 * motion, gathers enabled colliders, pushes overlapping pairs apart, then compares the pairs with
 * contacts_ from the previous step to find what began and ended. Handlers run last, once the new
 * contact set is stored.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace eng {

namespace {
// Radii grow by the largest axis scale, so spheres and capsule ends stay round under uneven
// scaling.
float maxAbs(Vec3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

Vec3 axisOf(int d) {
    return d == 0 ? Vec3::right() : d == 2 ? Vec3::forward() : Vec3::up();
}

// Distance along a unit direction to the near surface; a negative result means no hit. From z -5
// toward +z at a unit sphere on the origin: b is -5, cc 24, h 1, so the result is 4.
float raySphere(Vec3 ro, Vec3 rd, Vec3 c, float r) {
    Vec3 oc = ro - c;
    float b = dot(oc, rd);
    float cc = dot(oc, oc) - r * r;
    if (cc < 0) return -1; // inside
    float h = b * b - cc;
    if (h < 0) return -1;
    return -b - std::sqrt(h);
}

float rayCapsule(Vec3 ro, Vec3 rd, Vec3 a, Vec3 b, float r) {
    Vec3 ba = b - a, oa = ro - a;
    float baba = dot(ba, ba);
    // Coinciding end points leave no axis to work with, so the capsule is treated as a sphere.
    if (baba < 1e-10f) return raySphere(ro, rd, a, r);
    float bard = dot(ba, rd), baoa = dot(ba, oa), rdoa = dot(rd, oa), oaoa = dot(oa, oa);
    float A = baba - bard * bard, B = baba * rdoa - baoa * bard, C = baba * oaoa - baoa * baoa - r * r * baba;
    float best = -1;
    // A near zero means the ray runs parallel to the axis, where dividing by A would blow up; the
    // end spheres alone decide then.
    if (A > 1e-10f) {
        float h = B * B - A * C;
        if (h >= 0) {
            float t = (-B - std::sqrt(h)) / A;
            float y = baoa + t * bard;
            // y is the hit's place along the axis multiplied by the squared axis length, so 0 to
            // baba spans the straight side; hits beyond it belong to the end spheres.
            if (y > 0 && y < baba && t >= 0) best = t;
        }
    }
    for (Vec3 c : {a, b}) {
        float t = raySphere(ro, rd, c, r);
        if (t >= 0 && (best < 0 || t < best)) best = t;
    }
    return best;
}
} // namespace

// Copies the shape but not registered_, because the copy is not in the Physics lists until its own
// created() runs.
Collider::Collider(const Collider& o)
    : Component(o), kind(o.kind), center(o.center), size(o.size), radius(o.radius), height(o.height),
      direction(o.direction), isTrigger(o.isTrigger) {}

Collider::~Collider() {
    if (registered_) world().service<Physics>().remove(this);
}

void Collider::created() {
    world().service<Physics>().add(this);
    registered_ = true;
}

Vec3 Collider::worldCenter() const {
    return transform().transformPoint(center);
}

Aabb Collider::bounds() const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    if (kind == ColliderKind::Box) {
        // Starts inside out, so the first corner replaces both limits.
        Aabb b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the side on x, y and z: i = 5 gives +x, -y, +z. All
            // eight corners are needed because rotation can make any of them the extreme.
            Vec3 corner = center + Vec3{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                        (i & 4 ? 0.5f : -0.5f) * size.z};
            Vec3 w = t.transformPoint(corner);
            b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
            b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
        }
        return b;
    }
    float r = radius * maxAbs(s);
    Vec3 c = worldCenter();
    Vec3 a = c, e = c;
    if (kind == ColliderKind::Capsule) {
        // height includes the rounded ends: height 2 and radius 0.5 put the end centres 0.5 from
        // the middle. A height below the diameter gives 0, a plain sphere.
        float half = std::max(0.f, height * 0.5f - radius);
        Vec3 ax = t.rotation() * scale(axisOf(direction), s) * half;
        a = c - ax;
        e = c + ax;
    }
    return {{std::min(a.x, e.x) - r, std::min(a.y, e.y) - r, std::min(a.z, e.z) - r},
            {std::max(a.x, e.x) + r, std::max(a.y, e.y) + r, std::max(a.z, e.z) + r}};
}

float Collider::raycast(const Ray& ray) const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    if (kind == ColliderKind::Box) {
        // Slab test in the box's own space.
        Quat inv = t.rotation().inverse();
        Vec3 o = inv * (ray.origin - t.position()), d = inv * ray.direction;
        o = {s.x != 0 ? o.x / s.x : 0, s.y != 0 ? o.y / s.y : 0, s.z != 0 ? o.z / s.z : 0};
        // The direction is scaled but not normalized again, so that t matches the world ray even
        // under uneven scale.
        d = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
        Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
        // tmin to tmax is the stretch of the ray inside all slabs handled so far; once it is
        // empty, the box is missed.
        float tmin = -1e30f, tmax = 1e30f;
        const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z}, lc[3] = {lo.x, lo.y, lo.z},
                    hc[3] = {hi.x, hi.y, hi.z};
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to a slab either starts outside it and misses, or is not limited by
            // it.
            if (std::fabs(dc[i]) < 1e-12f) {
                if (oc[i] < lc[i] || oc[i] > hc[i]) return -1;
                continue;
            }
            float t1 = (lc[i] - oc[i]) / dc[i], t2 = (hc[i] - oc[i]) / dc[i];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return -1;
        }
        if (tmin < 0) return -1; // behind, or starting inside
        Vec3 local = o + d * tmin;
        return distance(ray.origin, t.transformPoint(local));
    }
    float r = radius * maxAbs(s);
    Vec3 c = worldCenter();
    if (kind == ColliderKind::Sphere) return raySphere(ray.origin, ray.direction, c, r);
    float half = std::max(0.f, height * 0.5f - radius);
    Vec3 ax = t.rotation() * scale(axisOf(direction), s) * half;
    return rayCapsule(ray.origin, ray.direction, c - ax, c + ax, r);
}

Physics::Physics(World& w) : world_(w) {
    // The callback captures this, so the Physics object must stay alive and in place as long as
    // the list can call it.
    w.fixedStepSystems().push_back([this] { step(world_.fixedDeltaTime()); });
}

void RigidBody::created() {
    world().service<Physics>().addBody(this);
    registered_ = true;
}

RigidBody::~RigidBody() {
    if (registered_) world().service<Physics>().removeBody(this);
}

void Physics::removeBody(RigidBody* b) {
    std::erase(bodies_, b);
}

void Physics::remove(Collider* c) {
    std::erase(colliders_, c);
    // Contacts hold plain pointers that step() reads for exit reports, so pairs with this collider
    // must go as well. No exit is reported for them.
    std::erase_if(contacts_, [c](const auto& p) { return p.first == c || p.second == c; });
}

bool Physics::raycast(const Ray& r, RaycastHit& hit, float maxDistance) const {
    bool found = false;
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;
        float d = c->raycast(r);
        if (d < 0 || d > maxDistance) continue;
        // The strict comparison keeps the earlier collider in the list on a tie. hit is left
        // untouched when nothing is found.
        if (!found || d < hit.distance) {
            found = true;
            hit.collider = c;
            hit.object = c->object().ref();
            hit.distance = d;
            hit.point = r.at(d);
        }
    }
    return found;
}

bool Physics::pick(const Camera& cam, Vec2 screen, RaycastHit& hit) const {
    return raycast(cam.screenPointToRay(screen), hit);
}

// Stops early only when there are neither bodies nor old contacts: after the last body has gone,
// the remaining contacts still need their exit reports.
void Physics::step(float dt) {
    // Move bodies.
    if (bodies_.empty() && contacts_.empty()) return;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* b = bodies_[i];
        b->lastMove_ = {};
        if (!b->isActiveAndEnabled() || b->isKinematic) continue;
        // Velocity is updated before the position, so this step's acceleration already counts in
        // the move.
        if (b->useGravity) b->velocity += gravity * dt;
        b->velocity += b->force_ * (dt / (b->mass > 0 ? b->mass : 1));
        // A force lasts one step; a body skipped above keeps its force until it is next moved.
        b->force_ = {};
        // Clamped at 0 so strong drag stops a body rather than reversing it: drag 60 at dt 0.02
        // would give a factor of -0.2.
        if (b->drag > 0) b->velocity *= std::max(0.f, 1 - b->drag * dt);
        b->lastMove_ = b->velocity * dt;
        b->transform().translate(b->lastMove_);
    }
    // Contacts.
    struct Live {
        Collider* c;
        RigidBody* body;
        Aabb box;
    };
    std::vector<Live> live;
    bool anyBody = false;
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;
        // The nearest body on the object or its ancestors moves this collider, so several
        // colliders can share one body.
        RigidBody* body = c->object().getComponentInParent<RigidBody>();
        anyBody |= body != nullptr;
        live.push_back({c, body, c->bounds()});
    }
    std::set<std::pair<const Collider*, const Collider*>> now;
    std::vector<std::pair<Collider*, Collider*>> entered;
    // Without a body no pair is tested; now stays empty and all old contacts end.
    for (size_t i = 0; anyBody && i < live.size(); ++i) {
        for (size_t j = i + 1; j < live.size(); ++j) {
            Collider *a = live[i].c, *b = live[j].c;
            RigidBody *ra = live[i].body, *rb = live[j].body;
            if (!ra && !rb) continue;
            // Parts of the same body do not collide with each other.
            if (ra && ra == rb) continue;
            Aabb ba = live[i].box, bb = live[j].box;
            if (!ba.overlaps(bb)) continue;
            // A push earlier in this step may have moved them: measure again.
            ba = a->bounds();
            bb = b->bounds();
            if (!ba.overlaps(bb)) continue;
            // Ordering the pointers gives a pair the same key in each step, whichever collider
            // comes first.
            auto key = std::make_pair(std::min<const Collider*>(a, b), std::max<const Collider*>(a, b));
            now.insert(key);
            // Recorded before the trigger test below, so triggers are reported without being
            // pushed.
            if (!contacts_.count(key)) entered.emplace_back(a, b);
            if (a->isTrigger || b->isTrigger) continue;
            bool da = ra && !ra->isKinematic && ra->isActiveAndEnabled();
            bool db = rb && !rb->isKinematic && rb->isActiveAndEnabled();
            if (!da && !db) continue;
            // Separate along the axis on which the two were apart before this step's moves; when they
            // already overlapped (a collider grew), along the least overlap, favouring the vertical.
            float ov[3] = {std::min(ba.max.x, bb.max.x) - std::max(ba.min.x, bb.min.x),
                           std::min(ba.max.y, bb.max.y) - std::max(ba.min.y, bb.min.y),
                           std::min(ba.max.z, bb.max.z) - std::max(ba.min.z, bb.min.z)};
            Vec3 ma = da ? ra->lastMove_ : Vec3{}, mb = db ? rb->lastMove_ : Vec3{};
            Vec3 rel = ma - mb;
            const float relc[3] = {rel.x, rel.y, rel.z};
            int axis = -1;
            for (int k = 0; k < 3; ++k) {
                // An overlap no larger than the relative move on that axis means the pair was
                // apart there before. Falling 0.2 into a floor with overlap 0.15 on y and 0.9 on x
                // selects y. Among several such axes the smallest overlap wins.
                if (std::fabs(relc[k]) > ov[k] - 1e-6f && std::fabs(relc[k]) > 0) {
                    if (axis < 0 || ov[k] < ov[axis]) axis = k;
                }
            }
            if (axis < 0) {
                axis = 1;
                // A sideways axis must have less than half the vertical overlap: with 0.5 on y,
                // 0.2 on x wins but 0.3 does not. If x has won, z only needs to be smaller than x.
                if (ov[0] < ov[axis] * 0.5f) axis = 0;
                if (ov[2] < ov[axis] * (axis == 1 ? 0.5f : 1.f)) axis = 2;
            }
            Vec3 ca = (ba.min + ba.max) * 0.5f, cb = (bb.min + bb.max) * 0.5f;
            const float cac[3] = {ca.x, ca.y, ca.z}, cbc[3] = {cb.x, cb.y, cb.z};
            // n points from b toward a, so a moves along it and b against it. Equal centres push a
            // to the positive side.
            float sign = cac[axis] >= cbc[axis] ? 1.f : -1.f;
            Vec3 n{axis == 0 ? sign : 0.f, axis == 1 ? sign : 0.f, axis == 2 ? sign : 0.f};
            float depth = ov[axis];
            // The shares add up to 1: two movable bodies take half the depth each, and a lone one
            // takes it all.
            float shareA = da && db ? 0.5f : (da ? 1.f : 0.f);
            float shareB = da && db ? 0.5f : (db ? 1.f : 0.f);
            if (da) {
                ra->transform().translate(n * (depth * shareA));
                float vn = dot(ra->velocity, n);
                // Removes just the part of the velocity heading into the other collider; motion
                // along the surface or away from it stays. For b the sign is reversed.
                if (vn < 0) ra->velocity -= n * vn;
            }
            if (db) {
                rb->transform().translate(n * (-depth * shareB));
                float vn = dot(rb->velocity, n);
                if (vn > 0) rb->velocity -= n * vn;
            }
        }
    }
    std::vector<std::pair<ObjectRef, ObjectRef>> exits;
    std::vector<bool> exitTrigger;
    for (auto& k : contacts_) {
        if (now.count(k)) continue;
        // References and trigger flags are copied now, while the old pairs are at hand, because
        // contacts_ is replaced before the reports.
        exits.emplace_back(k.first->object().ref(), k.second->object().ref());
        exitTrigger.push_back(k.first->isTrigger || k.second->isTrigger);
    }
    // Stored before handlers run, so a collider removed by one is erased from the current set.
    contacts_ = std::move(now);
    // Reports go out after the step, so handlers may move or destroy objects freely.
    for (auto& [a, b] : entered) {
        bool trig = a->isTrigger || b->isTrigger;
        ObjectRef oa = a->object().ref(), ob = b->object().ref();
        const char* op = trig ? "triggerEnter" : "collisionEnter";
        // Each side receives the other's object as the argument.
        if (oa) oa->notify(op, ob);
        if (ob) ob->notify(op, oa);
    }
    for (size_t i = 0; i < exits.size(); ++i) {
        const char* op = exitTrigger[i] ? "triggerExit" : "collisionExit";
        auto& [oa, ob] = exits[i];
        // References are tested right before use, since handlers that ran earlier may have changed
        // what they refer to.
        if (oa) oa->notify(op, ob);
        if (ob) ob->notify(op, oa);
    }
}

} // namespace eng
