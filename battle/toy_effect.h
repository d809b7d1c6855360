#pragma once
// ToyEffect: a unit's one current status (attack buff "atbf", Bianca's aura "bianca", walk nerf "wnf",
// poison "pos") with its stack count, on the unit body beside `toy`. The arithmetic is StatusStack's
// (rules/status_stack.h); this component applies it to the unit and shows it: a tint in material
// slot 1 of the unit's skin and a head effect above the unit whose particle burst counts the stacks.

#include "engine/component.h"
#include "engine/handle.h"
#include "rules/status_stack.h"

#include <string>
#include <vector>

namespace tt {

class ToyEffect : public eng::Component, public StatusStack {
  public:
    eng::ObjectRef skinEffect;                 // the skin: the last child of the body tagged "Husk"
    std::vector<std::string> skinnedMaterials; // [0] attack tint, [1] walk-nerf tint, [2] poison tint
    eng::ObjectRef HeadOn;                     // the head effect shown
    eng::ObjectRef SkinOn;                     // a skin effect; destroyed with the head effect
    std::vector<std::string> HeadOnPr;         // templates: first atbf / wnf / pos, further atbf / wnf / pos
    std::vector<std::string> SkinOnPr;

    void affected(const std::string& statue, int svalue);
    void disAffected(const std::string& statue, int svalue);

    void enabled() override;

  private:
    void show(const StatusLooks& looks);
    void clearEffects();
};

} // namespace tt
