/*
 * Adds a walk nerf to the ordinary strike and ranks targets by what their moves cost. At the hit
 * frame the target is looked up by the name stored on the toy; a body with a toy on it gets the
 * sound and, where it can, the root effect and the nerf, and then strike() and finishAttack() run
 * whatever was found.
 */
#include "abilities/eve_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

EveToy::EveToy() : eveRoot(kit::kEveRoot) {}

void EveToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    const std::string name = info->enemyName;
    // A castle has no body to nerf, so the lookup is skipped and only the strike follows.
    eng::Object* enemy = name == "Castle" ? nullptr : enemyBody(name);
    if (tt::toy* e = enemy ? enemy->getComponent<tt::toy>() : nullptr) {
        // The nerf comes before the damage, so it also lands on a unit the blow kills.
        if (eng::Object* m = e->move.get()) {
            const eng::Vec3 at = m->transform().position();
            kit::effect(world(), eveRoot, {at.x, 0, at.z}, eng::Quat::euler(-90, 0, 0));
        }
        if (auto* status = enemy->getComponent<ToyEffect>()) status->affected("wnf", kWalkNerf);
        looks::play(object(), EveRootSound);
    }
    strike(info->damage);
    finishAttack();
}

void EveToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !en) return;
    const std::string& tag = en->tag();
    if (tag == "redCastle" || tag == "blueCastle") {
        info->weight = 1;
    } else if (tag == "redHouse" || tag == "blueHouse") {
        info->weight = 0;
    } else if (eng::Object* body = enemyBody(en->name())) {
        enemyInfo = body->getComponent<tt::toy>();
        // A unit at 12 energy a move thus outranks a castle part at 1; a name without a body
        // leaves the weight unchanged.
        if (tt::toy* e = enemyInfo.get()) info->weight = e->moveEnergy;
    }
}

} // namespace tt
