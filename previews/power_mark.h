#pragma once
// The glow and the head mark a preview hangs on an actor as a power of its stacks up (Poco's power-up,
// the root stacks Eve lays on her enemy). At the first level: a glow over the actor's skin (its child
// tagged "Husk", whose second material takes the glow material) and a head mark; at each further level
// a fresh head mark whose burst counts the level, the glow staying. Cleared, nothing of it is left.

#include <string>

#include "engine/handle.h"

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

struct PowerLooks {
    eng::ObjectRef SkinOnPr;     // the glow over the skin
    eng::ObjectRef HeadOnPr;     // the head mark of the first level
    eng::ObjectRef HeadOnPrMore; // the head mark of further levels; its first child bursts
    std::string skinnedMaterials;
    float headHeight = 4; // the mark's height above the actor
};

struct PowerMark {
    eng::ObjectRef skinEffect; // the skin that glows
    eng::ObjectRef SkinOn;     // the glow
    eng::ObjectRef HeadOn;     // the head mark

    // The mark of `level` (1 or more) on `toy`; the glow is kept under the stage root.
    void raise(eng::Object& stageRoot, eng::Object& toy, int level, const PowerLooks& looks);
    void clear();
};

// The mark's templates, built as inactive children of a preview template's root.
PowerLooks powerLooks(eng::World& w, eng::Object& root, std::string material, float headHeight);

} // namespace tt
