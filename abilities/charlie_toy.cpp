/*
 * Gives a unit a second, weaker strike that shares the attack clip with its ordinary one. react()
 * triggers the clip and raises counterOpen_, and animAttack() reads that flag to choose between
 * the half strike and the full one that finishes the attack. Both work from realDamage, taken at
 * setup, and info->damage is put back to it after either.
 */
#include "abilities/charlie_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
// Above the diagonal step of about 1.41 and below 2, the distance to a tile two steps off.
constexpr float kBeside = 1.8f;
}

void CharlieToy::setup() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    info->react = true;
    info->termAct = true;
    realDamage = info->damage;
}

void CharlieToy::react(eng::Object* attacker) {
    tt::toy* info = myInfo.get();
    if (!info || !attacker) return;
    tt::toy* enemy = attacker->getComponent<tt::toy>();
    if (!enemy || info->lives <= 0 || info->dying()) return;
    // oldTarget holds the last attacker answered, so its further hits are ignored until another
    // attacker is answered or termAct() clears it.
    if (attacker->name() == object().name() || info->lockAttack || oldTarget == attacker) return;
    eng::Object* em = enemy->move.get();
    eng::Object* tile = em ? em->parent() : nullptr;
    if (!tile) return;
    eng::Vec3 a = tile->transform().position(), b = transform().position();
    if (eng::distance({a.x, 0, a.z}, {b.x, 0, b.z}) >= kBeside) return;

    eng::Object* body = toy.get();
    if (!body) return;
    info->damage = static_cast<int>(0.5f * static_cast<float>(realDamage));
    looks::trigger(body, "Attack");
    body->transform().lookAt(attacker->transform().position());
    info->enemyName = attacker->name();
    counterOpen_ = true;
    reactAttack = true;
    oldTarget = attacker;
    info->LookTarget = attacker;
    info->AttackRotation();
}

void CharlieToy::termAct() {
    reactAttack = false;
    oldTarget.reset();
}

void CharlieToy::attack() {
    // An attack of the phase: counters made earlier in it do not change this one.
    if (tt::toy* info = myInfo.get()) info->damage = realDamage;
    UnitBehaviour::attack();
}

void CharlieToy::animAttack() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    if (counterOpen_) {
        counterOpen_ = false;
        // The cast cuts the fraction: a base of 15 gives 7.
        strike(static_cast<int>(0.5f * static_cast<float>(realDamage)));
        info->damage = realDamage;
        return;
    }
    if (!attackOpen()) return;
    strike(realDamage);
    info->damage = realDamage;
    finishAttack();
}

void CharlieToy::checkWeight(eng::Object* en) {
    weightLowestOf(en);
}

void CharlieToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight += 5 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
