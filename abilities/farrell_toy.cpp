/*
 * Turns a hit into a one-time rage. setup() hangs the hidden effect on the body and prepares the
 * second animation set, so that react() only has to switch them on, double the damage and raise
 * hot. placeWeight() reads the same flag and leaves the weight alone until then.
 */
#include "abilities/farrell_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kEffectHeight = 1.47f;
constexpr int kPerEnemyEnraged = -50;
} // namespace

void FarrellToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    info->react = true;
    // Built once: a repeated setup() keeps the effect already attached.
    if (!ExtremeHot) {
        eng::Object* fx = kit::attachHidden(world(), kit::kExtremeHot, *body, kEffectHeight);
        fx->transform().localRotation = eng::Quat::euler(90, 0, 0);
        ExtremeHot = fx;
    }
    if (!Extreme) Extreme = kit::variantOf(body, "FarrellExtreme");
}

void FarrellToy::react(eng::Object* /*attacker*/) {
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    // A hit that kills him ends it here: the death clip must play out to take him off the board.
    if (!info || !body || hot || kit::leaving(*info) || !kit::belowHalf(*info)) return;
    kit::swapAnimationSet(body, Extreme);
    if (eng::Object* fx = ExtremeHot.get()) {
        fx->setActive(true);
        fx->transform().setRotation(eng::Quat::euler(90, 0, 0));
    }
    const eng::Vec3 at = transform().position();
    body->transform().setPosition(
        {static_cast<float>(eng::truncToInt(at.x)), 0, static_cast<float>(eng::truncToInt(at.z))});
    looks::trigger(body, "Taunt");
    // The hot flag set next blocks a second pass, so 30 becomes 60 and a later hit does not make
    // it 120.
    info->damage *= 2;
    hot = true;
    looks::play(object(), AngrySound);
}

void FarrellToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal || !hot) return;
    // Two enemies beside the goal take 100 off.
    info->weight += kPerEnemyEnraged * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt
