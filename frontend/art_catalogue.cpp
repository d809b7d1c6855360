/*
 * Reads a JSON index of picture names and a palette into sorted maps, then answers look-ups from
 * them. load() reads the index, flattens the palette it names, checks each picture's path and
 * builds the style sheet in locals; the members are filled only once every step has passed, so a
 * failed load leaves them empty. The shared catalogue is loaded on the first call to shipped() or
 * shippedError(). Views and pointers handed out by look-ups point into the maps, so another load()
 * invalidates them.
 */
#include "frontend/art_catalogue.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace front {

namespace {

bool readJson(const std::filesystem::path& p, nlohmann::json& out, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = "cannot read " + p.string();
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    // Parsing runs with exceptions off: malformed text gives a discarded value instead of a throw.
    // A top-level array is refused as well, so callers can look keys up directly.
    out = nlohmann::json::parse(s.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = p.string() + " is not a JSON object";
        return false;
    }
    return true;
}

// Flattens {"side": {"red": "#..."}} into "side.red".
bool flatten(const nlohmann::json& j, const std::string& prefix,
             std::map<std::string, ArtColour, std::less<>>& out, std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        // A dot inside a key would collide with the joined form of a nested one, and blanks or
        // braces would break the selectors built from it.
        if (it.key().empty() || it.key().find_first_of(". \t{}") != std::string::npos) {
            error = "palette key \"" + key + "\" is not a plain word";
            return false;
        }
        if (it->is_object()) {
            if (!flatten(*it, key, out, error)) return false;
            continue;
        }
        // A number, an array or null ends in the same refusal as a badly written colour.
        auto c = it->is_string() ? parseArtColour(it->get<std::string>()) : std::nullopt;
        if (!c) {
            error = "palette colour " + key + " is not #rrggbb";
            return false;
        }
        out[key] = *c;
    }
    return true;
}

// In a selector, ".side.red" would mean an element carrying both classes, so the dots have to go.
std::string cssName(std::string_view key) {
    std::string s(key);
    for (char& c : s)
        if (c == '.') c = '-';
    return s;
}

} // namespace

std::optional<ArtColour> parseArtColour(std::string_view t) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 255, so a six-digit colour comes out opaque.
    std::uint8_t v[4] = {0, 0, 0, 255};
    // `i` steps over digit pairs behind the '#': 0, 2, 4 for seven characters, and 6 as well for
    // nine, which fills the alpha. "#ff8000" gives 255, 128, 0, 255.
    for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        int hi = hex(t[i + 1]), lo = hex(t[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = std::uint8_t(hi * 16 + lo);
    }
    return ArtColour{v[0], v[1], v[2], v[3]};
}

bool ArtCatalogue::load(const std::filesystem::path& dir, std::string& error) {
    files_.clear();
    palette_.clear();
    styleSheet_.clear();
    nlohmann::json cat;
    if (!readJson(dir / "catalogue.json", cat, error)) return false;
    std::map<std::string, std::filesystem::path, std::less<>> files;
    std::map<std::string, ArtColour, std::less<>> palette;
    // The palette is optional: without one the style sheet is empty and colour() finds nothing.
    if (auto p = cat.find("palette"); p != cat.end()) {
        nlohmann::json pal;
        if (!p->is_string() || !readJson(dir / p->get<std::string>(), pal, error)) {
            if (error.empty()) error = "catalogue.json: \"palette\" is not a file name";
            return false;
        }
        if (!flatten(pal, "", palette, error)) return false;
    }
    auto images = cat.find("images");
    if (images == cat.end() || !images->is_object()) {
        error = "catalogue.json has no \"images\" object";
        return false;
    }
    for (auto it = images->begin(); it != images->end(); ++it) {
        if (!it->is_string()) {
            error = "catalogue.json: the file of \"" + it.key() + "\" is not a string";
            return false;
        }
        const std::string rel = it->get<std::string>();
        // Only files inside the art folder: no absolute paths, no climbing out of it.
        std::filesystem::path file(rel);
        bool inside = !rel.empty() && file.is_relative();
        // Compares whole path components, so "a/../b.svg" is refused even though it stays inside,
        // while a file called "a..b.svg" passes.
        for (const auto& part : file)
            if (part == "..") inside = false;
        if (!inside) {
            error = "catalogue.json: \"" + it.key() + "\" names a file outside the art folder";
            return false;
        }
        std::error_code ec;
        // With the error code this does not throw; a path that cannot be examined counts as
        // missing.
        if (!std::filesystem::is_regular_file(dir / file, ec)) {
            error = "catalogue.json: \"" + it.key() + "\" names a missing file " + rel;
            return false;
        }
        files[it.key()] = dir / file;
    }
    std::string css;
    for (const auto& [key, c] : palette) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
        // Opacity is written only for colours that are not opaque: alpha 128 becomes 128 / 255 =
        // "0.501961". A key side.red of #c00000 yields ".side-red{fill:#c00000}" and
        // ".side-red-line{stroke:#c00000}".
        const std::string op = c.a == 255 ? "" : std::to_string(c.a / 255.0);
        css += "." + cssName(key) + "{fill:" + hex + (op.empty() ? "" : ";fill-opacity:" + op) + "}\n";
        css +=
            "." + cssName(key) + "-line{stroke:" + hex + (op.empty() ? "" : ";stroke-opacity:" + op) + "}\n";
    }
    files_ = std::move(files);
    palette_ = std::move(palette);
    styleSheet_ = std::move(css);
    return true;
}

// The view returned is the map's own key, not the caller's `name`, so it outlives a temporary
// argument. It is empty when neither the variant nor the plain name exists.
std::string_view ArtCatalogue::resolve(std::string_view name, std::string_view state) const {
    if (!state.empty()) {
        std::string v;
        v.reserve(name.size() + state.size() + 1);
        v.append(name).append("@").append(state);
        if (auto it = files_.find(v); it != files_.end()) return it->first;
    }
    if (auto it = files_.find(name); it != files_.end()) return it->first;
    return {};
}

const std::filesystem::path* ArtCatalogue::file(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

std::vector<std::string> ArtCatalogue::names() const {
    std::vector<std::string> out;
    out.reserve(files_.size());
    for (const auto& [k, v] : files_)
        out.push_back(k);
    return out;
}

std::optional<ArtColour> ArtCatalogue::colour(std::string_view key) const {
    auto it = palette_.find(key);
    if (it == palette_.end()) return std::nullopt;
    return it->second;
}

namespace {
struct Shipped {
    ArtCatalogue catalogue;
    std::string error;
    Shipped() {
        // The prefix is added only on failure, so an empty error keeps meaning that the load
        // succeeded.
        if (!catalogue.load(ArtCatalogue::shippedDir(), error)) error = "art catalogue: " + error;
    }
};
const Shipped& shippedOnce() {
    // A local static is built once, at the first call, even when several threads arrive together.
    static const Shipped s;
    return s;
}
} // namespace

std::filesystem::path ArtCatalogue::shippedDir() {
    return std::filesystem::path(TT_DATA_DIR) / "art";
}
const ArtCatalogue& ArtCatalogue::shipped() {
    return shippedOnce().catalogue;
}
const std::string& ArtCatalogue::shippedError() {
    return shippedOnce().error;
}

} // namespace front
