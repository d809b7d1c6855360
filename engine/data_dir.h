// Where the game's read-only seed data (charts, draw tables, word lists) is found at run time, so a
// built or installed copy can be moved. In order: the folder given to useSeedDataDir() (the
// executables' --seed-data), else $TOYTACTICS_DATA, else "data" beside the executable (the build tree
// links one there), else the install prefix's share folder (<prefix>/share/toytactics beside
// <prefix>/bin). The first of these that exists wins.
//
// This is process-wide on purpose: it describes where the program is installed, not a World's state.
#pragma once

#include <filesystem>
#include <vector>

namespace eng {

// Pins the seed data folder (call once from main, before any World reads data). An empty path clears it.
void useSeedDataDir(std::filesystem::path dir);
// The folder found by the search above. When none exists, the first place searched, so an error
// message names a sensible path.
std::filesystem::path seedDataDir();
// Every place searched, in order (for error messages and --help).
std::vector<std::filesystem::path> seedDataCandidates();
// The folder holding the running executable (empty when the system does not say).
std::filesystem::path executableDir();

} // namespace eng
