#pragma once
// The "battle" scene, built in code in one place, with every template it creates at run time. Other
// parts of the game (the ready handshake, the computer opponent, the result screen) add their objects
// through addBattleScenePart; their parts run while the scene is built, before the hub wakes up.

#include <functional>
#include <string>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

// The scene's own values, in one place.
// The match's rules (turns, give-up, the phases' lengths) are the battle state's (MatchRules).
struct BattleSceneValues {
    // The 9 x 15 board (last column and row index) that tile names, zones and every other part assume.
    int CubeX = 8;
    int CubeZ = 14;
};
inline constexpr BattleSceneValues kBattleScene{};

// Registers the scene "battle" and its templates ("Load/…", "Map/<race>", "Castle/<race>/…", the
// units' "ToyPack/<toy>" and the match record's) on a World. Safe to call more than once.
void registerBattleScene(eng::World& world);

// A part another subsystem adds to the battle scene: called with the World and the hub's object
// (still inactive) while the scene is built. Parts run in the order added; a name added again replaces
// the earlier part.
using BattleScenePart = std::function<void(eng::World&, eng::Object& hubObject)>;
void addBattleScenePart(eng::World& world, const std::string& name, BattleScenePart part);

} // namespace tt
