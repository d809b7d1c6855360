#include "frontend/art_book.h"

#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace front {

namespace {
// Frames a size stays kept after its last use (a few seconds at 60 frames a second).
constexpr long kKeepFrames = 240;
// Larger than any picture drawn on a phone-sized window; a bigger request is refused, not allocated.
constexpr int kMaxSide = 4096;
// What the kept rasters may hold (pixels and textures): a screen full of pictures at two window sizes,
// far below the game's memory goal of 200 MB.
constexpr std::size_t kMaxBytes = std::size_t(48) << 20;
// Pixels rasterised a frame beyond the first raster (about 1000 × 1000, a few milliseconds): past it a
// kept size of the same picture is drawn scaled, so a screen of new sizes spreads over a few frames.
constexpr std::size_t kFramePixels = std::size_t(1) << 20;
// Sides up to this are exact to 4 pixels; above it they grow in steps of 2^(1/6), about 12 %: a figure
// zooming from 100 to 1000 pixels is rasterised some 20 times, and a raster is scaled down at most 12 %.
constexpr int kExactUpTo = 32;
constexpr double kStepsPerDoubling = 6;
// Frames a size must be drawn in a row (half a second) before it gets a raster of its own size: long
// enough that a figure moving in depth never does, short enough that a screen settles at once.
constexpr long kSteadyFrames = 30;
} // namespace

int ArtBook::rasterSide(int drawn) {
    if (drawn <= kExactUpTo) return std::max(4, (drawn + 3) / 4 * 4);
    const double k = std::ceil(kStepsPerDoubling * std::log2(double(drawn) / kExactUpTo) - 1e-9);
    const int side = int(std::ceil(kExactUpTo * std::exp2(k / kStepsPerDoubling) / 4 - 1e-9)) * 4;
    return std::max(side, (drawn + 3) / 4 * 4);
}

std::size_t ArtBook::bytesOf(const ArtImage& img) {
    return img.premultiplied.size() * 4 + img.runs.size() * sizeof(ArtImage::Run) + img.rowRuns.size() * 4 +
           (img.texture ? std::size_t(img.w) * std::size_t(img.h) * 4 : 0);
}

struct ArtBook::Doc {
    RsvgHandle* handle = nullptr;
    double w = 1, h = 1; // view box
    ~Doc() {
        if (handle) g_object_unref(handle);
    }
};

ArtBook::ArtBook(SDL_Renderer* renderer, const ArtCatalogue& catalogue)
    : renderer_(renderer), catalogue_(catalogue), maxBytes_(kMaxBytes) {
    SDL_RendererInfo info{};
    software_ =
        renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

ArtBook::~ArtBook() {
    for (auto& e : entries_)
        if (e.image.texture) SDL_DestroyTexture(e.image.texture);
}

void ArtBook::release() {
    while (!entries_.empty())
        drop(std::prev(entries_.end()));
    docs_.clear();
    seen_.clear();
}

std::optional<ArtColour> ArtBook::middleColour(std::string_view name) {
    if (auto it = middles_.find(name); it != middles_.end()) return it->second;
    std::optional<ArtColour> found;
    // A small raster is enough: only its middle pixel is read, never the edges or the frame line.
    constexpr int kSide = 9;
    if (Doc* d = doc(name)) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, double(kSide) / d->w, double(kSide) / d->h);
            const RsvgRectangle viewport{0, 0, d->w, d->h};
            const bool ok = rsvg_handle_render_document(d->handle, cr, &viewport, nullptr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            if (ok) {
                const unsigned char* data = cairo_image_surface_get_data(surface);
                const int stride = cairo_image_surface_get_stride(surface);
                std::uint32_t p = 0;
                std::memcpy(&p, data + std::ptrdiff_t(kSide / 2) * stride + (kSide / 2) * 4, 4);
                const unsigned a = p >> 24;
                auto straight = [a](unsigned v) { return std::uint8_t(a ? std::min(255u, v * 255 / a) : 0); };
                found = ArtColour{straight((p >> 16) & 255), straight((p >> 8) & 255), straight(p & 255),
                                  std::uint8_t(a)};
            }
        }
        cairo_surface_destroy(surface);
    }
    middles_.emplace(std::string(name), found);
    return found;
}

