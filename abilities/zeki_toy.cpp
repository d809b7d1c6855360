#include "abilities/zeki_toy.h"

#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

void ZekiToy::setup() {
    // His attack never ends (it does nothing), so he is kept out of the attack order: an attack phase
    // that sent him "searchTarget" would wait for ever.
    if (tt::toy* info = myInfo.get()) info->lockAttack = true;
    showRangeOnArrival = false;
    SliderToy::setup();
}

void ZekiToy::attack() {}

void ZekiToy::castleAttack(eng::Object* castle) {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!body || !info) return;
    looks::trigger(body, "Attack");
    if (castle) body->transform().lookAt(castle->transform().position());
    info->enemyName = "Castle";
}

} // namespace tt
