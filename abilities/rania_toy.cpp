#include "abilities/rania_toy.h"

#include "battle/toy.h"
#include "engine/world.h"

namespace tt {

void RaniaToy::setup() {
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void RaniaToy::termAct() {
    shootCount = 0;
}

void RaniaToy::Hitted(eng::Object* /*target*/) {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    strike(info->damage);
    if (shootCount <= 1 && info->lives > 0 && !info->lockAttack && !info->attackFinish) {
        ++shootCount;
        info->LookTarget.reset();
        targetEn.reset();
        // This shot is over; the next one opens with the relayed "attack". The search draws and relays
        // only on the client that chooses this side's attacks (the other applies the relayed target),
        // and when it finds nothing it ends her attack itself.
        attackOpen_ = false;
        followUpSearch();
        return;
    }
    finishAttack();
}

void RaniaToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -30);
}

} // namespace tt
