/*
 * Scores a goal tile through weightNeighbourhood with the unit's damage and -30.
 */
#include "abilities/jerome_toy.h"

namespace tt {

void JeromeToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -30);
}

} // namespace tt
