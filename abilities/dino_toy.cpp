/*
 * Moves a unit between a crouch and standing by setting lockMove and lockAttack together. setup()
 * ends in the crouch, react() clears both locks and the counter, and termAct() counts its calls
 * while he stands and crouches him at the second.
 */
#include "abilities/dino_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr int kStandTurns = 2;
}

DinoToy::DinoToy() : KneeDown(kit::kKneeDown) {}

void DinoToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    if (!info) return;
    info->react = true;
    info->termAct = true;
    crouch();
}

bool DinoToy::crouched() const {
    tt::toy* info = myInfo.get();
    return info && info->lockMove && info->lockAttack;
}

// Uses info unchecked: setup() and termAct() test it before they call.
void DinoToy::crouch() {
    tt::toy* info = myInfo.get();
    info->lockAttack = true;
    info->lockMove = true;
    looks::setBool(toy.get(), "Crouch", true);
    const eng::Vec3 at = transform().position();
    kit::effect(world(), KneeDown, {at.x, 0, at.z});
    looks::play(object(), SitSound);
}

void DinoToy::react(eng::Object* /*attacker*/) {
    tt::toy* info = myInfo.get();
    if (!info) return;
    info->lockAttack = false;
    info->lockMove = false;
    looks::setBool(toy.get(), "Crouch", false);
    // A further hit restarts the count: after a hit, one turn change and another hit, two more
    // turn changes are needed.
    prTurn = 0;
    looks::play(object(), SitSound);
}

void DinoToy::termAct() {
    tt::toy* info = myInfo.get();
    if (!info || info->lockMove) return;
    if (++prTurn < kStandTurns) return;
    prTurn = 0;
    crouch();
}

void DinoToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    // Adds to the weight already there: two enemy units and one house give -5 - 5 + 10 = 0.
    kit::forBlock(world(), goal->transform().tileX(), goal->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const std::string& tag = first.tag();
                      if (tag == chess->enemyTag)
                          info->weight -= 5;
                      else if (tag == chess->enCastleTag || tag == chess->enHouseTag)
                          info->weight += 10;
                  });
}

} // namespace tt
