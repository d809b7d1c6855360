#pragma once
// The catalogue's pictures as textures: each vector file parsed once (with the palette's style sheet),
// rasterised at a size a little above the one it is drawn at and kept, so art is crisp at any window size
// and costs a copy per frame. A size drawn steadily gets a raster of its own; others come from a few fixed
// steps (the painter scales the raster into its box): a figure gliding towards the camera, whose drawn
// size changes every frame, then reuses a handful of rasters instead of making one each frame. Rasters not
// drawn for a while are dropped, and the least recently used go first past a bound on the bytes kept; the
// work of making new ones is bounded per frame too (past it, another size of the same picture stands in until
// a later frame).
//
// A name without art is never drawn as something else: picture() returns null and the name is kept
// in missing(), which tests and screen checks read.

#include "frontend/art_catalogue.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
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
    // The picture rasterised to be drawn into w × h pixels (stretched to them), or null when the name has
    // no art or its file cannot be drawn. The raster's own size is w × h once that size has been asked
    // for every frame for a while, else rasterSide() of each side, or another kept size of the picture
    // while this frame's rasterising work is spent: the caller scales it.
    const ArtImage* picture(std::string_view name, int w, int h);
    // The colour at the middle of a name's picture (straight alpha): what a text laid on it is read
    // against. None when the name has no art.
    std::optional<ArtColour> middleColour(std::string_view name);
    // The raster side for a side drawn `drawn` pixels long: exact to 4 pixels while small, then steps
    // about 12 % apart, never below `drawn`.
    static int rasterSide(int drawn);

    // Names asked for that have no art, and files that failed to parse (with why).
    const std::set<std::string, std::less<>>& missing() const { return missing_; }
    // Keeps a name found without art elsewhere (a renderer's mesh the view looked up).
    void noteMissing(std::string_view name) {
        if (missing_.find(name) == missing_.end()) missing_.emplace(name);
    }
    const std::vector<std::string>& errors() const { return errors_; }

    // Once a frame: forgets sizes unused for a while and renews the frame's rasterising budget.
    void endFrame();
    // Lets every raster and parsed file go (a new scene draws other pictures).
    void release();
    std::size_t cachedImages() const { return index_.size(); }
    std::size_t cachedBytes() const { return bytes_; }
    void setLimits(std::size_t maxBytes) { maxBytes_ = maxBytes; }
    // Whether rasters keep their pixels in memory besides the renderer's texture: needed only by a painter
    // that fills a surface directly (off screen); a window's renderer needs the texture alone.
    void keepPixels(bool keep) { keepPixels_ = keep; }
    // How many times a file was rasterised since the book was made, for tests and the benchmark.
    long rasterised() const { return rasterised_; }

  private:
    struct Doc;
    struct Entry {
        std::string key;
        ArtImage image;
        long lastUsed = 0;
    };
    Doc* doc(std::string_view name);
    void drop(std::list<Entry>::iterator it);
    const ArtImage* standIn(std::string_view name, int w, int h);
    void keyOf(std::string_view name, int w, int h); // into keyBuf_
    const ArtImage* kept(const std::string& key);
    static std::size_t bytesOf(const ArtImage& img);

    SDL_Renderer* renderer_;
    const ArtCatalogue& catalogue_;
    std::map<std::string, std::optional<ArtColour>, std::less<>> middles_;
    std::unordered_map<std::string, std::unique_ptr<Doc>> docs_; // by name; null when it failed
    std::list<Entry> entries_;                                   // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::set<std::string, std::less<>> missing_;
    std::vector<std::string> errors_;
    std::string keyBuf_;
    struct Seen {
        long first = 0, last = -2; // the frames a drawn size was first and last asked for in a row
    };
    std::unordered_map<std::string, Seen> seen_;
    long frame_ = 0;
    long rasterised_ = 0;
    std::size_t framePixels_ = 0; // rasterised this frame
    std::size_t bytes_ = 0;
    std::size_t maxBytes_;
    bool keepPixels_ = true;
    bool software_ = false; // the renderer draws on the CPU
};

} // namespace front
