/*
 * Lists the places where a usable font may lie, settles on one file, and keeps that file open at
 * each pixel size drawn so far. Sizes are opened on demand and closed together when the set goes.
 */
#include "frontend/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace front {

std::vector<std::string> defaultFontCandidates() {
    std::vector<std::string> dirs;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) dirs.push_back(std::string(x) + "/fonts");
    if (const char* h = std::getenv("HOME"); h && *h) {
        dirs.push_back(std::string(h) + "/.local/share/fonts");
        dirs.push_back(std::string(h) + "/.fonts");
    }
    dirs.push_back("/usr/local/share/fonts");
    dirs.push_back("/usr/share/fonts");
    std::vector<std::string> out;
    // The name is the outer loop, so a better font in a later folder beats a lesser one in an
    // earlier folder: NanumGothic.ttf in /usr/share/fonts comes before NanumSquareR.ttf in the
    // home folder.
    for (const char* name : {"NanumGothic.ttf", "NanumBarunGothic.ttf", "NanumSquareR.ttf"}) {
        for (const auto& d : dirs) {
            out.push_back(d + "/truetype/nanum/" + name);
            out.push_back(d + "/" + name);
        }
    }
    return out;
}

std::string findFont(const std::string& requested, const std::vector<std::string>& candidates,
                     std::string& error) {
    std::error_code ec;
    if (!requested.empty()) {
        // A requested file that is missing is an error, with no fall back to the candidates.
        // Passing `ec` makes a path that cannot be examined count as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(requested, ec)) return requested;
        error = "font file not found: " + requested;
        return {};
    }
    for (const auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    error = "no Korean-capable font found (install fonts-nanum, or pass --font FILE)";
    return {};
}

FontSet::~FontSet() {
    for (auto& [px, f] : sizes_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* FontSet::at(int px) {
    // Clamped before the lookup, so 300 and 256 share one entry.
    px = std::clamp(px, 4, 256);
    auto it = sizes_.find(px);
    if (it != sizes_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), px);
    sizes_[px] = f; // a failed open is remembered too, so it is not retried every frame
    return f;
}

} // namespace front
