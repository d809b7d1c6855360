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
struct BattleSceneValues {
    // A move phase of 30 s: enough to read the board, select and move a few units or aim the castle,
    // short enough that a 30-turn match stays within a phone session.
    int countTime = 30;
    // Both sides place their first units at once; the same half-minute as a move phase.
    int placeTime = 30;
    // 15 turns a side: a match that neither castle decides ends there and the result screen weighs it.
    int maxTurn = 30;
    // Giving up is offered only after each side had three turns, so an unlucky start is not abandoned
    // before the board has developed.
    int giveUpTurn = 6;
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
