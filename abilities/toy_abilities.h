#pragma once
// The one place per toy where its unit template gets its ability: the unit behaviour on the move
// object and any extra parts the ability needs (Hunter's "DogPosition", Matthew's afterimage, a
// launcher's projectile). A toy whose ability is not built yet fights with the shared handlers of its
// movement kind (WalkerToy, SliderToy), which answer the whole protocol.

#include <string_view>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

struct ToyEntry;
class UnitBehaviour;

// Adds the toy's unit behaviour to `move` and its extra parts to `body`; returns the behaviour.
UnitBehaviour& attachAbility(const ToyEntry& toy, eng::World& w, eng::Object& body, eng::Object& move);

// Registers the templates the abilities create at run time (Adam's house, ...).
void registerAbilityTemplates(eng::World& w);

// Lends both to the World's unit templates (battle/unit_abilities.h): call before the battle scene is
// registered.
void installAbilities(eng::World& w);

} // namespace tt
