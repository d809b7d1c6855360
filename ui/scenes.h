// The names of the game's scenes, declared once: a scene is loaded and registered through these, so a
// misspelt scene is a compile error rather than a load that finds nothing.
#pragma once

namespace ui {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kLobbyScene = "Lobby";

} // namespace ui
