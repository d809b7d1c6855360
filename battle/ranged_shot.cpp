/*
 * Launches one projectile when the launcher is enabled, moves it along an arc fixed at launch, and
 * on landing shows the effect, tells the owner and switches the launcher off. shootJect is the
 * state the three callbacks share: while it is empty update() does nothing and disabled() has
 * nothing to remove.
 */
#include "battle/ranged_shot.h"

#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kEffectHeight = 0.2f;
}

void shooter::enabled() {
    eng::Object* templ = shootJecter.get();
    if (!templ) return;
    eng::Vec3 from = transform().position();
    eng::Object* p = world().instantiate(*templ, from, eng::Quat::identity());
    if (!p) return;
    p->setActive(true);
    shootJect = p;
    // A target that is gone by the launch still gets a landing where it stood: its owner ends the attack.
    eng::Vec3 to = target ? target->transform().position() : from;
    arc_ = aimArc(from, to, max_height, g);
    tx = arc_.tx;
    ty = arc_.ty;
    tz = arc_.tz;
    elapsed_time = 0;
    start_pos = from;
}

void shooter::disabled() {
    if (eng::Object* p = shootJect.get()) world().destroy(*p);
    shootJect.reset();
}

void shooter::update() {
    eng::Object* p = shootJect.get();
    if (!p) return;
    eng::Transform& t = p->transform();
    if (t.position().y > BallisticArc::kLandingHeight) {
        // With speed 2, half a second of real time moves the shot one second along its arc.
        elapsed_time += world().deltaTime() * static_cast<float>(speed);
        eng::Vec3 next = arc_.at(elapsed_time);
        t.lookAt(next);
        t.setPosition(next);
        return;
    }
    eng::Vec3 at = t.position();
    if (eng::Object* fx = effect.get()) {
        if (eng::Object* e = world().instantiate(*fx, {at.x, kEffectHeight, at.z}, eng::Quat::identity()))
            e->setActive(true);
    }
    eng::ObjectRef hit = target;
    if (eng::Object* o = owner.get()) {
        o->send("Hitted", hit);
        looks::play(*o, HitSound);
    }
    world().destroy(*p);
    // Cleared before the launcher goes inactive, so disabled() does not destroy the projectile
    // again.
    shootJect.reset();
    object().setActive(false);
}

} // namespace tt
