/*
 * Fires along a whole board row from a pot of launchers and deals damage as the shots land.
 * setup() fills shooterPot, attack() and animAttack() fix the row, and animAttack() arms a
 * launcher for each column whose occupant is hostile. The damage comes later through Hitted(),
 * when the attack itself may already be finished, so Hitted() asks for no open attack and checks
 * its target again.
 */
#include "abilities/grace_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/ranged_shot.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"

namespace tt {

void GraceToy::setup() {
    SliderToy::setup();
    eng::Object* body = toy.get();
    eng::Object* own = launcher.get();
    // A filled pot ends the call, so a repeated setup makes no second set of launchers.
    if (!body || !own || !shooterPot.empty()) return;
    shooterPot.emplace_back(own);
    // Columns run from 0 to cubeX inclusive. The unit's own launcher takes index 0 and the copies
    // follow, so a cubeX of 7 asks for 7 copies.
    const int columns = board::cubeX(world());
    for (int c = 1; c <= columns; ++c) {
        eng::Object* copy = world().instantiate(*own, body);
        if (!copy) continue;
        copy->setActive(false);
        copy->transform().localPosition = own->transform().localPosition;
        copy->transform().localRotation = own->transform().localRotation;
        shooterPot.emplace_back(copy);
    }
    for (auto& l : shooterPot)
        if (shooter* s = l ? l->getComponent<shooter>() : nullptr) s->owner = object();
}

void GraceToy::attack() {
    if (eng::Object* t = targetEn.get()) row_ = t->transform().tileZ();
    UnitBehaviour::attack();
}

void GraceToy::animAttack() {
    if (!attackOpen()) return;
    ChessPiece* chess = chessTile.get();
    // The target may have changed tile since attack(), so the row is read again; if the target is
    // gone, the row taken there still serves.
    if (eng::Object* t = targetEn.get()) row_ = t->transform().tileZ();
    for (int c = 0; chess && c <= board::cubeX(world()) && c < static_cast<int>(shooterPot.size()); ++c) {
        eng::Object* first = board::occupant(board::tileAt(world(), c, row_));
        eng::Object* l = shooterPot[static_cast<size_t>(c)].get();
        shooter* s = l ? l->getComponent<shooter>() : nullptr;
        if (!first || !s) continue;
        const std::string& tag = first->tag();
        if (tag != chess->enemyTag && tag != chess->enCastleTag && tag != chess->enHouseTag) continue;
        s->target = first;
        s->owner = object();
        l->setActive(true);
    }
    finishAttack(); // the shots land while the attack phase goes on
}

void GraceToy::Hitted(eng::Object* target) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !target || target->destroyed()) return;
    const std::string& tag = target->tag();
    if (tag == chess->enCastleTag) {
        if (CastleHub) CastleHub->attacked(info->damage);
    } else if (tag == chess->enemyTag) {
        if (tt::toy* e = kit::unitNamed(info->attackPot.get(), target->name())) {
            enemyInfo = e;
            e->attacked(info->damage, toy.get());
        }
    } else if (tag == chess->enHouseTag) {
        if (auto* h = target->getComponent<tt::HouseHub>()) h->attacked(info->damage);
    }
}

void GraceToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = 0;
    const int r = en->transform().tileZ();
    for (int c = 0; c <= board::cubeX(world()); ++c)
        if (eng::Object* first = board::occupant(board::tileAt(world(), c, r))) {
            // Values of zero or less are dropped: 4, -1 and 3 along the row make a weight of 7.
            const int v = kit::lowestOf(*this, *first, info->damage);
            if (v > 0) sum += v;
        }
    info->weight = sum;
}

void GraceToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // Lowers the weight already there: two enemies around the goal take 100 off it.
    info->weight -= 50 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
