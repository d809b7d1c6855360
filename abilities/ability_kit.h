#pragma once
// Small pieces the toy abilities share: the own team root, the 3 x 3 block walk, one-shot effects,
// the area strike on enemies around a tile, and the effect templates the abilities create.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <functional>
#include <string>
#include <string_view>

namespace eng {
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
// The unit record of the body named like `move` under `team`, or nullptr.
tt::toy* unitNamed(const eng::Object* team, const std::string& name);

// Calls f(tile, first child) for each tile of the 3 x 3 block around (x, z) on the board that has a
// child, column by column (dx -1, 0, 1 outer; dz -1, 0, 1 inner).
void forBlock(eng::World& w, int x, int z,
              const std::function<void(eng::Object& tile, eng::Object& first)>& f);

// A one-shot effect of a template at a position, shown at once; nullptr (and nothing made) when the
// template is not registered.
eng::Object* effect(eng::World& w, std::string_view path, eng::Vec3 at,
                    eng::Quat rot = eng::Quat::identity());

// What an enemy candidate would lose to a hit of `damage`: castle part, house or enemy unit; -1 when
// it is none of them.
int lowestOf(const UnitBehaviour& b, eng::Object& candidate, int damage);

// Hits every enemy unit and house standing first on the 3 x 3 block around (x, z) with `damage`, and
// the enemy castle once when the block holds any of its parts. Returns the number of things hit.
int strikeBlock(UnitBehaviour& b, int x, int z, int damage);
// Hits what stands first on one tile, if it is an enemy; `castleHit` collects castle parts so that a
// caller can hit the castle once. Returns whether something was hit.
bool strikeTile(UnitBehaviour& b, eng::Object& tile, int damage, bool& castleHit);

// Destroys its object when the object's animator has the bool "Die" set (the cage, the tombs), after
// `delay` seconds.
class DieOnBool : public eng::Component {
  public:
    float delay = 0.5f;
    void update() override;

  private:
    bool going_ = false;
};

// Registers the effect templates of the abilities ("Load/Ability/<name>"); each removes itself.
void registerEffects(eng::World& w);

// Effect template paths.
inline constexpr std::string_view kCage = "Load/Ability/BabaCage";
inline constexpr std::string_view kShieldRound = "Load/Ability/JamesRound";
inline constexpr std::string_view kMurphyRing = "Load/Ability/MurphyRing";
inline constexpr std::string_view kHealRound = "Load/Ability/RexRound";
inline constexpr std::string_view kHealBall = "Load/Ability/HealBall";
inline constexpr std::string_view kPocoMark = "Load/Ability/PocoMark";
inline constexpr std::string_view kPocoLine = "Load/Ability/PocoLine";
inline constexpr std::string_view kPocoDeath = "Load/Ability/PocoDeath";
inline constexpr std::string_view kZazaShield = "Load/Ability/ZazaShield";
inline constexpr std::string_view kSlash = "Load/Ability/Slash";
inline constexpr std::string_view kRageGlow = "Load/Ability/RageGlow";
inline constexpr std::string_view kSplash = "Load/Ability/Splash";
inline constexpr std::string_view kSpear = "Load/Ability/SpearRush";
inline constexpr std::string_view kSweep = "Load/Ability/Sweep";
inline constexpr std::string_view kPoison = "Load/Ability/Poison";
inline constexpr std::string_view kAuraLine = "Load/Ability/AuraLine";
inline constexpr std::string_view kTomb = "Load/Ability/Tomb";
inline constexpr std::string_view kTombPuff = "Load/TombPuff";

} // namespace kit
} // namespace tt
