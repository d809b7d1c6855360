#pragma once
// Drawing primitives for the front end: rectangles, circles, polygons, lines and text, given in the
// game's screen units and scaled into the window by a CanvasFit. Rendered text is kept as textures
// between frames (each painter its own, bounded in count and pixels, least recently used dropped
// first) and dropped once unused for a while.

#include "frontend/canvas_fit.h"

#include <cstdint>
#include <functional>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace front {

class FontSet;
class ArtBook;
struct ArtImage;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Pt {
    float x = 0, y = 0;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 28; // in screen units
    Rgba color{255, 255, 255, 255};
    HAlign h = HAlign::Center;
    VAlign v = VAlign::Middle;
    bool wrap = false; // break lines at the box width
    bool shadow = false;
    bool richText = true; // read rich-text tags: colours are drawn, the other tags are left out
    // A line wider than its box shows its end (where typing goes on), right-aligned; the caller clips.
    bool keepEnd = false;
};

// Removes rich-text tags ("<b>", "<color=#ff0000>", "</size>", ...) and leaves the words.
std::string stripRichText(std::string_view text);

// A stretch of a text in one colour.
struct ColourRun {
    std::string words;
    Rgba colour;
    friend bool operator==(const ColourRun&, const ColourRun&) = default;
};
// The words of a rich text split where its colour changes ("<color=#D44D4D>", "<color=red>" ...
// "</color>", nested), the rest of the tags left out; text outside any colour tag is in `base`.
std::vector<ColourRun> colourRuns(std::string_view text, Rgba base);

class Painter {
  public:
    Painter(SDL_Renderer* renderer, FontSet* fonts);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    // The surface a software renderer draws on (an off-screen display's), or null. Given one, the
    // painter fills its shapes into it itself whenever the renderer draws there (not into a kept
    // layer): the same pixels as the renderer's own fills, without their streaming stores and
    // channel-by-channel blending. Texts are blended in the same way; kept layers are still copied by
    // the renderer.
    void fillDirectly(SDL_Surface* target);
    void setFit(const CanvasFit& fit) { fit_ = fit; }
    const CanvasFit& fit() const { return fit_; }

    void clear(Rgba c);
    void fillRect(float x, float y, float w, float h, Rgba c);
    void strokeRect(float x, float y, float w, float h, Rgba c, float width = 2);
    void line(Pt a, Pt b, Rgba c, float width = 2);
    void fillCircle(Pt centre, float radius, Rgba c);
    void strokeCircle(Pt centre, float radius, Rgba c, float width = 2);
    void fillEllipse(Pt centre, float rx, float ry, Rgba c);
    // Convex (or star-shaped around its first point) polygon.
    void fillPolygon(std::span<const Pt> points, Rgba c);
    void strokePolygon(std::span<const Pt> points, Rgba c, float width = 2);

    // Text inside the box (x, y, w, h); returns false when no font is available.
    bool text(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style);

    // A picture of the art book in the box (screen units): stretched to it, or with `keepAspect` as
    // large as fits, centred. Multiplied by `tint` (its alpha fades it). False, drawing nothing, when the
    // name has no art.
    bool picture(ArtBook& art, std::string_view name, float x, float y, float w, float h,
                 Rgba tint = {255, 255, 255, 255}, bool keepAspect = false);
    // A picture laid on four corners (screen units: the picture's top left, top right, bottom right,
    // bottom left), e.g. a tile seen in perspective, rasterised at about `pixels` across.
    bool pictureOn(ArtBook& art, std::string_view name, std::span<const Pt, 4> corners, Rgba tint,
                   int pixels);

    // Restricts drawing to a box (screen units) until popClip; nested boxes intersect.
    void pushClip(float x, float y, float w, float h);
    void popClip();

    // Paints what `draw` paints through a texture the size of the output, kept between frames: while
    // `key` stays the same (and the output keeps its size) the texture is copied instead. For layers
    // that seldom change, such as the board's tiles.
    void cached(std::uint64_t key, const std::function<void()>& draw);

    // Sends shapes still waiting to the renderer (text, clipping and endFrame do it themselves).
    void flush();

    // A frame traced instead of drawn: between beginTrace and endTrace nothing is drawn and no cache
    // changes; every call only adds what it was asked to draw to a fingerprint, which endTrace returns.
    // Two frames with the same fingerprint look the same, so the second need not be drawn.
    void beginTrace();
    std::uint64_t endTrace();
    bool tracing() const { return tracing_; }

    // Call once a frame after drawing: forgets text textures not used for a few frames.
    void endFrame();
    // Lets every kept text and the kept layer go (a new scene shows other texts).
    void release();

    // The kept text textures: how many, their pixels, and the bounds past which the least recently
    // used go (a screen full of changing numbers must not grow the cache without end).
    std::size_t cachedTexts() const { return index_.size(); }
    std::size_t cachedTextPixels() const { return cachedPixels_; }
    void setTextCacheLimits(std::size_t maxTexts, std::size_t maxPixels);

  private:
    struct CachedText {
        std::string key;
        SDL_Texture* texture = nullptr; // only the inked part of the text, or null when none
        int w = 0, h = 0;               // the text's whole box, for aligning it
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
        std::vector<std::uint32_t> ink; // the inked pixels (ARGB) when filling directly
        long lastUsed = 0;
    };
    using TextList = std::list<CachedText>;
    // The text's texture, made on first use. With `runs` the text is drawn run by run in their colours
    // (`text` then is the tagged text, so two colourings are two entries).
    CachedText* rendered(std::string_view text, int px, int wrapPx, Rgba colour,
                         const std::vector<ColourRun>* runs = nullptr);
    void dropText(TextList::iterator it);
    void trimTexts();
    void applyClip();
    bool drawingDirectly() const;
    void fillSpansDirectly();
    void copyText(const CachedText& t, float x, float y, std::uint8_t alpha);
    void blitPremultiplied(const ArtImage& img, int x, int y, std::uint8_t alpha);
    void blitScaled(const ArtImage& img, const SDL_Rect& box, std::uint8_t alpha);
    void setBlend(bool opaque);
    void span(float y, float x0, float x1);
    void begin(Rgba c);
    void note(const void* data, std::size_t n);
    template <class... T> void trace(char op, const T&... v) {
        note(&op, 1);
        (note(&v, sizeof v), ...);
    }

    SDL_Renderer* renderer_;
    FontSet* fonts_;
    SDL_Surface* direct_ = nullptr;
    CanvasFit fit_;
    long frame_ = 0;
    bool opaqueMode_ = false;
    TextList texts_;                                                 // most recently used first
    std::unordered_map<std::string_view, TextList::iterator> index_; // views into the entries' keys
    std::string keyBuf_;                                             // reused for every look-up
    std::size_t cachedPixels_ = 0;
    std::size_t maxTexts_ = 512;
    std::size_t maxPixels_ = std::size_t(8) << 20; // 32 MB of texture (twice that filling directly)
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> clips_;
    bool clipOn_ = false; // the box the renderer clips to now
    SDL_Rect clipRect_{};
    std::vector<SDL_Rect> spans_;
    std::vector<Pt> window_;      // a polygon's corners in window pixels
    std::vector<int> columns_;    // a scaled picture's source column for each pixel across
    std::vector<int> firstPixel_; // ... and the first pixel across at or past each source column
    SDL_Texture* layer_ = nullptr;
    std::uint64_t layerKey_ = 0;
    int layerW_ = 0, layerH_ = 0; // waiting to be filled in pending_
    Rgba pending_;
    bool tracing_ = false;
    std::uint64_t print_ = 0; // the traced frame's fingerprint so far
};

} // namespace front
