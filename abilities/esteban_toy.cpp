/*
 * Splits a shot into two moments that share the aimed tile. animAttack() notes the target's tile
 * before the base handler runs, and Hitted() strikes, refreshes that tile if it is given a target,
 * places the fire there and then finishes the attack. Without a holder or a registered template
 * the fire is left out, but the attack still ends.
 */
#include "abilities/esteban_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kSnap = 0.08f;
}

EstebanToy::EstebanToy() : fireTile(kit::kFireTile) {}

void EstebanToy::setup() {
    SliderToy::setup();
    snapDistance = kSnap;
}

void EstebanToy::animAttack() {
    if (eng::Object* t = targetEn.get(); t && attackOpen()) {
        aimX_ = t->transform().tileX();
        aimZ_ = t->transform().tileZ();
    }
    SliderToy::animAttack();
}

void EstebanToy::Hitted(eng::Object* target) {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    strike(info->damage);
    // The fire goes where the shot was aimed, whatever the strike found there.
    tt::BattleHub* hub = BattleHub.get();
    if (target) {
        aimX_ = target->transform().tileX();
        aimZ_ = target->transform().tileZ();
    }
    eng::Object* holder = hub ? hub->EndTermAct.get() : nullptr;
    // aimX_ stays -1 until a target has been noted, and then there is no tile to burn.
    if (aimX_ >= 0 && holder && world().templates().has(fireTile)) {
        eng::Object* fire =
            world().instantiate(fireTile, {static_cast<float>(aimX_), 0, static_cast<float>(aimZ_)},
                                eng::Quat::identity(), holder);
        if (FireTile* f = fire ? fire->getComponent<FireTile>() : nullptr) {
            // The fields are filled in before setActive(), so the fire has its values when it is
            // switched on.
            f->BattleHub = hub;
            // The fraction is cut: damage 33 gives 13.2, stored as 13.
            f->damage = static_cast<int>(static_cast<float>(info->damage) * kFireShare);
            f->CastleHub = CastleHub;
            f->attackPot = info->attackPot;
            fire->setActive(true);
        }
    }
    finishAttack();
}

void EstebanToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight -= 10 * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt
