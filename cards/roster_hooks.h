#pragma once
// What the toy panel asks of the parts of the game around it. Each World holds one set; the game's set-up
// fills every hook (the lobby's in addRosterToLobby, the preview slot's in the previews), and the panel
// calls only what was filled. A panel built on its own (a tool, a bench) still works without them: the
// lobby clock falls back to the phone's clock, the preview slot stays empty, and the celebration shows
// on the lobby canvas by itself.
//
//   rosterHooks(world).openPreview = [](eng::Object& window, const PreviewSlot& s) { ... return closer; };

#include <functional>
#include <optional>
#include <string>

#include "engine/date_time.h"

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

// What the detail popup's preview slot shows.
struct PreviewSlot {
    enum class View { Skill, Moves, Strikes };
    std::string toy, grade;
    int attackDistance = 1, moveDistance = 1;
    View view = View::Skill;
};

// The level-up celebration's request: the texts the overlay switcher hands the overlay, in order.
struct ToyUpRequest {
    std::string name; // the toy
    int levelNum = 0; // the new level - 1
    int liveNum = 0, NliveNum = 0, damageNum = 0, NdamageNum = 0;
    std::string grade;
};

struct RosterHooks {
    // The lobby clock (the user bar's, which starts from the server's time); nullopt while it has not
    // started. None: the phone's own clock.
    std::function<std::optional<eng::DateTime>()> now;
    // Fills the preview slot `window` and returns what closes it again (nothing to close: an empty one).
    std::function<std::function<void()>(eng::Object& window, const PreviewSlot& slot)> openPreview;
    // Asks the lobby's overlay switcher for the celebration. None: showToyUp() on the lobby canvas.
    std::function<void(eng::World&, const ToyUpRequest&)> requestToyUp;
    // A toy whose card changed (the user bar's list of toys to refresh when the roster shows again).
    std::function<void(eng::World&, const std::string& toy)> toyChanged;
    // Takes an expired rental out of the deck and says so; returns whether a slot held the toy. None:
    // the panel clears deck slots 5 to 8 through the lobby service and shows the warning itself.
    std::function<bool(eng::World&, const std::string& toy, const std::string& grade)> rentalExpired;
};

RosterHooks& rosterHooks(eng::World& w);

} // namespace tt
