#pragma once
// The game's side of the executable: how its World is made and which scene it starts in. Kept in
// one place so the start can move (battle now, the loading scene later) without touching the front
// end.

#include "frontend/options.h"

#include "engine/world.h"

#include <string>
#include <string_view>

namespace app {

// The phone-portrait screen the game is laid out for; the front end scales it into the window.
inline constexpr int kScreenWidth = 1080;
inline constexpr int kScreenHeight = 1920;

eng::WorldOptions worldOptions(const front::Options& opts, const std::string& dataDir);

// Registers the scenes that exist and loads the first one, in the language asked for (`language`
// "Korean" or "English"; empty: the one saved last time, else the system's). False, with the reason in
// `error`, when the game cannot start (its charts cannot be read or written).
bool startGame(eng::World& world, std::string_view language, std::string& error);
bool startGame(eng::World& world);

// The language the game starts in: the one asked for, else the one in the player's record ("gameData"),
// else the system locale's (LC_ALL, LC_MESSAGES, LANG). The choice is written to the record.
std::string chooseLanguage(eng::World& world, std::string_view asked);

// Whether files can be written in the folder: a probe file is written and removed. Empty when they can,
// else what went wrong.
std::string dataFolderProblem(const std::string& dir);

} // namespace app