ArtBook::Doc* ArtBook::doc(std::string_view name) {
    const std::filesystem::path* file = catalogue_.file(name);
    if (!file) {
        if (missing_.find(name) == missing_.end()) missing_.emplace(name);
        return nullptr;
    }
    const std::string key = file->string();
    if (auto it = docs_.find(key); it != docs_.end()) return it->second.get();
    auto d = std::make_unique<Doc>();
    GError* err = nullptr;
    d->handle = rsvg_handle_new_from_file(key.c_str(), &err);
    if (d->handle && !catalogue_.styleSheet().empty()) {
        const std::string& css = catalogue_.styleSheet();
        if (!rsvg_handle_set_stylesheet(d->handle, reinterpret_cast<const guint8*>(css.data()), css.size(),
                                        &err)) {
            g_object_unref(d->handle);
            d->handle = nullptr;
        }
    }
    if (!d->handle) {
        errors_.push_back(key + ": " + (err ? err->message : "cannot be read"));
        if (err) g_error_free(err);
        docs_[key] = nullptr;
        return nullptr;
    }
    gboolean hasW = false, hasH = false, hasBox = false;
    RsvgLength lw{}, lh{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(d->handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox && box.width > 0 && box.height > 0) {
        d->w = box.width;
        d->h = box.height;
    } else if (hasW && hasH && lw.length > 0 && lh.length > 0) {
        d->w = lw.length;
        d->h = lh.length;
    }
    Doc* out = d.get();
    docs_[key] = std::move(d);
    return out;
}

float ArtBook::aspect(std::string_view name) {
    Doc* d = doc(name);
    return d ? float(d->w / d->h) : 1.f;
}

// The kept raster of the name whose size is nearest w × h (a larger one first), or null.
const ArtImage* ArtBook::standIn(std::string_view name, int w, int h) {
    std::list<Entry>::iterator best = entries_.end();
    double bestScore = 0;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key.size() <= name.size() || it->key.compare(0, name.size(), name) != 0 ||
            it->key[name.size()] != '|')
            continue;
        const double ratio = double(it->image.w) * it->image.h / (double(w) * h);
        const double score = ratio >= 1 ? ratio : 2 / ratio; // scaling down looks better than up
        if (best == entries_.end() || score < bestScore) {
            best = it;
            bestScore = score;
        }
    }
    if (best == entries_.end()) return nullptr;
    best->lastUsed = frame_;
    entries_.splice(entries_.begin(), entries_, best);
    return &best->image;
}

void ArtBook::keyOf(std::string_view name, int w, int h) {
    keyBuf_.assign(name);
    keyBuf_ += '|';
    keyBuf_ += std::to_string(w);
    keyBuf_ += 'x';
    keyBuf_ += std::to_string(h);
}

const ArtImage* ArtBook::kept(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    it->second->lastUsed = frame_;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->image;
}

