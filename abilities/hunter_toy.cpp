/*
 * Keeps a pack of dogs beside a shooting unit and spends a dog on a hit taken. setup() detaches
 * the pack from the body and hangs the home slots on the unit itself, so the slots follow the unit
 * while the dogs stand free. react() reads the pack's child count as its stock of saves. move()
 * hands the pack to the body for a walk, and update() releases it on arrival.
 */
#include "abilities/hunter_toy.h"

#include "abilities/ability_kit.h"
#include "abilities/hunter_dogs.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/animator.h"
#include "engine/world.h"

namespace tt {

void HunterToy::setup() {
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    // ready_ lets the rest run once: a second pass would switch react and shield back on after
    // react() had turned them off.
    if (!info || !body || ready_) return;
    ready_ = true;
    firstLives = info->firstLives;
    info->react = true;
    info->shield = true;
    if (eng::Object* slots = body->findChild("DogPosition")) slots->setParent(&object(), true);
    if (!hunterDogs) hunterDogs = body->findChild("HunterDogs");
    if (eng::Object* pack = hunterDogs.get()) pack->setParent(nullptr, true);
}

int HunterToy::dogs() const {
    eng::Object* pack = hunterDogs.get();
    return pack ? pack->childCount() : 0;
}

void HunterToy::react(eng::Object* attacker) {
    tt::toy* info = myInfo.get();
    if (!info) return;
    // Lives are refilled before the pack is looked at, so the hit that finds no dogs is undone as
    // well; only then do react and shield go off.
    info->lives = firstLives;
    info->shield = true;
    eng::Object* pack = hunterDogs.get();
    if (!pack || pack->childCount() == 0) {
        if (pack) world().destroy(*pack);
        hunterDogs.reset();
        info->shield = false;
        info->react = false;
        return;
    }
    eng::Object* first = pack->child(0);
    // Only an attacker found in attackPot, under another name than this unit's, draws the pack;
    // otherwise the first dog just dies.
    if (attacker && attacker->name() != object().name() &&
        kit::bodyNamed(info->attackPot.get(), attacker->name())) {
        // Marked before the order goes out, since leap() reads deathd once the dog has no order
        // left; this dog still bites with the rest.
        if (auto* d = first->getComponent<tt::hunterDogs>()) d->deathd = true;
        // The cast drops the fraction: damage 7 gives 2.8, so each dog bites for 2.
        const int bite = static_cast<int>(static_cast<float>(info->damage) * 0.4f);
        for (int i = 0; i < pack->childCount(); ++i)
            if (auto* d = pack->child(i)->getComponent<tt::hunterDogs>()) {
                d->damage = bite;
                d->attack(attacker);
            }
        // Detached only after the loop, so it still gets its order; from here on childCount()
        // leaves it out.
        first->setParent(nullptr, true);
        return;
    }
    if (auto* d = first->getComponent<tt::hunterDogs>()) d->deathStart();
}

void HunterToy::Hitted(eng::Object* target) {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (info && target && !target->destroyed()) strike(info->damage);
    finishAttack();
}

void HunterToy::dogsRun(bool on) {
    eng::Object* pack = hunterDogs.get();
    for (int i = 0; pack && i < pack->childCount(); ++i) {
        eng::Object* dog = pack->child(i);
        looks::setBool(dog, "Run", on);
        if (auto* d = dog->getComponent<tt::hunterDogs>(); on && d && d->myPosition)
            dog->transform().lookAtFlat(d->myPosition->transform().position());
    }
}

void HunterToy::move(eng::Object* tile) {
    SliderToy::move(tile);
    eng::Object* body = toy.get();
    if (eng::Object* pack = hunterDogs.get(); pack && body) {
        pack->setParent(body, true);
        dogsRun(true);
    }
}

void HunterToy::update() {
    eng::Object* pack = hunterDogs.get();
    // The body being the pack's parent is the mark of a walk under way; move() sets it.
    if (!pack || pack->parent() != toy.get() || gliding()) return;
    pack->setParent(nullptr, true); // arrived: the pack stands by itself again
    dogsRun(false);
}

void HunterToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    eng::Vec3 a = en->transform().position(), b = transform().position();
    // An offset of (2, 0, 1) is about 2.24 long and weighs 2.
    info->weight = eng::truncToInt(eng::distance(a, b));
}

void HunterToy::placeWeight(eng::Object* goal) {
    if (tt::toy* info = myInfo.get()) weightNeighbourhood(goal, info->damage, -30);
}

void buildHunterPack(eng::World& w, eng::Object& body, int dogCount) {
    eng::Object& slots = w.createObject("DogPosition", &body);
    eng::Object& pack = w.createObject("HunterDogs", &body);
    auto c = std::make_shared<eng::AnimatorController>("HunterDog");
    c->addState("Idle", 1, true);
    c->addState("Run", 0.5f, true);
    c->addState("Attack", 0.5f);
    c->addState("Death", 0.6f);
    c->onBool("Run", true, "Run", "Idle");
    c->onBool("Run", false, "Idle", "Run");
    c->onTrigger("Attack", "Attack");
    c->thenTo("Attack", "Idle");
    c->onBool("Death", true, "Death");
    for (int i = 0; i < dogCount; ++i) {
        // Three dogs stand at -0.3, 0 and 0.3. Slot and dog get the same place, so each dog starts
        // at home.
        const float x = -0.3f + 0.3f * static_cast<float>(i);
        eng::Object& slot = w.createObject("slot" + std::to_string(i), &slots);
        slot.transform().localPosition = {x, 0, -0.35f};
        eng::Object& dog = w.createObject("dog" + std::to_string(i), &pack);
        dog.transform().localPosition = {x, 0, -0.35f};
        dog.addComponent<eng::Animator>(c);
        dog.addComponent<tt::hunterDogs>().myPosition = slot;
    }
}

} // namespace tt
