#pragma once
// The game's side of the executable: how its World is made and which scene it starts in. Kept in
// one place so the start can move (battle now, the loading scene later) without touching the front
// end.

#include "frontend/options.h"

#include "engine/world.h"

#include <string>

namespace app {

// The phone-portrait screen the game is laid out for; the front end scales it into the window.
inline constexpr int kScreenWidth = 1080;
inline constexpr int kScreenHeight = 1920;

eng::WorldOptions worldOptions(const front::Options& opts, const std::string& dataDir);

// Registers the scenes that exist and loads the first one.
void startGame(eng::World& world);

// The stand-in scene used while the battle scene cannot start on its own: a 9 × 15 board with a
// few unit tokens, castles and move signs. Its name is "demo".
void registerDemoScene(eng::World& world);

} // namespace app
