/*
 * Gives a unit one full recovery, used up by whichever comes first: a hit that costs lives or a
 * death. Both react and death lead to restore, which sets defence; from then on react does nothing
 * and death takes the ordinary course.
 */
#include "abilities/zaza_toy.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/board.h"

namespace tt {

ZazaToy::ZazaToy() : shieldTemplate(kit::kZazaShield) {}

void ZazaToy::setup() {
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    // The amount restore gives back, so it must be read before any hit lands.
    info->firstLives = info->lives;
    if (!shield) shield = body->findChild("Shield");
    if (!shieldEffect) {
        eng::Object* fx =
            world().templates().has(shieldTemplate) ? world().instantiate(shieldTemplate) : nullptr;
        // Without the template an empty object stands in, so the steps below have something to
        // place.
        if (!fx) fx = &world().createObject("ZazaShield");
        fx->setActive(false);
        fx->setParent(body, false);
        fx->transform().localPosition = {0, 1.47f, 1};
        fx->transform().localRotation = eng::Quat::euler(45, 0, 0);
        fx->transform().localScale = {2, 2, 2};
        shieldEffect = fx;
    }
    info->shield = !defence;
    info->react = !defence;
}

// Callers must have checked myInfo. Lives, livePer and the health bar are set together so they
// agree.
void ZazaToy::restore() {
    tt::toy* info = myInfo.get();
    defence = true;
    info->lives = info->firstLives;
    info->livePer = 1;
    looks::setFill(info->healthColor.get(), 1);
    if (eng::Object* fx = shieldEffect.get()) fx->setActive(true);
    looks::trigger(toy.get(), "Brick");
    if (eng::Object* s = shield.get()) world().destroy(*s);
}

void ZazaToy::react(eng::Object* /*attacker*/) {
    tt::toy* info = myInfo.get();
    // A hit that took no lives leaves the defence unused.
    if (!info || info->lives == info->firstLives || defence) return;
    info->react = false;
    restore();
}

void ZazaToy::death() {
    tt::toy* info = myInfo.get();
    if (!info || defence) {
        UnitBehaviour::death();
        return;
    }
    restore();
    // Puts her side's unit tag back, since targets are picked by tag.
    object().setTag(std::string(unitTag(info->TeamDir == 1 ? Side::Blue : Side::Red)));
}

void ZazaToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -5);
}

} // namespace tt
