#pragma once
// What the unit templates borrow from the abilities (a folder above this one): the unit behaviour a
// toy's move object carries, and the templates the behaviours create at run time. abilities/ fills the
// hooks of a World (installAbilities in abilities/toy_abilities.h) before the battle scene is
// registered; the unit templates only call what was installed.

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

struct ToyEntry;

struct UnitAbilityHooks {
    // Adds the toy's behaviour to `move` (and its parts to `body`); `launcher` is a ranged toy's.
    void (*attach)(const ToyEntry& toy, eng::World& w, eng::Object& body, eng::Object& move,
                   eng::Object* launcher) = nullptr;
    void (*registerTemplates)(eng::World& w) = nullptr;
};

// The World's hooks (empty until installed).
UnitAbilityHooks& unitAbilityHooks(eng::World& w);

} // namespace tt
