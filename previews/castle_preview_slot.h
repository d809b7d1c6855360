#pragma once
// Fills the castle info popup's preview slot (economy/castle_hooks.h) with the race's weapon preview.
// Installed once per World, before the lobby opens a popup.
namespace eng {
class World;
}

namespace tt {

void installCastlePreviewSlot(eng::World& w);

} // namespace tt
