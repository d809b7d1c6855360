// The names of the game's scenes and of their canvases, declared once: a scene is loaded and registered
// through these and a canvas found through these, so a misspelt name is a compile error rather than a
// load or a look-up that finds nothing.
#pragma once

namespace ui {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kLobbyScene = "Lobby";
// The lobby's canvas, under which its panels, popups and warnings open.
inline constexpr const char* kLobbyCanvas = "LobbyCanvas";

} // namespace ui
