// Small deterministic physics: rigid bodies under the World's gravity, box / sphere / capsule
// colliders, ray casts, and contact reports.
//
// Each fixed step (after the components' fixedStep): bodies that are not kinematic take gravity and
// their velocity moves them; then every pair of active colliders, at least one with a rigid body (on
// its object or an ancestor), is tested by bounding boxes. Solid pairs push the moving bodies apart
// along the axis of least overlap and stop them along it. New contacts send "collisionEnter" (or
// "triggerEnter" when either collider is a trigger) to both objects, ended ones "collisionExit" /
// "triggerExit"; the argument is the other object (read its tag()). Pairs are visited in the order
// the colliders were made, so a run is the same every time.
#pragma once

#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render.h"

namespace eng {

class World;

enum class ColliderKind { Box, Sphere, Capsule };

struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x < o.max.x && max.x > o.min.x && min.y < o.max.y && max.y > o.min.y && min.z < o.max.z &&
               max.z > o.min.z;
    }
};

class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& o);
    ~Collider() override;

    ColliderKind kind = ColliderKind::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};  // box
    float radius = 0.5f; // sphere, capsule
    float height = 2;    // capsule, end to end
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    bool isTrigger = false;

    Vec3 worldCenter() const;
    Aabb bounds() const;
    // Distance along the ray to the first hit, or a negative value. A ray starting inside misses.
    float raycast(const Ray& r) const;

    void created() override;

  private:
    bool registered_ = false;
};

class BoxCollider : public Collider {
  public:
    explicit BoxCollider(Vec3 boxSize = {1, 1, 1}, Vec3 offset = {}) {
        kind = ColliderKind::Box;
        size = boxSize;
        center = offset;
    }
};
class SphereCollider : public Collider {
  public:
    explicit SphereCollider(float r = 0.5f) {
        kind = ColliderKind::Sphere;
        radius = r;
    }
};
class CapsuleCollider : public Collider {
  public:
    explicit CapsuleCollider(float r = 0.5f, float h = 2) {
        kind = ColliderKind::Capsule;
        radius = r;
        height = h;
    }
};

class RigidBody : public Component {
  public:
    RigidBody() = default;
    RigidBody(const RigidBody& o)
        : Component(o), velocity(o.velocity), mass(o.mass), drag(o.drag), useGravity(o.useGravity),
          isKinematic(o.isKinematic) {}
    ~RigidBody() override;
    void created() override;
    Vec3 velocity;
    float mass = 1;
    float drag = 0;
    bool useGravity = true;
    bool isKinematic = false;
    void addForce(Vec3 f) { force_ += f; }
    void addImpulse(Vec3 j) { velocity += j / (mass > 0 ? mass : 1); }

  private:
    friend class Physics;
    Vec3 force_;
    Vec3 lastMove_; // how far the last step moved it
    bool registered_ = false;
};

struct RaycastHit {
    Collider* collider = nullptr;
    ObjectRef object;
    Vec3 point;
    float distance = 0;
};

class Physics {
  public:
    explicit Physics(World& w);
    Vec3 gravity{0, -9.81f, 0};

    // The nearest collider hit (triggers included) within maxDistance.
    bool raycast(const Ray& r, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;
    // Through a screen point of a camera.
    bool pick(const Camera& cam, Vec2 screen, RaycastHit& hit) const;

    void step(float dt);

    // Internal: colliders register themselves.
    void add(Collider* c) { colliders_.push_back(c); }
    void remove(Collider* c);
    void addBody(RigidBody* b) { bodies_.push_back(b); }
    void removeBody(RigidBody* b);

  private:
    World& world_;
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    std::set<std::pair<const Collider*, const Collider*>> contacts_;
};

} // namespace eng
