#include "abilities/hunter_dogs.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/ballistic.h"

namespace tt {

namespace {
constexpr float kOutClock = 2;     // the leap's clock runs twice as fast as the scene's on the way out
constexpr float kHomeClock = 1.6f; // and 1.6 times on the way home
constexpr float kHomeLift = 0.3f;  // the first picture of the way home, so its first step is a flight step
constexpr float kDeathClip = 0.6f;

// Flies `o` along the arc until it comes down; true once landed.
bool flyStep(eng::Object& o, const BallisticArc& arc, float& t, float dt, float clock) {
    t += dt * clock;
    eng::Vec3 p = arc.at(t);
    o.transform().lookAt(p);
    o.transform().setPosition(p);
    return p.y <= BallisticArc::kLandingHeight;
}
} // namespace

void hunterDogs::attack(eng::Object* enemy) {
    if (!enemy || dying_) return;
    // A dog in the air keeps its leap and its bite: the new order is its next leap, taken once it is
    // home. Restarting the leap in the air lost the bite under way.
    if (leap_.running()) {
        next_ = eng::ObjectRef(enemy);
        return;
    }
    leap_ = leap(eng::ObjectRef(enemy), aimAt(*enemy));
    startRoutine(leap_);
}

eng::Vec3 hunterDogs::aimAt(eng::Object& enemy) {
    eng::Vec3 p = transform().position();
    transform().setPosition({p.x, 0, p.z});
    looks::trigger(&object(), "Attack");
    transform().lookAtFlat(enemy.transform().position());
    looks::play(object(), "Sound/Battle/DogBark");
    return enemy.transform().position();
}

eng::Routine hunterDogs::leap(eng::ObjectRef enemy, eng::Vec3 at) {
    for (;;) {
        const int bite = damage; // the order's bite: a later order may write another
        float t = 0;
        const BallisticArc out = aimArc(transform().position(), at, max_height);
        while (!flyStep(object(), out, t, world().deltaTime(), kOutClock))
            co_await eng::wait(0.01f);
        eng::Vec3 p = transform().position();
        transform().setPosition({p.x, 0, p.z});
        if (eng::Object* e = enemy.get(); e && !e->destroyed())
            if (tt::toy* u = e->getComponent<tt::toy>()) {
                ++bites_;
                u->attacked(bite, e);
            }
        if (eng::Object* home = myPosition.get()) {
            t = 0;
            const BallisticArc back =
                aimArc(transform().position(), home->transform().position(), max_height);
            p = transform().position();
            transform().setPosition({p.x, kHomeLift, p.z});
            transform().lookAt(home->transform().position());
            for (bool home = false; !home;) {
                co_await eng::wait(0.01f); // the bite was this step; the way home starts with the next
                looks::setBool(&object(), "Run", true);
                home = flyStep(object(), back, t, world().deltaTime(), kHomeClock);
            }
            transform().setPosition(home->transform().position());
        }
        // An order that came while it flew: the next leap leaves from home at once.
        eng::Object* next = next_.get();
        next_.reset();
        if (!next || next->destroyed()) break;
        enemy = eng::ObjectRef(next);
        at = aimAt(*next);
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
    kit::effect(world(), kit::kSouls, {p.x, 0.1f, p.z});
    world().destroy(object());
}

} // namespace tt
