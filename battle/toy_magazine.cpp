/*
 * Creates, finds and ends the record of a match. Lookup goes by object name alone, so creation
 * first clears away each object still bearing that name and then makes a fresh record with its own
 * settlement key.
 */
#include "battle/toy_magazine.h"

#include "engine/world.h"
#include "records/dont_destory.h"
#include "services/backend/client.h"

namespace tt {

void ToyMagazine::dest() {
    if (!(Fcastle && Scastle && army)) return;
    if (auto* keep = object().getComponent<Vaultmere::DontDestory>()) world().destroy(*keep);
    world().destroy(*this);
}

std::vector<std::string> ToyMagazine::tags() const {
    return {firstTag, secondTag, thirdTag, fourthTag, fifthTag, sixthTag, seventhTag, eighthTag};
}

void registerToyMagazineTemplate(eng::World& world) {
    world.templates().add(kToyMagazineTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<ToyMagazine>();
        root.addComponent<Vaultmere::DontDestory>();
    });
}

ToyMagazine* findToyMagazine(eng::World& world) {
    auto* o = world.find(kToyMagazineObject);
    return o ? o->getComponent<ToyMagazine>() : nullptr;
}

bool isTutorialMatch(eng::World& world) {
    const ToyMagazine* m = findToyMagazine(world);
    return m && m->Tutorial;
}

bool openResultScreen(eng::World& world, eng::Object* endCanvas) {
    if (isTutorialMatch(world)) return false;
    if (endCanvas && !endCanvas->activeSelf()) endCanvas->setActive(true);
    // Also true when endCanvas is null or already active: the result says that the match has a
    // result screen, not that this call opened one.
    return true;
}

ToyMagazine& createToyMagazine(eng::World& world) {
    if (!world.templates().has(kToyMagazineTemplate)) registerToyMagazineTemplate(world);
    // One match record at a time: a record left by an earlier match (a tutorial's above all) must not
    // be the one the new match finds by name.
    while (eng::Object* old = world.find(kToyMagazineObject)) {
        // The rename comes before the destroy call because the loop searches by name: it would
        // find this object again if the removal were not immediate.
        old->setName("ToyMagazine(Spent)");
        world.destroy(*old);
    }
    auto* o = world.instantiate(kToyMagazineTemplate);
    ToyMagazine& record = *o->getComponent<ToyMagazine>();
    record.settleKey = backend::newActionKey();
    return record;
}

} // namespace tt
