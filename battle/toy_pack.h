#pragma once
// The unit templates "ToyPack/<toy>" of all 39 toys, built from the one toy table (rules/toy_table.h),
// and the small templates the units create at run time ("Load/damageBox", "Load/redDeath",
// "Load/blueDeath", "Load/Level", "Load/targetShowing", the status head effects, "Load/shieldBuff").
//
// A unit template is the body (named after the toy; `toy`, `ToyEffect`, an animator whose attack clip
// raises the hit frame "animAttack", whose run clip raises "footSoundEffect" and whose death clip ends
// with "deathEffect"; an audio source; the children "Hips_jnt" and the skin, tagged "Husk" and named
// after the toy) and, as its inactive child, the move object (the toy's unit behaviour, its chess
// component, the path walk for walkers, the health bar "Healthbar/Health/{guageBack,guage}" and
// "Healthbar/Background"). Ranged toys carry an inactive launcher "Launcher" with its projectile.

#include <memory>
#include <string_view>

namespace eng {
class AnimatorController;
class Object;
class World;
} // namespace eng

namespace tt {

// Run-time templates the preview stage makes too.
inline constexpr const char* kDamageBoxTemplate = "Load/damageBox";
inline constexpr const char* kMoveSignTemplate = "Load/moveSign";

struct ToyEntry;

// Registers every template above (once per World; a second call adds nothing). The units' behaviours
// come from the World's ability hooks (battle/unit_abilities.h), installed before.
void registerToyPack(eng::World& w);

// The animation controller of a toy's body, from its clip timings.
std::shared_ptr<const eng::AnimatorController> unitController(const ToyEntry& toy);

// The status head effect templates, in ToyEffect's HeadOnPr order.
inline constexpr std::string_view kHeadEffects[6] = {"Load/Status/atbf",    "Load/Status/wnf",
                                                     "Load/Status/pos",     "Load/Status/atbfMore",
                                                     "Load/Status/wnfMore", "Load/Status/posMore"};

} // namespace tt
