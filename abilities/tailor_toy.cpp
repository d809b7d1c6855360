/*
 * Heals a wounded teammate at the turn change and strikes in melee during the attack. termAct()
 * picks the patient, stores it in healTarget and launches the shot; Hitted() later takes it from
 * there and heals it. mostWounded() serves both this choice and the move score, which therefore
 * favours destinations near wounded teammates.
 */
#include "abilities/tailor_toy.h"

#include "abilities/ability_kit.h"
#include "battle/ranged_shot.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

TailorToy::TailorToy() : healS(kit::kHealBall) {}

void TailorToy::setup() {
    SliderToy::setup();
    myPot = kit::ownTeam(*this);
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

eng::Object* TailorToy::mostWounded(int x, int z, int& missing) const {
    missing = 0;
    eng::Object* best = nullptr;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dz = -2; dz <= 2; ++dz) {
            eng::Object* first = board::occupant(board::tileAt(world(), x + dx, z + dz));
            if (!first || first->tag() != object().tag()) continue;
            eng::Object* body = kit::bodyNamed(myPot.get(), first->name());
            tt::toy* u = body ? body->getComponent<tt::toy>() : nullptr;
            // Strictly greater, so unhurt units are never chosen and the first found wins a tie:
            // missing lives of 10, 25 and 25 pick the first 25.
            if (u && u->firstLives - u->lives > missing) {
                missing = u->firstLives - u->lives;
                best = body;
            }
        }
    return best;
}

void TailorToy::termAct() {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!body || !info) return;
    eng::Object* target = mostWounded(transform().tileX(), transform().tileZ(), healRange);
    if (!target || healRange <= 0) return;
    healTarget = target;
    looks::trigger(body, "SAttack");
    body->transform().lookAt(target->transform().position());
    info->enemyName = target->name();
    // healRange only carries the missing lives from the search to the check above.
    healRange = 0;
    if (eng::Object* l = launcher.get())
        if (shooter* s = l->getComponent<shooter>()) {
            // Target and owner are set before the launcher is activated, so the new shot starts
            // with them in place.
            s->target = target;
            s->owner = object();
            l->setActive(false); // a shot of an earlier change still flying gives way
            l->setActive(true);
        }
}

void TailorToy::animAttack() {
    // His attack is a melee blow: the launcher is kept for the heal shot.
    if (!attackOpen()) return;
    if (tt::toy* info = myInfo.get()) strike(info->damage);
    finishAttack();
}

void TailorToy::Hitted(eng::Object* /*target*/) {
    eng::Object* t = healTarget.get();
    // Cleared before any check, so one choice heals at most once even if this is called again.
    healTarget.reset();
    tt::toy* info = myInfo.get();
    tt::toy* u = t ? t->getComponent<tt::toy>() : nullptr;
    // The patient must still be found in the team container when the shot lands.
    if (!info || !u || !kit::bodyNamed(myPot.get(), t->name())) return;
    const eng::Vec3 at = t->transform().position();
    kit::effect(world(), healS, {at.x, 0.32f, at.z});
    u->healed(info->damage);
}

void TailorToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal || healCount > 7) return;
    int missing = 0;
    mostWounded(goal->transform().tileX(), goal->transform().tileZ(), missing);
    // Replaces the score instead of adding to it: wounds of 12 and 30 near the destination give
    // 30. With nobody wounded the earlier score stays.
    if (missing > 0) info->weight = missing;
}

} // namespace tt
