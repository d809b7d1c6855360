/*
 * Marks a unit on setup with a child object named "poco" and, at its death, looks for that marker
 * on its teammates to heal and buff them. Setup and death share the team container stored in
 * myPot. The name and child position of the marker are the whole link between the units, so both
 * must agree.
 */
#include "abilities/poco_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "engine/world.h"

namespace tt {

PocoToy::PocoToy() : pocoTemplate(kit::kPocoMark), pocoLine(kit::kPocoLine), pocoDeath(kit::kPocoDeath) {}

void PocoToy::setup() {
    myPot = kit::ownTeam(*this);
    if (poco) return; // enabled again (a side change): the marker is there already
    const eng::Vec3 at = transform().position();
    eng::Object* mark = kit::effect(
        world(), pocoTemplate,
        {static_cast<float>(eng::truncToInt(at.x)), 0.5f, static_cast<float>(eng::truncToInt(at.z))});
    // Without the effect an empty object stands in, so that the others' deaths still find this
    // unit by name.
    if (!mark) mark = &world().createObject("poco");
    mark->setParent(&object(), true);
    mark->setName("poco");
    poco = mark;
}

void PocoToy::death() {
    tt::toy* info = myInfo.get();
    if (!deathDone_ && info) {
        deathDone_ = true;
        const eng::Vec3 at = transform().position();
        kit::effect(world(), pocoDeath, {at.x, 0, at.z});
        // The fraction is cut off: damage 33 gives 19.8 and so a buff of 19.
        const int buff = static_cast<int>(0.6f * static_cast<float>(info->damage));
        eng::Object* pot = myPot.get();
        for (int i = 0; pot && i < pot->childCount(); ++i) {
            eng::Object* body = pot->child(i);
            tt::toy* other = body ? body->getComponent<tt::toy>() : nullptr;
            eng::Object* m = other ? other->move.get() : nullptr;
            if (!m || m == &object() || m->childCount() < 2 || m->child(1)->name() != "poco" ||
                other->lives <= 0)
                continue;
            const eng::Vec3 p = m->transform().position();
            kit::effect(
                world(), pocoLine,
                {static_cast<float>(eng::truncToInt(p.x)), 0.02f, static_cast<float>(eng::truncToInt(p.z))});
            other->healed(other->firstLives);
            // The heal above needs no ToyEffect; only the buff is skipped without one.
            if (auto* fx = body->getComponent<ToyEffect>()) fx->affected("atbf", buff);
        }
    }
    // Runs on every call, even when the one-time part is skipped.
    UnitBehaviour::death();
}

void PocoToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -10);
}

} // namespace tt
