/*
 * Builds the ordered list of folders that may hold the seed data and picks the first that is a
 * directory. A pinned folder replaces the whole list; it is the one piece of shared state, guarded
 * by a mutex and read afresh on each search.
 */
#include "engine/data_dir.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#ifndef TT_INSTALL_DATA_FROM_BIN
#define TT_INSTALL_DATA_FROM_BIN "../share/toytactics"
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {
std::mutex pinnedLock;
fs::path& pinned() {
    static fs::path dir;
    return dir;
}
} // namespace

void useSeedDataDir(fs::path dir) {
    std::lock_guard g(pinnedLock);
    pinned() = std::move(dir);
}

fs::path executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> seedDataCandidates() {
    {
        std::lock_guard g(pinnedLock);
        if (!pinned().empty()) return {pinned()}; // an explicit choice is never second-guessed
    }
    std::vector<fs::path> out;
    if (const char* env = std::getenv("TOYTACTICS_DATA"); env && *env) out.emplace_back(env);
    if (const fs::path bin = executableDir(); !bin.empty()) {
        out.push_back(bin / "data");
        // Resolved on the text alone: with the default macro, /opt/x/bin gives
        // /opt/x/share/toytactics.
        out.push_back((bin / TT_INSTALL_DATA_FROM_BIN).lexically_normal());
    }
    if (out.empty()) out.emplace_back("data");
    return out;
}

fs::path seedDataDir() {
    const auto places = seedDataCandidates();
    std::error_code ec;
    for (const fs::path& p : places)
        if (fs::is_directory(p, ec)) return p;
    // The list always has an entry, so front() is valid even when no folder exists.
    return places.front();
}

} // namespace eng
