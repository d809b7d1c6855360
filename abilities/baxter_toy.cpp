/*
 * Strikes the whole 3 x 3 block around the target instead of the target alone. attack stores the
 * target's tile, and Hitted later splashes and strikes there. Target choice adds up what the block
 * would lose.
 */
#include "abilities/baxter_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "engine/world.h"

namespace tt {

void BaxterToy::attack() {
    if (eng::Object* t = targetEn.get()) {
        // The tile is stored now because the target may have moved or gone when the hit lands.
        cx_ = t->transform().tileX();
        cz_ = t->transform().tileZ();
    }
    UnitBehaviour::attack();
}

void BaxterToy::Hitted(eng::Object* /*target*/) {
    if (!attackOpen()) return;
    if (tt::toy* info = myInfo.get()) {
        kit::effect(world(), kit::kSplash, {static_cast<float>(cx_), 0, static_cast<float>(cz_)});
        kit::strikeBlock(*this, cx_, cz_, info->damage);
    }
    finishAttack();
}

void BaxterToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = 0;
    kit::forBlock(world(), en->transform().tileX(), en->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const int v = kit::lowestOf(*this, first, info->damage);
                      // Skips the -1 of pieces that are no target, which would otherwise lower the
                      // sum.
                      if (v > 0) sum += v;
                  });
    info->weight = sum;
}

void BaxterToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // Subtracts from the weight already there, so a base score must be set first: three enemies
    // around the goal cost 15.
    info->weight -= 5 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
