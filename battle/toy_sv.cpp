/*
 * Fills a unit's combat values from the stat record of its toy at a given level. The name and the
 * body are checked before anything is written, so a refused call leaves the unit as it was. Lives
 * and firstLives are set together, which puts the unit at full health, while its level field is
 * not touched.
 */
#include "battle/toy_sv.h"

#include "battle/toy.h"
#include "engine/world.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/toys.h"
#include "rules/toy_table.h"

#include <algorithm>

namespace tt {

ToySv* findToySv(eng::World& w) {
    eng::Object* o = w.find("ToySv");
    return o ? o->getComponent<ToySv>() : nullptr;
}

bool ToySv::load(std::string_view toyName, eng::Object& body, int lv) {
    const ToyEntry* entry = findToy(toyName);
    if (!entry) {
        world().log().error("ToySv: refused unknown toy name \"" + std::string(toyName) + "\"");
        return false;
    }
    toy* unit = body.getComponent<toy>();
    if (!unit) {
        world().log().error("ToySv: " + body.name() + " carries no toy");
        return false;
    }
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(entry->name);
    if (!info || info->saveId.empty()) return true; // Zeki: the template's values stand
    if (lv < 1 || lv > 13) {
        // Level 13 passes the test above and is used as it is; only levels outside 1..13 are
        // clamped, so 0 becomes 1 and 14 becomes 12.
        int used = std::clamp(lv, 1, 12);
        world().log().warning("ToySv: " + std::string(entry->name) + " has no level " + std::to_string(lv) +
                              "; level " + std::to_string(used) + " used");
        lv = used;
    }
    Vaultmere::Saver& saver = Vaultmere::Saver::of(world());
    saver.InitializeDefault();
    Vaultmere::LoadStatus status{};
    Vaultmere::ToyStatSd r = Vaultmere::loadToyStats(saver, entry->name, &status);
    unit->attackDistance = r.attd;
    unit->moveDistance = r.mvd;
    unit->moveEnergy = r.mve;
    unit->typel = r.tl;
    unit->firstLives = unit->lives = Vaultmere::getInt(r, Vaultmere::levelField("liv", lv)).valueOr(0);
    unit->damage = Vaultmere::getInt(r, Vaultmere::levelField("dam", lv)).valueOr(0);
    // A missing lives field reads as 0 and ends up here. It is only logged: the call still returns
    // true, with the other values already written.
    if (unit->firstLives <= 0)
        world().log().error("ToySv: the stat record of " + std::string(entry->name) + " (" +
                            std::string(Vaultmere::describe(status)) + ") gives no lives at level " +
                            std::to_string(lv));
    return true;
}

} // namespace tt
