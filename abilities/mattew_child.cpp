/*
 * Checks the distance to the enemy each frame until the attack clip has been triggered once, while
 * attacked separately detaches and shows the puff.
 */
#include "abilities/mattew_child.h"

#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

void mattewChild::update() {
    if (attack) return;
    eng::Object* e = enemy.get();
    if (!e || eng::distance(e->transform().position(), transform().position()) >= kReach) return;
    looks::trigger(&object(), "Attack");
    attack = true;
}

void mattewChild::attacked() {
    eng::Object* p = puff.get();
    if (!p) return;
    p->setParent(nullptr, true);
    p->setActive(true);
}

} // namespace tt
