#pragma once
// What the castle screens ask of parts of the game above this folder. Each World holds one set; a part
// fills its hook when it is set up. Without the preview hook the info popup shows the castle's figure.
//
//   castleHooks(world).openPreview = [](eng::Object& window, Race race) { ...; return closer; };
#include <functional>

#include "economy/castle_rules.h"

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

struct CastleHooks {
    // Fills the popup's preview slot `window` with the race's weapon preview and returns what closes it;
    // an empty function when it could not open one (the popup then shows the figure).
    std::function<std::function<void()>(eng::Object& window, Race race)> openPreview;
};

CastleHooks& castleHooks(eng::World& w);

} // namespace tt
