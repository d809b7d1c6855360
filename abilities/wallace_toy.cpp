/*
 * Runs a rider whose mount is lost for good once a hit leaves him under half his lives. setup
 * finds the mount and the animation set on foot, running keeps both models in step, and react
 * makes the one-way change, with dieDeer as its latch.
 */
#include "abilities/wallace_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

WallaceToy::WallaceToy() : Flares(kit::kFlares) {}

void WallaceToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    info->react = true;
    // Once dieDeer is set, a repeated setup does not look for the mount again.
    if (!deerRide && !dieDeer) deerRide = body->findChild("Deer");
    if (!stand) stand = kit::variantOf(body, "WallaceStand");
}

void WallaceToy::running(bool on) {
    SliderToy::running(on);
    if (eng::Object* deer = deerRide.get()) looks::setBool(deer, "Run", on);
}

void WallaceToy::react(eng::Object* /*attacker*/) {
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    // A hit that kills him ends it here: the death clip must play out to take him off the board.
    if (!info || !body || dieDeer || kit::leaving(*info) || !kit::belowHalf(*info)) return;
    const eng::Vec3 at = transform().position();
    kit::effect(world(), Flares,
                {static_cast<float>(eng::truncToInt(at.x)), 0.1f, static_cast<float>(eng::truncToInt(at.z))});
    if (eng::Object* deer = deerRide.get()) world().destroy(*deer);
    deerRide.reset();
    kit::swapAnimationSet(body, stand);
    // The dieDeer check above lets this happen once: damage 30 becomes 60, not 120 at the next
    // hit.
    info->damage *= 2;
    info->moveDistance = 1;
    mWalkingSpeed = kFootSpeed;
    dieDeer = true;
    looks::play(object(), deerDieSound);
}

void WallaceToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // Lowers the weight already there: two enemies cost 20.
    info->weight -= 10 * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt
