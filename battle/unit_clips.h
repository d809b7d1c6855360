#pragma once
// What a unit's body plays, from its clip timings and its name: the animation controller (states,
// transitions and the clip events "animAttack", "footSoundEffect", "deathEffect") and the names of
// its sounds. The battle's units and the preview stage's actors both take theirs from here.

#include <memory>
#include <string>
#include <string_view>

#include "rules/toy_table.h"

namespace eng {
class AnimatorController;
}

namespace tt {

// The controller of a body named `name` whose clips last as `clips` says.
std::shared_ptr<const eng::AnimatorController> unitAnimator(std::string_view name, const ClipTimes& clips);

struct UnitSounds {
    std::string attack, weapon, death, damaged, foot, spawn;
};
// The clips a body named after a toy plays.
UnitSounds unitSounds(std::string_view name);

} // namespace tt
