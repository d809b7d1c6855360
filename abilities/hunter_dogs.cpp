#include "abilities/hunter_dogs.h"

#include "abilities/ability_kit.h"
#include "battle/ballistic.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kFlightSpeed = 2; // the arc's time runs twice as fast as the scene's
constexpr float kDeathClip = 0.6f;

// Flies `o` along the arc until it comes down; true once landed.
bool flyStep(eng::Object& o, const BallisticArc& arc, float& t, float dt) {
    t += dt * kFlightSpeed;
    eng::Vec3 p = arc.at(t);
    o.transform().lookAt(p);
    o.transform().setPosition(p);
    return p.y <= BallisticArc::kLandingHeight;
}
} // namespace

void hunterDogs::attack(eng::Object* enemy) {
    if (!enemy || dying_) return;
    // A dog sent again stops the leap under way first: one bite per attack.
    stopAllRoutines();
    leap_ = eng::Routine();
    eng::Vec3 p = transform().position();
    transform().setPosition({p.x, 0, p.z});
    looks::trigger(&object(), "Attack");
    transform().lookAtFlat(enemy->transform().position());
    looks::play(object(), "Sound/Battle/DogBark");
    leap_ = leap(eng::ObjectRef(enemy), enemy->transform().position());
    startRoutine(leap_);
}

eng::Routine hunterDogs::leap(eng::ObjectRef enemy, eng::Vec3 at) {
    float t = 0;
    BallisticArc out = aimArc(transform().position(), {at.x, 0, at.z}, max_height);
    while (!flyStep(object(), out, t, world().deltaTime()))
        co_await eng::wait(0.01f);
    eng::Vec3 p = transform().position();
    transform().setPosition({p.x, 0, p.z});
    if (eng::Object* e = enemy.get(); e && !e->destroyed())
        if (tt::toy* u = e->getComponent<tt::toy>()) {
            bites_ = true;
            u->attacked(damage, e);
        }
    eng::Object* home = myPosition.get();
    if (home) {
        t = 0;
        BallisticArc back = aimArc(transform().position(), home->transform().position(), max_height);
        while (!flyStep(object(), back, t, world().deltaTime()))
            co_await eng::wait(0.01f);
        transform().setPosition(home->transform().position());
    }
    looks::setBool(&object(), "Run", false);
    transform().lookAtFlat(at);
    if (deathd) deathStart();
}

void hunterDogs::deathStart() {
    if (dying_) return;
    dying_ = true;
    looks::setBool(&object(), "Death", true);
    looks::play(object(), "Sound/Battle/DogDeath");
    startRoutine(dying());
}

eng::Routine hunterDogs::dying() {
    co_await eng::wait(kDeathClip);
    eng::Vec3 p = transform().position();
    kit::effect(world(), "Load/Souls", {p.x, 0.1f, p.z});
    world().destroy(object());
}

} // namespace tt
