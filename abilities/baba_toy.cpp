/*
 * Locks one adjacent attacker in a cage and keeps watch over it. react takes the captive and sets
 * its locks, update renews them or ends the capture, and death opens whatever cage is left. cage
 * and cageTarget are the shared state: react refuses a new captive while either is set, and update
 * clears both after opening. The goal score is lowered by enemies near the destination, except
 * that strong ones can raise it.
 */
#include "abilities/baba_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
// Two tiles straight away measure 2 and already fall outside.
constexpr float kBeside = 1.8f; // the eight tiles around: 1 straight, about 1.41 diagonal

// Drops the height, so a lifted or sunken piece is still measured by its distance on the board.
eng::Vec3 flat(eng::Vec3 v) {
    return {v.x, 0, v.z};
}
} // namespace

BabaToy::BabaToy() : BabaCage(kit::kCage) {}

void BabaToy::setup() {
    SliderToy::setup();
    if (tt::toy* info = myInfo.get()) info->react = true;
}

void BabaToy::react(eng::Object* attacker) {
    tt::toy* info = myInfo.get();
    if (!info || !attacker || attacker->name() == object().name()) return;
    if (info->lockAttack) return;
    tt::toy* enemy = attacker->getComponent<tt::toy>();
    if (!enemy || attacker->destroyed()) return;
    if (cageTarget || cage) return;
    eng::Object* enemyMove = enemy->move.get();
    eng::Object* enemyTile = enemyMove ? enemyMove->parent() : nullptr;
    // A second child on the tile means the attacker shares it, for instance with a house, and such
    // a unit is not caged.
    if (!enemyTile || enemyTile->childCount() > 1) return;
    if (eng::distance(flat(transform().position()), flat(enemyTile->transform().position())) >= kBeside)
        return;

    cageTarget = attacker;
    enemy->lockAttack = true;
    enemy->lockMove = true;
    const eng::Vec3 at = enemyMove->transform().position();
    cage = kit::effect(
        world(), BabaCage,
        {static_cast<float>(eng::truncToInt(at.x)), 0, static_cast<float>(eng::truncToInt(at.z))});
    looks::play(object(), SpawnSound);
}

// unlock is true while the captive may still be alive. The two references are left as they are, so
// update clears them itself after the call.
void BabaToy::openCage(bool unlock) {
    if (unlock)
        if (eng::Object* captive = cageTarget.get())
            if (tt::toy* c = captive->getComponent<tt::toy>()) {
                c->lockAttack = false;
                c->lockMove = false;
            }
    if (eng::Object* c = cage.get()) {
        looks::setBool(c, "Die", true);
        looks::play(*c, KeySound);
    }
    looks::play(object(), CollapseSound);
}

void BabaToy::update() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    eng::Object* captive = cageTarget.get();
    tt::toy* c = captive ? captive->getComponent<tt::toy>() : nullptr;
    if (cage && captive && c) {
        eng::Object* cm = c->move.get();
        // The captive's move object is measured, not its body, as its parent is the tile it stands
        // on. Without one the captive counts as away.
        const bool away =
            !cm || eng::distance(flat(transform().position()), flat(cm->transform().position())) >= kBeside;
        if (info->lives < 1 || away) {
            openCage(true);
            cageTarget.reset();
            cage.reset();
        } else {
            // Both locks are set again on each update, so code that clears them elsewhere cannot
            // free the captive while the cage stands.
            c->lockAttack = true;
            c->lockMove = true;
        }
    }
    // A cage opened just above has been reset by now, so this branch does not open it a second
    // time.
    if ((!cageTarget || !cageTarget->getComponent<tt::toy>() || cageTarget->destroyed()) && cage) {
        openCage(false); // the captive died: nothing left to unlock
        cageTarget.reset();
        cage.reset();
    }
}

void BabaToy::death() {
    // The captive is unlocked before the base death runs; afterwards no watch would be left to
    // free it.
    if (cageTarget)
        openCage(true);
    else if (cage)
        openCage(false);
    UnitBehaviour::death();
}

void BabaToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    info->weight = info->damage;
    kit::forBlock(world(), goal->transform().tileX(), goal->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      if (first.tag() != chess->enemyTag) return;
                      // Each enemy costs 5, and one with damage over 300 gives back a fifth of it.
                      // With own damage 200 and two enemies nearby, one of damage 400, the weight
                      // is 200 - 10 + 80 = 270. Exactly 300 gives nothing back.
                      info->weight -= 5;
                      if (tt::toy* e = kit::unitNamed(info->attackPot.get(), first.name())) {
                          enemyInfo = e;
                          if (e->damage > 300)
                              info->weight += static_cast<int>(static_cast<float>(e->damage) * 0.2f);
                      }
                  });
}

} // namespace tt
