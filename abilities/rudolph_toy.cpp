/*
 * Turns a leap into an area blow: attack() stores the target's tile, the leap runs in Leaper, and
 * landed() strikes the block around the stored tile. Target scoring sums the damage expected over
 * the same block, and the move score then lowers that sum for enemies near the destination.
 */
#include "abilities/rudolph_toy.h"

#include "battle/castle_hub.h"
#include "battle/chess.h"

#include <algorithm>

namespace tt {

RudolphToy::RudolphToy() : pawEffect(kit::kSplash) {
    jumpEffect = kit::kSweep;
}

void RudolphToy::setup() {
    // The name is the body part that the tomb code hides and shows again together with the hips.
    setupTomb("Rudolph");
}

void RudolphToy::attack() {
    if (eng::Object* target = targetEn.get()) {
        tx_ = target->transform().tileX();
        tz_ = target->transform().tileZ();
    }
    Leaper::attack();
}

bool RudolphToy::landed(eng::ObjectRef target) {
    // A target gone before the landing takes nothing: he only leaps back and ends the attack.
    tt::toy* info = myInfo.get();
    if (info && target && !target->destroyed()) {
        // Strikes the tile stored at the start, wherever the target stands by now.
        kit::strikeBlock(*this, tx_, tz_, info->damage);
        kit::effect(world(), pawEffect, {static_cast<float>(tx_), 0, static_cast<float>(tz_)},
                    eng::Quat::euler(90, 0, 0));
    }
    looks::play(object(), LandingSound);
    return true;
}

void RudolphToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = std::max(0, kit::lowestOf(*this, *en, info->damage));
    kit::forBlock(world(), en->transform().tileX(), en->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const int v = kit::lowestOf(*this, first, info->damage);
                      // Negative values are left out: a target worth 30 with neighbours worth 20
                      // and -5 scores 50.
                      if (v > 0) sum += v;
                  });
    info->weight = sum;
}

void RudolphToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight -= 40 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
