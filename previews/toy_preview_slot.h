#pragma once
// Fills the toy detail popup's preview slot (cards/roster_hooks.h): the toy's skill preview where it
// has one; otherwise, and for the move and strike views, the toy's figure beside the diagram of where
// its piece moves or strikes. Installed once per World, before the lobby opens a popup.
namespace eng {
class World;
}

namespace tt {

void installToyPreviewSlot(eng::World& w);

} // namespace tt