const ArtImage* ArtBook::picture(std::string_view name, int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    // A size drawn frame after frame (a button, a background) gets a raster of exactly its size, copied
    // unscaled; any other is drawn from a step's raster.
    keyOf(name, w, h);
    if (const ArtImage* own = kept(keyBuf_)) return own;
    Seen& seen = seen_[keyBuf_];
    if (seen.last < frame_ - 1) seen.first = frame_;
    seen.last = frame_;
    if (frame_ - seen.first < kSteadyFrames) {
        w = std::min(rasterSide(w), kMaxSide);
        h = std::min(rasterSide(h), kMaxSide);
        keyOf(name, w, h);
        if (const ArtImage* step = kept(keyBuf_)) return step;
    }
    Doc* d = doc(name);
    if (!d) return nullptr;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    if (framePixels_ > 0 && framePixels_ + pixels > kFramePixels)
        if (const ArtImage* other = standIn(name, w, h)) return other;
    framePixels_ += pixels;
    ++rasterised_;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // Stretched to the box: a file's own aspect would otherwise be kept inside it. Callers that want
    // the aspect ask for a box of that shape.
    cairo_scale(cr, double(w) / d->w, double(h) / d->h);
    const RsvgRectangle viewport{0, 0, d->w, d->h};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(d->handle, cr, &viewport, &err);
    cairo_destroy(cr);
    if (!ok) {
        errors_.push_back(std::string(name) + ": " + (err ? err->message : "cannot be drawn"));
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);

    Entry e;
    e.key = keyBuf_;
    e.lastUsed = frame_;
    e.image.w = w;
    e.image.h = h;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto rowOf = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    };
    if (keepPixels_) {
        // Cairo's ARGB32 is premultiplied, one 32-bit word per pixel in the machine's order: the same
        // word SDL's ARGB8888 holds.
        e.image.premultiplied.resize(pixels);
        for (int y = 0; y < h; ++y)
            std::memcpy(&e.image.premultiplied[std::size_t(y) * w], rowOf(y), std::size_t(w) * 4);
        e.image.rowRuns.reserve(std::size_t(h) + 1);
        for (int y = 0; y < h; ++y) {
            e.image.rowRuns.push_back(std::uint32_t(e.image.runs.size()));
            const std::uint32_t* row = &e.image.premultiplied[std::size_t(y) * w];
            for (int x = 0; x < w;) {
                const std::uint32_t a = row[x] >> 24;
                if (a == 0) {
                    ++x;
                    continue;
                }
                const bool opaque = a == 255;
                int end = x + 1;
                while (end < w && (row[end] >> 24) != 0 && ((row[end] >> 24) == 255) == opaque)
                    ++end;
                e.image.runs.push_back({std::uint16_t(x), std::uint16_t(end - x), opaque});
                x = end;
            }
        }
        e.image.rowRuns.push_back(std::uint32_t(e.image.runs.size()));
    }
    if (renderer_) {
        // The renderer blends straight alpha, so its texture gets the colours back.
        std::vector<std::uint32_t> straight(pixels);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* row = rowOf(y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = row[x], a = p >> 24;
                if (a == 0 || a == 255) {
                    straight[std::size_t(y) * w + x] = a ? p : 0;
                    continue;
                }
                auto un = [&](int shift) {
                    return std::min<std::uint32_t>(255, ((p >> shift) & 0xff) * 255 / a) << shift;
                };
                straight[std::size_t(y) * w + x] = (a << 24) | un(16) | un(8) | un(0);
            }
        }
        e.image.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (e.image.texture) {
            SDL_UpdateTexture(e.image.texture, nullptr, straight.data(), w * 4);
            SDL_SetTextureBlendMode(e.image.texture, SDL_BLENDMODE_BLEND);
            // Scaled by at most a step, a software renderer's nearest pixel looks as good as a blend
            // (and is what a painter filling directly does); a GPU blends for free.
            SDL_SetTextureScaleMode(e.image.texture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
    }
    cairo_surface_destroy(surface);
    bytes_ += bytesOf(e.image);
    entries_.push_front(std::move(e));
    index_[entries_.front().key] = entries_.begin();
    // Over the bound: the least recently used go, never the one just made.
    while (bytes_ > maxBytes_ && entries_.size() > 1)
        drop(std::prev(entries_.end()));
    return &entries_.front().image;
}

void ArtBook::drop(std::list<Entry>::iterator it) {
    if (it->image.texture) SDL_DestroyTexture(it->image.texture);
    bytes_ -= bytesOf(it->image);
    index_.erase(it->key);
    entries_.erase(it);
}

void ArtBook::endFrame() {
    ++frame_;
    framePixels_ = 0;
    for (auto it = seen_.begin(); it != seen_.end();)
        it = it->second.last < frame_ - 1 ? seen_.erase(it) : std::next(it);
    while (!entries_.empty() && frame_ - entries_.back().lastUsed > kKeepFrames)
        drop(std::prev(entries_.end()));
}

} // namespace front
