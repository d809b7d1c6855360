#pragma once
// The catalogue's pictures as textures: each vector file parsed once (with the palette's style sheet),
// rasterised at the pixel size it is drawn at and kept, so art is crisp at any window size and costs a
// copy per frame. Sizes not drawn for a while are dropped, within a bound on the pixels kept.
//
// A name without art is never drawn as something else: picture() returns null and the name is kept
// in missing(), which tests and screen checks read.

#include "frontend/art_catalogue.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace front {

struct ArtImage {
    SDL_Texture* texture = nullptr;           // straight alpha, for the renderer
    int w = 0, h = 0;                         // pixels
    std::vector<std::uint32_t> premultiplied; // ARGB, for drawing straight into a surface
    // Each row's inked pixels as runs, fully covering ones apart: a copy skips the clear parts and
    // copies the covering ones whole.
    struct Run {
        std::uint16_t x, n;
        bool opaque;
    };
    std::vector<Run> runs;
    std::vector<std::uint32_t> rowRuns; // row y's runs are runs[rowRuns[y] .. rowRuns[y + 1])
};

class ArtBook {
  public:
    explicit ArtBook(SDL_Renderer* renderer, const ArtCatalogue& catalogue = ArtCatalogue::shipped());
    ~ArtBook();
    ArtBook(const ArtBook&) = delete;
    ArtBook& operator=(const ArtBook&) = delete;

    const ArtCatalogue& catalogue() const { return catalogue_; }
    bool has(std::string_view name) const { return catalogue_.has(name); }
    // Width over height of a name's picture (its view box); 1 when unknown.
    float aspect(std::string_view name);
    // The picture rasterised to fill w × h pixels (stretched to them), or null when the name has no art
    // or its file cannot be drawn.
    const ArtImage* picture(std::string_view name, int w, int h);

    // Names asked for that have no art, and files that failed to parse (with why).
    const std::set<std::string, std::less<>>& missing() const { return missing_; }
    // Keeps a name found without art elsewhere (a renderer's mesh the view looked up).
    void noteMissing(std::string_view name) {
        if (missing_.find(name) == missing_.end()) missing_.emplace(name);
    }
    const std::vector<std::string>& errors() const { return errors_; }

    // Once a frame: forgets sizes unused for a while.
    void endFrame();
    std::size_t cachedImages() const { return index_.size(); }
    std::size_t cachedPixels() const { return pixels_; }
    void setLimits(std::size_t maxPixels) { maxPixels_ = maxPixels; }

  private:
    struct Doc;
    struct Entry {
        std::string key;
        ArtImage image;
        long lastUsed = 0;
    };
    Doc* doc(std::string_view name);
    void drop(std::list<Entry>::iterator it);

    SDL_Renderer* renderer_;
    const ArtCatalogue& catalogue_;
    std::unordered_map<std::string, std::unique_ptr<Doc>> docs_; // by name; null when it failed
    std::list<Entry> entries_;                                   // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::set<std::string, std::less<>> missing_;
    std::vector<std::string> errors_;
    std::string keyBuf_;
    long frame_ = 0;
    std::size_t pixels_ = 0;
    std::size_t maxPixels_ = std::size_t(12) << 20;
};

} // namespace front
