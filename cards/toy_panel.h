#pragma once
// The lobby's toy panel, built in code: the template "Awake/Sub1/Scaler" (the roster list under
// "ToyScroll"/"All"/"Scroll View"/"Viewport"/"Content", which carries SortScroll and one card per toy,
// and the seven sort buttons), the detail and level-up popups, the celebration overlay and the panel's
// warning boards.
//
//   tt::registerToyPanel(world);                              // once per World, before the lobby builds
//   eng::Object* panel = world.instantiate(tt::kToyPanelTemplate, lobbyCanvas);
//   panel->setActive(true);
//   ... after the lobby service has loaded: every card gets "CheckStart", then SortScroll::CheckToy.
#include "engine/world.h"
#include "lobby/lobby_scene.h" // kToyPanelTemplate

namespace tt {

// The roster list's content, from the panel's root.
inline constexpr const char* kToyContentPath = "ToyScroll/All/Scroll View/Viewport/Content";

// The panel as a template of its own (tests and tools without the lobby).
void registerToyPanel(eng::World& w);
// The roster in the lobby's toy panel: the lobby lays the panel out, the roster fills its list.
void addRosterToLobby(eng::World& w);

// The lobby's start for the panel: "CheckStart" to every card in child order, then the first sort.
void startToyPanel(eng::Object& panel);

} // namespace tt
