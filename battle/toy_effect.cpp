/*
 * Turns a status change into numbers and visuals: StatusStack is given the unit's damage and
 * moveEnergy, and the StatusLooks it returns tells show() what to clear, tint, create or recount.
 * When the object carries no toy, nothing changes, not even the stack. The skin is looked up on
 * enabling, so a skin child added later is not tinted until the next enabling.
 */
#include "battle/toy_effect.h"

#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

void ToyEffect::enabled() {
    eng::Object* last = nullptr;
    for (int i = 0; i < object().childCount(); ++i)
        if (eng::Object* c = object().child(i); c && c->compareTag("Husk")) last = c;
    skinEffect = last;
}

void ToyEffect::affected(const std::string& statue, int svalue) {
    toy* unit = object().getComponent<toy>();
    if (!unit) return;
    show(StatusStack::affected(statue, svalue, unit->damage, unit->moveEnergy));
}

void ToyEffect::disAffected(const std::string& statue, int svalue) {
    toy* unit = object().getComponent<toy>();
    if (!unit) return;
    show(StatusStack::disAffected(statue, svalue, unit->damage, unit->moveEnergy));
}

void ToyEffect::clearEffects() {
    if (eng::Object* h = HeadOn.get()) world().destroy(*h);
    if (eng::Object* s = SkinOn.get()) world().destroy(*s);
    HeadOn.reset();
    SkinOn.reset();
}

void ToyEffect::show(const StatusLooks& looks) {
    // Runs first because it destroys whatever HeadOn refers to; after the new head is stored it
    // would remove that one.
    if (looks.clearEffects) clearEffects();
    if (looks.tint != StatusLooks::kUnchanged) {
        std::string m;
        if (looks.tint >= 0 && looks.tint < static_cast<int>(skinnedMaterials.size()))
            m = skinnedMaterials[static_cast<size_t>(looks.tint)];
        looks::setMaterial(skinEffect.get(), 1, m);
    }
    if (looks.showHead >= 0 && looks.showHead < static_cast<int>(HeadOnPr.size())) {
        const std::string& path = HeadOnPr[static_cast<size_t>(looks.showHead)];
        if (world().templates().has(path)) {
            if (eng::Object* head = world().instantiate(path, eng::Vec3{}, eng::Quat::identity())) {
                head->setParent(&object(), true);
                head->transform().localPosition = {0, 4, 0};
                // Indices 3 to 5 are the further-stack templates: index 4 gets its count here,
                // before the head is activated, while index 1 gets none.
                if (looks.showHead >= 3) looks::setBurst(head->child(0), looks.burst);
                head->setActive(true);
                HeadOn = head;
            }
        }
    }
    if (looks.updateBurst) {
        // only a further-stack head effect carries a count
        if (eng::Object* head = HeadOn.get()) looks::setBurst(head->child(0), looks.burst);
    }
}

} // namespace tt
