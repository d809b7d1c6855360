/*
 * Looks the ability hooks up as a service of the World.
 */
#include "battle/unit_abilities.h"

#include "engine/world.h"

namespace tt {

UnitAbilityHooks& unitAbilityHooks(eng::World& w) {
    return w.service<UnitAbilityHooks>();
}

} // namespace tt
