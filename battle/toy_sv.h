#pragma once
// ToySv: the battle's stat loader, on the scene object "ToySv". It copies one level of a toy's stat
// record onto a unit's `toy` when the unit's behaviour is enabled, and onto the battle panel's own
// `toy` for a deck slot's preview. The toy is named by its deck-slot name and looked up in the fixed
// table of the 39 toys; any other name is refused and logged, never used to build a save id.

#include "engine/component.h"

#include <string_view>

namespace tt {

class ToySv : public eng::Component {
  public:
    // Sets attackDistance, moveDistance, moveEnergy, typel, firstLives, lives and damage of the `toy`
    // on `body` from the toy's record at level `lv` (read afresh every call). Zeki has no record: his
    // unit keeps the values of his template. A level outside 1..13 has no values; it is read as the
    // nearest of 1 and 12, with a warning. False when the name or the body is refused.
    bool load(std::string_view toyName, eng::Object& body, int lv);
};

// The stat loader of the scene (the component on "ToySv"), or nullptr.
ToySv* findToySv(eng::World& w);

} // namespace tt
