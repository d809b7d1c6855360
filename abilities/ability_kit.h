#pragma once
// The one kit the toy abilities share: the own team root and bodies by name, the square walk around a
// tile, the enemy count that every "points per enemy around the goal" score is built on, the lives a
// hit would take, the area strike, one effect spawner (shown at a place, or hidden on a body), the
// unit's lasting changes (half lives, leaving the board, the animation-set swap), and the effect
// templates the abilities create.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <functional>
#include <memory>
#include <optional>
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

namespace kit {

// The team root of the behaviour's own side ("RedTeam" / "BlueTeam"), or nullptr.
eng::Object* ownTeam(const UnitBehaviour& b);
// The body of that name under a team root (not one being destroyed), or nullptr.
eng::Object* bodyNamed(const eng::Object* team, const std::string& name);
// The unit record of the body of that name under `team`, or nullptr.
tt::toy* unitNamed(const eng::Object* team, const std::string& name);

// Calls f(tile, first child) for each tile of the square of `radius` around (x, z) on the board that
// has a child, column by column (dx -radius .. radius outer; dz inner). Radius 1 is the 3 x 3 block.
void forSquare(eng::World& w, int x, int z, int radius,
               const std::function<void(eng::Object& tile, eng::Object& first)>& f);
inline void forBlock(eng::World& w, int x, int z,
                     const std::function<void(eng::Object& tile, eng::Object& first)>& f) {
    forSquare(w, x, z, 1, f);
}

// The number of enemy units (first children bearing the chess component's enemy tag) on the square of
// `radius` around the goal tile, the goal included; castle parts and houses do not count. Every
// "so many points per enemy around the destination" score is this count times the toy's amount.
int enemiesAround(const UnitBehaviour& b, const eng::Object& goal, int radius = 1);

// What an enemy candidate would lose to a hit of `damage`: castle part, house or enemy unit; -1 when
// it is none of them.
int lowestOf(const UnitBehaviour& b, eng::Object& candidate, int damage);

// Hits every enemy unit and house standing first on the 3 x 3 block around (x, z) with `damage`, and
// the enemy castle once when the block holds any of its parts. Returns the number of things hit.
int strikeBlock(UnitBehaviour& b, int x, int z, int damage);
// Hits what stands first on one tile, if it is an enemy; `castleHit` collects castle parts so that a
// caller can hit the castle once. Returns whether something was hit.
bool strikeTile(UnitBehaviour& b, eng::Object& tile, int damage, bool& castleHit);

// The effect of a template at a place, shown; nullptr (and nothing made) when the template is not
// registered.
eng::Object* effect(eng::World& w, std::string_view path, eng::Vec3 at,
                    eng::Quat rot = eng::Quat::identity());
// An instance of a template carried by `body` at a local place, hidden until the ability shows it; a
// plain object of the template's last name when the template is not registered. A turn or a scale
// given here replaces the template's own.
struct Carried {
    eng::Vec3 at{0, 0, 0};
    std::optional<eng::Quat> rot = {};
    std::optional<float> scale = {};
};
eng::Object* attachHidden(eng::World& w, std::string_view path, eng::Object& body, const Carried& how);
inline eng::Object* attachHidden(eng::World& w, std::string_view path, eng::Object& body, float height) {
    return attachHidden(w, path, body, Carried{.at = {0, height, 0}});
}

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

// Destroys its object when the object's animator has the bool "Die" set (the cage), after `delay`
// seconds.
class DieOnBool : public eng::Component {
  public:
    float delay = 0.5f;
    void update() override;

  private:
    bool going_ = false;
};

// Registers the effect templates of the abilities ("Load/Ability/<name>") and the lightning mark.
void registerEffects(eng::World& w);

// One-shot effects: each instance removes itself after a moment, so long battles do not pile them up.
inline constexpr float kOneShotSeconds = 2;
inline constexpr std::string_view kShieldRound = "Load/Ability/JamesRound";
inline constexpr std::string_view kMurphyRing = "Load/Ability/MurphyRing";
inline constexpr std::string_view kHealRound = "Load/Ability/RexRound";
inline constexpr std::string_view kHealBall = "Load/Ability/HealBall";
inline constexpr std::string_view kPocoLine = "Load/Ability/PocoLine";
inline constexpr std::string_view kPocoDeath = "Load/Ability/PocoDeath";
inline constexpr std::string_view kSplash = "Load/Ability/Splash";
inline constexpr std::string_view kSpear = "Load/Ability/SpearRush";
inline constexpr std::string_view kSweep = "Load/Ability/Sweep";
inline constexpr std::string_view kPoison = "Load/Ability/Poison";
inline constexpr std::string_view kEveRoot = "Load/Ability/EveRoot";
inline constexpr std::string_view kKneeDown = "Load/Ability/KneeDown";
inline constexpr std::string_view kFlares = "Load/Ability/Flares";
inline constexpr std::string_view kWaldoAura = "Load/Ability/WaldoAura";
inline constexpr std::string_view kTombPuff = "Load/TombPuff";
inline constexpr std::string_view kSouls = "Load/Souls";
// Effects that stay where they are put and are shown and hidden (one per unit, never per attack).
inline constexpr std::string_view kPocoMark = "Load/Ability/PocoMark";
inline constexpr std::string_view kZazaShield = "Load/Ability/ZazaShield";
inline constexpr std::string_view kSlash = "Load/Ability/Slash";
inline constexpr std::string_view kRageGlow = "Load/Ability/RageGlow";
inline constexpr std::string_view kAuraLine = "Load/Ability/AuraLine";
inline constexpr std::string_view kExtremeHot = "Load/Ability/ExtremeHot";
inline constexpr std::string_view kPiercingArrow = "Load/Ability/PiercingArrow";
inline constexpr std::string_view kWaldoSign = "Load/Ability/WaldoSign"; // rides a converted pawn
// Baba's cage: an animator with the bool "Die", which removes it (DieOnBool).
inline constexpr std::string_view kCage = "Load/Ability/BabaCage";
// The tomb of Gili, Jerome and Rudolph: an animator with the trigger "Attacked" and the bool "Die",
// and a timed removal that the final fall switches on.
inline constexpr std::string_view kTomb = "Load/Ability/Tomb";
inline constexpr float kTombFallSeconds = 1;
// Esteban's fire tile: "FireField" shown, "FireFieldEnd" hidden, a FireTile and a timed removal that
// the fire enables after its last burn.
inline constexpr std::string_view kFireTile = "Load/Ability/FireTile";
inline constexpr float kFireEndSeconds = 2;

} // namespace kit
} // namespace tt
