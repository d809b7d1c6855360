/*
 * Turns one attack into a ring effect and a strike on the block around the target's tile. The tile
 * is recorded when the attack starts, and animAttack strikes from that record and then finishes
 * the attack.
 */
#include "abilities/murphy_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

MurphyToy::MurphyToy() : murphyRing(kit::kMurphyRing) {}

void MurphyToy::attack() {
    if (eng::Object* t = targetEn.get()) {
        at_ = t->transform().position();
        tx_ = t->transform().tileX();
        tz_ = t->transform().tileZ();
    }
    UnitBehaviour::attack();
}

void MurphyToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    kit::effect(world(), murphyRing, {at_.x, 0, at_.z}, eng::Quat::euler(90, 0, 0));
    kit::strikeBlock(*this, tx_, tz_, info->damage);
    finishAttack();
}

void MurphyToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    // A negative value is raised to 0 here, and the loop adds positive ones only, so no occupant
    // can lower the block's score.
    int sum = std::max(0, kit::lowestOf(*this, *en, info->damage));
    kit::forBlock(world(), en->transform().tileX(), en->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const int v = kit::lowestOf(*this, first, info->damage);
                      if (v > 0) sum += v;
                  });
    info->weight = sum;
}

void MurphyToy::placeWeight(eng::Object* /*goal*/) {}

} // namespace tt
