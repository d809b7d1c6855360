/*
 * Pours both players' capsules into the pot and lets them come to rest. When spawn is set,
 * update() drops one capsule per unit from the two slot lists and clears the flag, so the lists
 * have to be filled first. A capsule's ZeroRandomSpot grows its collider step by step, waits for a
 * touch of ground or pot, and in the end removes the physics body and itself. endSpawn() passes
 * the end of the drop to the tutorial or the Zero game.
 */
#include "match/poter.h"

#include "match/match_ui.h"
#include "match/zero_m.h"

#include "battle/toy_magazine.h"
#include "engine/world.h"

namespace tt {

// ---- pot ---------------------------------------------------------------------------------------------

void Poter::update() {
    if (!spawn) return;
    drop(redSlot, redSpawnPoint.get(), redSpawnPot.get());
    drop(blueSlot, blueSpawnPoint.get(), blueSpawnPot.get());
    spawn = false;
}

void Poter::drop(const std::vector<SpawnToy>& list, eng::Object* point, eng::Object* parent) {
    eng::Vec3 at = point ? point->transform().position() : eng::Vec3{};
    const bool sound = mui::effectsOn(world());
    for (std::size_t j = 0; j < list.size(); ++j) {
        for (int u = 0; u < list[j].count; ++u) {
            eng::Object* c = world().instantiate(toy, {0, 0, 0}, eng::Quat::identity());
            // A failed instantiation ends this side's drop, not just the one capsule.
            if (!c) return;
            eng::Random& r = world().random();
            float dx = static_cast<float>(r.range(-5, 5));
            float dy = static_cast<float>(r.range(-5, 5));
            float dz = static_cast<float>(r.range(-5, 5));
            // The height is set around 50 regardless of the point; only x and z follow it.
            c->transform().setPosition({at.x + dx, 50 + dy, at.z + dz});
            // The tilt grows with the slot index: index 1 turns by 90 on each axis, index 2 by
            // 180.
            float turn = 90.f * static_cast<float>(j);
            c->transform().rotate({turn, turn, turn});
            if (eng::Object* figure = c->findChild("husks/" + list[j].name)) figure->setActive(true);
            if (parent) c->setParent(parent, true);
            // Set after parenting, so the final local scale does not depend on what parenting did
            // to it.
            c->transform().localScale = {6, 7, 8};
            if (sound)
                if (auto* spot = c->getComponent<ZeroRandomSpot>()) spot->sfx = true;
            c->setActive(true);
        }
    }
}

void Poter::potOpen() {
    mui::playEffect(world(), &object(), Swish);
}
void Poter::potStop() {
    mui::playEffect(world(), &object(), Close);
}

void Poter::endSpawn() {
    ToyMagazine* m = findToyMagazine(world());
    if (m && m->Tutorial) {
        // The tutorial decides whether the Zero game's own end of the drop follows. Without a tutorial
        // to take it (it was cut short) the game goes on by itself rather than stalling.
        eng::Object* t = world().find("Canvas/TutorialMain");
        if (t && t->send("SpawnEnd") > 0) return;
        world().log().warning("Poter: no tutorial takes the end of the drop; the Zero game goes on");
    }
    if (ZeroM* z = ZeroM_.get()) z->SpawnEnd();
}

// ---- capsule -----------------------------------------------------------------------------------------

void ZeroRandomSpot::created() {
    if (auto* c = object().getComponent<eng::Collider>()) {
        c->height = 0;
        c->radius = 0;
    }
}

void ZeroRandomSpot::started() {
    sizing = true;
    startRoutine(grow());
}

eng::Routine ZeroRandomSpot::grow() {
    for (;;) {
        co_await eng::wait(0.1f);
        auto* c = object().getComponent<eng::Collider>();
        if (!c) co_return;
        if (c->height < 3) c->height += 0.25f;
        if (c->radius < 0.6f) c->radius += 0.05f;
        // Height gains 0.25 every 0.1 s, so growth ends after 12 steps, about 1.2 s, when the
        // radius is near 0.6.
        if (c->height >= 3) {
            sizing = false;
            co_return;
        }
    }
}

void ZeroRandomSpot::collisionEnter(eng::Object* other) {
    if (!other || settled_) return;
    if (other->compareTag("Ground")) {
        if (sfx) mui::play(&object());
        // Must be set before thePot(), which removes this component.
        hit = true;
        thePot();
    } else if (other->compareTag("Pot")) {
        if (sfx) mui::play(&object());
        // One settle per capsule: a bouncing capsule schedules it once, and it dies with the component.
        if (!hit) {
            world().instantiate(Puff, object().transform().position(), eng::Quat::identity());
            callLater("thePot", 2);
        }
        hit = true;
    }
}

void ZeroRandomSpot::thePot() {
    if (settled_) return;
    settled_ = true;
    // Drops a delayed thePot() still pending from a pot touch when the ground settles the capsule
    // first.
    cancelCalls();
    if (auto* b = object().getComponent<eng::RigidBody>()) object().removeComponent(*b);
    // From here on the resting capsule counts as pot for the ones that land on it.
    object().setTag("Pot");
    object().removeComponent(*this);
}

} // namespace tt
