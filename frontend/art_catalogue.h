#pragma once
// The art catalogue: every picture the scenes name ("Character/Adam", "Castle/ELF", "Texture/pot") mapped
// to a vector file of data/art/, with the palette the files take their colours from. Plain C++ with no
// SDL, so tests and screen checks can ask whether a name has art without opening a renderer; the
// front end's ArtBook turns the files into textures.
//
// A name may have variants for an animator state, written "<name>@<State>" ("Zero/Thumb@Up"); look-ups
// with a state fall back to the plain name.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace front {

struct ArtColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const ArtColour&, const ArtColour&) = default;
};

class ArtCatalogue {
  public:
    // Reads <dir>/catalogue.json and the palette it names. False, with what is wrong, when a file is
    // unreadable or malformed, a colour is not "#rrggbb", or an entry's file does not exist; the
    // catalogue is then left empty.
    bool load(const std::filesystem::path& dir, std::string& error);

    // The catalogue shipped with the game (data/art), loaded on first use. Empty (every look-up false)
    // when it cannot be read; shippedError() then says why.
    static const ArtCatalogue& shipped();
    static const std::string& shippedError();
    static std::filesystem::path shippedDir();

    bool empty() const { return files_.empty(); }
    bool has(std::string_view name) const { return files_.find(name) != files_.end(); }
    // The name drawn for `name` in an animator state: "<name>@<state>" when it exists, else `name`
    // itself when it exists, else empty.
    std::string_view resolve(std::string_view name, std::string_view state = {}) const;
    // The vector file of a name, or null.
    const std::filesystem::path* file(std::string_view name) const;
    std::vector<std::string> names() const;

    // A palette colour by its dotted key ("side.red", "race.ELF", "rarity.3", "toy.Adam").
    std::optional<ArtColour> colour(std::string_view key) const;
    // The palette as a style sheet for the vector files: for each key a class named by the key with its
    // dots as dashes, filling with the colour (".side-red"), and one stroking with it (".side-red-line").
    const std::string& styleSheet() const { return styleSheet_; }

  private:
    std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::map<std::string, ArtColour, std::less<>> palette_;
    std::string styleSheet_;
};

// "#rrggbb" or "#rrggbbaa"; none for anything else.
std::optional<ArtColour> parseArtColour(std::string_view text);

} // namespace front
