#pragma once
// Pieces shared by the walkers and sliders whose abilities change the unit for good (rage, the lost
// deer, the crouch) or leave a short effect on the board: the effect templates, the half-lives test,
// the animation-set swap that never cuts a death short, and the enemy count around a tile.

#include "engine/handle.h"

#include <memory>
#include <string>
#include <string_view>

namespace eng {
class AnimatorController;
class Object;
class World;
} // namespace eng

namespace tt {

class UnitBehaviour;
class toy;

namespace effects {

// One-shot effects: each instance removes itself after a moment, so long battles do not pile them up.
inline constexpr std::string_view kEveRoot = "Load/Ability/EveRoot";
inline constexpr std::string_view kKneeDown = "Load/Ability/KneeDown";
inline constexpr std::string_view kFlares = "Load/Ability/Flares";
inline constexpr std::string_view kWaldoAura = "Load/Ability/WaldoAura";
inline constexpr float kOneShotSeconds = 2;
// Effects that stay on the body and are shown and hidden (one per unit, never per attack).
inline constexpr std::string_view kExtremeHot = "Load/Ability/ExtremeHot";
inline constexpr std::string_view kPiercingArrow = "Load/Ability/PiercingArrow";
inline constexpr std::string_view kWaldoSign = "Load/Ability/WaldoSign"; // rides a converted pawn

// Esteban's fire tile: "FireField" shown, "FireFieldEnd" hidden, a FireTile and a timed removal that
// the fire enables after its last burn.
inline constexpr std::string_view kFireTile = "Load/Ability/FireTile";
inline constexpr float kFireEndSeconds = 2;
// Gili's tomb: an animator with the trigger "Attacked" and the bool "Die", and a timed removal that
// the final death enables; the puff when it rises or falls.
inline constexpr std::string_view kTomb = "Load/Ability/GiliTomb";
inline constexpr std::string_view kTombPuff = "Load/TombPuff";
inline constexpr float kTombFallSeconds = 1;

void registerEffects(eng::World& w);

// The effect of a template at (x, y, z), shown; nullptr when the template is not registered.
eng::Object* spawnAt(eng::World& w, std::string_view path, float x, float y, float z);
// An instance of a template parented to `body` at a local height, hidden; a plain object when the
// template is not registered.
eng::Object* attachHidden(eng::World& w, std::string_view path, eng::Object& body, float height);

// Lives below half the first lives (exactly half is not below).
bool belowHalf(const tt::toy& unit);
// The unit is on its way out: a lethal hit or the removal of its body has been handled.
bool leaving(const tt::toy& unit);

// The body's animation set becomes `set`, unless the unit is dying: its death clip carries the event
// that takes it off the board, and a swap would restart the new set from its entry state.
void swapAnimationSet(eng::Object* body, const std::shared_ptr<const eng::AnimatorController>& set);
// A copy of the body's current set under another name (what the templates give when they have no
// set of their own for the changed look).
std::shared_ptr<const eng::AnimatorController> variantOf(eng::Object* body, const std::string& name);

// The number of enemy units standing first on the tiles of the square of `radius` around the goal
// tile (the goal included, tiles off the board skipped).
int enemiesAround(const UnitBehaviour& b, const eng::Object& goal, int radius);

} // namespace effects
} // namespace tt
