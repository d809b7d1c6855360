/*
 * Scores a destination by damage less 30 for each enemy in reach: damage 40 with two enemies gives
 * -20.
 */
#include "abilities/davod_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"

namespace tt {

namespace {
constexpr int kPerEnemyInReach = -30;
}

void DavodToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight = info->damage + kPerEnemyInReach * kit::enemiesAround(*this, *goal, info->attackDistance);
}

} // namespace tt
