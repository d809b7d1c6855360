#include "frontend/painter.h"

#include "frontend/art_book.h"
#include "frontend/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace front {

namespace {

constexpr long kKeepFrames = 120; // a text unseen this many frames is dropped from the cache

} // namespace

std::string stripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag.starts_with('/')) tag.remove_prefix(1);
                auto name = tag.substr(0, tag.find_first_of("= "));
                static constexpr std::string_view known[] = {
                    "b", "i", "u", "s", "color", "size", "material", "quad", "sup", "sub", "mark"};
                if (std::find(std::begin(known), std::end(known), name) != std::end(known)) {
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

bool hexByte(std::string_view h, std::uint8_t& out) {
    int v = 0;
    for (char c : h) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return false;
        v = v * 16 + d;
    }
    out = static_cast<std::uint8_t>(v);
    return true;
}

// "#RRGGBB", "#RRGGBBAA" or one of the names the texts use; false for anything else.
bool parseColour(std::string_view v, Rgba& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.starts_with('#') && (v.size() == 7 || v.size() == 9)) {
        Rgba c;
        if (!hexByte(v.substr(1, 2), c.r) || !hexByte(v.substr(3, 2), c.g) || !hexByte(v.substr(5, 2), c.b))
            return false;
        if (v.size() == 9 && !hexByte(v.substr(7, 2), c.a)) return false;
        out = c;
        return true;
    }
    static constexpr std::pair<std::string_view, Rgba> named[] = {
        {"red", {255, 0, 0, 255}},      {"green", {0, 128, 0, 255}},    {"blue", {0, 0, 255, 255}},
        {"yellow", {255, 255, 0, 255}}, {"orange", {255, 165, 0, 255}}, {"white", {255, 255, 255, 255}},
        {"black", {0, 0, 0, 255}},      {"grey", {128, 128, 128, 255}}};
    for (const auto& [name, c] : named)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

// A text in colour runs, laid out as the font's own wrapping lays out a plain one: words broken at
// the width (a word wider than it stands alone), lines a line-skip apart, left-aligned.
SDL_Surface* renderRuns(TTF_Font* font, const std::vector<ColourRun>& runs, int wrapPx) {
    struct Piece {
        std::string words;
        Rgba colour;
        int w = 0;
        bool lineBreak = false;
    };
    std::vector<Piece> pieces;
    for (const ColourRun& r : runs) {
        std::size_t i = 0;
        while (i < r.words.size()) {
            if (r.words[i] == '\n') {
                pieces.push_back({{}, r.colour, 0, true});
                ++i;
                continue;
            }
            // A word with the spaces after it.
            std::size_t end = r.words.find_first_of(" \n", i);
            end = end == std::string::npos ? r.words.size() : r.words.find_first_not_of(' ', end);
            if (end == std::string::npos) end = r.words.size();
            pieces.push_back({r.words.substr(i, end - i), r.colour});
            i = end;
        }
    }
    for (Piece& p : pieces)
        if (!p.words.empty()) TTF_SizeUTF8(font, p.words.c_str(), &p.w, nullptr);
    std::vector<std::vector<const Piece*>> lines(1);
    std::vector<int> widths(1, 0);
    for (const Piece& p : pieces) {
        if (p.lineBreak) {
            lines.emplace_back();
            widths.push_back(0);
            continue;
        }
        if (wrapPx > 0 && widths.back() > 0 && widths.back() + p.w > wrapPx) {
            lines.emplace_back();
            widths.push_back(0);
        }
        lines.back().push_back(&p);
        widths.back() += p.w;
    }
    const int skip = TTF_FontLineSkip(font);
    const int width = std::max(1, *std::max_element(widths.begin(), widths.end()));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, skip * static_cast<int>(lines.size()), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        int x = 0;
        for (const Piece* p : lines[l]) {
            SDL_Surface* part =
                TTF_RenderUTF8_Blended(font, p->words.c_str(), {p->colour.r, p->colour.g, p->colour.b, 255});
            if (!part) continue;
            SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
            SDL_Rect at{x, static_cast<int>(l) * skip, part->w, part->h};
            SDL_BlitSurface(part, nullptr, out, &at);
            x += part->w;
            SDL_FreeSurface(part);
        }
    }
    return out;
}

} // namespace

std::vector<ColourRun> colourRuns(std::string_view text, Rgba base) {
    std::vector<ColourRun> runs;
    std::vector<Rgba> stack{base};
    auto add = [&](std::string_view words) {
        if (words.empty()) return;
        if (runs.empty() || runs.back().colour != stack.back()) runs.push_back({{}, stack.back()});
        runs.back().words += words;
    };
    std::size_t from = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const std::size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;
        std::string_view tag = text.substr(i + 1, close - i - 1);
        Rgba c;
        if (tag == "/color") {
            add(text.substr(from, i - from));
            if (stack.size() > 1) stack.pop_back();
        } else if (tag.starts_with("color=") && parseColour(tag.substr(6), c)) {
            add(text.substr(from, i - from));
            c.a = 255; // the text's own alpha applies when it is drawn
            stack.push_back(c);
        } else {
            continue; // not a colour: the other tags go with the words, and stripRichText drops them
        }
        from = close + 1;
        i = close;
    }
    add(text.substr(from));
    for (ColourRun& r : runs)
        r.words = stripRichText(r.words);
    std::erase_if(runs, [](const ColourRun& r) { return r.words.empty(); });
    return runs;
}

Painter::Painter(SDL_Renderer* renderer, FontSet* fonts) : renderer_(renderer), fonts_(fonts) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
    if (layer_) SDL_DestroyTexture(layer_);
    for (auto& t : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void Painter::clear(Rgba c) {
    if (tracing_) return trace('c', c);
    spans_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    applyClip();
}

void Painter::setBlend(bool opaque) {
    // Blending costs several times an opaque write in the software renderer: use it only when needed.
    if (opaque == opaqueMode_) return;
    opaqueMode_ = opaque;
    SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void Painter::fillRect(float x, float y, float w, float h, Rgba c) {
    if (tracing_) return trace('r', x, y, w, h, c);
    if (c.a == 0 || w <= 0 || h <= 0) return;
    begin(c);
    int x0 = int(std::lround(fit_.toWindowX(x))), x1 = int(std::lround(fit_.toWindowX(x + w)));
    int y0 = int(std::lround(fit_.toWindowY(y))), y1 = int(std::lround(fit_.toWindowY(y + h)));
    if (x1 > x0 && y1 > y0) spans_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}

void Painter::strokeRect(float x, float y, float w, float h, Rgba c, float width) {
    float t = width;
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void Painter::line(Pt a, Pt b, Rgba c, float width) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-4f || c.a == 0) return;
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Pt quad[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    fillPolygon(quad, c);
}

// Shapes are filled as horizontal spans, and consecutive shapes of one colour go to the renderer in
// one call: the software renderer fills rectangles several times faster than it rasterises
// triangles, and its cost is mostly per call.
void Painter::begin(Rgba c) {
    if (!spans_.empty() && !(c == pending_)) flush();
    pending_ = c;
}

void Painter::fillDirectly(SDL_Surface* target) {
    // Only the layout this painter writes: 32-bit ARGB on a little-endian machine, rows in memory that
    // need no locking.
    direct_ = SDL_BYTEORDER == SDL_LIL_ENDIAN && target && target->format &&
                      target->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(target)
                  ? target
                  : nullptr;
}

namespace {

// x / 255 for x up to 255 * 255, without a division (the same result for every such x).
inline unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

} // namespace

// The renderer's own formulas for 32-bit ARGB: a plain colour replaces the pixels; a see-through one
// is premultiplied (c * a / 255) and added to what stays of each channel, the alpha's too
// (d * (255 - a) / 255), all in whole numbers. Rows are blended a byte at a time with a repeating
// pattern of the four channels' additions, which the compiler turns into vector code.
void Painter::fillSpansDirectly() {
    SDL_RenderFlush(renderer_); // whatever the renderer still holds lands first
    // Clipped to the box the renderer clips to now: waiting shapes go out before a box changes.
    SDL_Rect bound{0, 0, direct_->w, direct_->h};
    if (clipOn_ && !SDL_IntersectRect(&bound, &clipRect_, &bound)) return;
    const Rgba c = pending_;
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    const int pitch = direct_->pitch;
    const bool opaque = c.a == 255;
    const std::uint32_t value = 0xff000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    const unsigned keep = 255u - c.a;
    // Little-endian ARGB8888 lies in memory as B, G, R, A.
    const std::uint8_t add[4] = {std::uint8_t(c.b * c.a / 255), std::uint8_t(c.g * c.a / 255),
                                 std::uint8_t(c.r * c.a / 255), c.a};
    std::uint8_t pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = add[i & 3];
    for (const SDL_Rect& span : spans_) {
        const int x0 = std::max(span.x, bound.x), x1 = std::min(span.x + span.w, bound.x + bound.w);
        const int y0 = std::max(span.y, bound.y), y1 = std::min(span.y + span.h, bound.y + bound.h);
        if (x1 <= x0 || y1 <= y0) continue;
        const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* row = base + std::ptrdiff_t(y) * pitch + std::ptrdiff_t(r.x) * 4;
            if (opaque) {
                std::fill_n(reinterpret_cast<std::uint32_t*>(row), r.w, value);
                continue;
            }
            const int bytes = r.w * 4;
            int i = 0;
            for (; i + 16 <= bytes; i += 16)
                for (int k = 0; k < 16; ++k)
                    row[i + k] = std::uint8_t(div255(row[i + k] * keep) + pattern[k]);
            for (; i < bytes; ++i)
                row[i] = std::uint8_t(div255(row[i] * keep) + pattern[i & 15]);
        }
    }
}

bool Painter::drawingDirectly() const {
    if (!direct_ || SDL_GetRenderTarget(renderer_)) return false;
    // Only while the renderer maps its pixels one to one onto the surface.
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    return sx == 1 && sy == 1 && view.x == 0 && view.y == 0 && view.w == direct_->w && view.h == direct_->h;
}

void Painter::flush() {
    if (tracing_) return;
    if (spans_.empty()) return;
    if (drawingDirectly()) {
        fillSpansDirectly();
        spans_.clear();
        return;
    }
    setBlend(pending_.a == 255);
    SDL_SetRenderDrawColor(renderer_, pending_.r, pending_.g, pending_.b, pending_.a);
    SDL_RenderFillRects(renderer_, spans_.data(), int(spans_.size()));
    spans_.clear();
}

void Painter::span(float y, float x0, float x1) {
    int a = int(std::lround(x0)), b = int(std::lround(x1));
    if (b > a) spans_.push_back(SDL_Rect{a, int(y), b - a, 1});
}

void Painter::fillEllipse(Pt centre, float rx, float ry, Rgba c) {
    if (tracing_) return trace('e', centre.x, centre.y, rx, ry, c);
    if (c.a == 0 || rx <= 0 || ry <= 0) return;
    begin(c);
    float cx = fit_.toWindowX(centre.x), cy = fit_.toWindowY(centre.y);
    float ax = rx * fit_.scale, ay = ry * fit_.scale;
    for (float y = std::floor(cy - ay); y <= cy + ay; ++y) {
        float dy = (y + 0.5f - cy) / ay;
        if (dy <= -1 || dy >= 1) continue;
        float hw = ax * std::sqrt(1 - dy * dy);
        span(y, cx - hw, cx + hw);
    }
}

void Painter::fillCircle(Pt centre, float radius, Rgba c) {
    fillEllipse(centre, radius, radius, c);
}

void Painter::strokeCircle(Pt centre, float radius, Rgba c, float width) {
    if (tracing_) return trace('o', centre.x, centre.y, radius, c, width);
    if (c.a == 0 || radius <= 0) return;
    begin(c);
    float cx = fit_.toWindowX(centre.x), cy = fit_.toWindowY(centre.y);
    float ro = (radius + width / 2) * fit_.scale, ri = std::max(0.f, radius - width / 2) * fit_.scale;
    for (float y = std::floor(cy - ro); y <= cy + ro; ++y) {
        float dy = y + 0.5f - cy;
        if (std::fabs(dy) >= ro) continue;
        float ho = std::sqrt(ro * ro - dy * dy);
        if (std::fabs(dy) >= ri) {
            span(y, cx - ho, cx + ho);
        } else {
            float hi = std::sqrt(ri * ri - dy * dy);
            span(y, cx - ho, cx - hi);
            span(y, cx + hi, cx + ho);
        }
    }
}

void Painter::fillPolygon(std::span<const Pt> points, Rgba c) {
    if (tracing_) {
        trace('p', c);
        return note(points.data(), points.size_bytes());
    }
    if (points.size() < 3 || c.a == 0) return;
    begin(c);
    // Convex polygons: one span per scanline between the leftmost and rightmost edge crossing.
    float ymin = 1e30f, ymax = -1e30f;
    const std::size_t n = points.size();
    window_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        window_[i] = {fit_.toWindowX(points[i].x), fit_.toWindowY(points[i].y)};
        ymin = std::min(ymin, window_[i].y);
        ymax = std::max(ymax, window_[i].y);
    }
    for (float y = std::floor(ymin); y <= ymax; ++y) {
        float yc = y + 0.5f;
        float x0 = 1e30f, x1 = -1e30f;
        for (std::size_t i = 0; i < n; ++i) {
            const Pt a = window_[i], b = window_[i + 1 == n ? 0 : i + 1];
            if ((yc < a.y) == (yc < b.y)) continue; // the scanline does not cross this edge
            float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
        if (x1 > x0) span(y, x0, x1);
    }
}

void Painter::strokePolygon(std::span<const Pt> points, Rgba c, float width) {
    for (std::size_t i = 0; i < points.size(); ++i)
        line(points[i], points[(i + 1) % points.size()], c, width);
}

namespace {

// The part of a rendered text that has any ink: copying only that is cheaper, and the see-through
// rest would leave the target as it was anyway.
SDL_Rect inkBox(const SDL_Surface* s) {
    if (!s->format || s->format->BytesPerPixel != 4 || !s->format->Amask) return {0, 0, s->w, s->h};
    const Uint32 amask = s->format->Amask;
    auto row = [&](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    };
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* p = row(y);
        int first = 0;
        while (first < s->w && !(p[first] & amask))
            ++first;
        if (first == s->w) continue;
        int last = s->w - 1;
        while (!(p[last] & amask))
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

void Painter::setTextCacheLimits(std::size_t maxTexts, std::size_t maxPixels) {
    maxTexts_ = maxTexts;
    maxPixels_ = maxPixels;
    trimTexts();
}

void Painter::dropText(TextList::iterator it) {
    if (it->texture) SDL_DestroyTexture(it->texture);
    cachedPixels_ -= std::size_t(it->inkW) * std::size_t(it->inkH);
    index_.erase(std::string_view(it->key));
    texts_.erase(it);
}

Painter::CachedText* Painter::rendered(std::string_view text, int px, int wrapPx, Rgba colour,
                                       const std::vector<ColourRun>* runs) {
    // The key: the font, its pixel size, the wrap width and the colour (the alpha is applied when
    // copying), then the words. Built in a kept buffer, so a hit allocates nothing.
    keyBuf_.clear();
    auto put = [this](const auto& v) { keyBuf_.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(fonts_);
    put(px);
    put(wrapPx);
    put(colour.r);
    put(colour.g);
    put(colour.b);
    put(runs != nullptr);
    keyBuf_.append(text);
    if (auto it = index_.find(std::string_view(keyBuf_)); it != index_.end()) {
        it->second->lastUsed = frame_;
        texts_.splice(texts_.begin(), texts_, it->second);
        return &*it->second;
    }
    TTF_Font* font = fonts_ ? fonts_->at(px) : nullptr;
    if (!font) return nullptr;
    // Rendered in its colour: the software renderer copies an unmodulated texture several times
    // faster than it tints one while copying.
    const std::string words(text);
    SDL_Color c{colour.r, colour.g, colour.b, 255};
    SDL_Surface* s = runs         ? renderRuns(font, *runs, wrapPx)
                     : wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, words.c_str(), c, Uint32(wrapPx))
                                  : TTF_RenderUTF8_Blended(font, words.c_str(), c);
    CachedText ct;
    ct.key = keyBuf_;
    ct.lastUsed = frame_;
    if (s) {
        ct.w = s->w;
        ct.h = s->h;
        SDL_Rect ink = inkBox(s);
        if (ink.w > 0 && ink.h > 0) {
            SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
                static_cast<Uint8*>(s->pixels) + ink.y * s->pitch + ink.x * 4, ink.w, ink.h, 32, s->pitch,
                s->format->format);
            if (part) {
                ct.texture = SDL_CreateTextureFromSurface(renderer_, part);
                SDL_FreeSurface(part);
            }
            if (ct.texture) {
                ct.inkX = ink.x;
                ct.inkY = ink.y;
                ct.inkW = ink.w;
                ct.inkH = ink.h;
                if (direct_ && s->format->format == SDL_PIXELFORMAT_ARGB8888) {
                    ct.ink.resize(std::size_t(ink.w) * std::size_t(ink.h));
                    for (int y = 0; y < ink.h; ++y)
                        std::memcpy(ct.ink.data() + std::size_t(y) * std::size_t(ink.w),
                                    static_cast<const Uint8*>(s->pixels) + (ink.y + y) * s->pitch + ink.x * 4,
                                    std::size_t(ink.w) * 4);
                }
            }
        }
        SDL_FreeSurface(s);
    }
    texts_.push_front(std::move(ct));
    index_.emplace(std::string_view(texts_.front().key), texts_.begin());
    cachedPixels_ += std::size_t(texts_.front().inkW) * std::size_t(texts_.front().inkH);
    return &texts_.front(); // the bounds are kept by trimTexts once the text is drawn
}

void Painter::trimTexts() {
    while (!texts_.empty() && (texts_.size() > maxTexts_ || cachedPixels_ > maxPixels_))
        dropText(std::prev(texts_.end()));
}

bool Painter::text(std::string_view utf8, float x, float y, float w, float h, const TextStyle& st) {
    if (tracing_) {
        trace('t', x, y, w, h, st.size, st.color, st.h, st.v, st.wrap, st.shadow, st.richText, st.keepEnd);
        note(utf8.data(), utf8.size());
        return fonts_ != nullptr;
    }
    flush();
    // Most texts carry no tags: use them as they are instead of copying them.
    std::string stripped;
    std::string_view plain = utf8;
    std::vector<ColourRun> runs;
    if (st.richText && utf8.find('<') != std::string_view::npos) {
        plain = stripped = stripRichText(utf8);
        runs = colourRuns(utf8, st.color);
    }
    if (plain.empty()) return true;
    if (!fonts_) return false;
    int px = std::max(4, int(std::lround(st.size * fit_.scale)));
    int wrapPx = st.wrap ? std::max(8, int(w * fit_.scale)) : 0;
    // Several colours: drawn run by run, kept under the tagged text.
    const bool coloured = runs.size() > 1 || (runs.size() == 1 && runs[0].colour != st.color);
    CachedText* t =
        coloured ? rendered(utf8, px, wrapPx, st.color, &runs) : rendered(plain, px, wrapPx, st.color);
    if (!t) return false;
    if (!t->texture) return true; // text the font cannot shape (e.g. only spaces)
    float bx = fit_.toWindowX(x), by = fit_.toWindowY(y), bw = w * fit_.scale, bh = h * fit_.scale;
    float tx = st.h == HAlign::Left ? bx : st.h == HAlign::Right ? bx + bw - t->w : bx + (bw - t->w) / 2;
    if (st.keepEnd && t->w > bw) tx = bx + bw - t->w;
    float ty = st.v == VAlign::Top ? by : st.v == VAlign::Bottom ? by + bh - t->h : by + (bh - t->h) / 2;
    const float left = std::round(tx), top = std::round(ty);
    if (st.shadow) {
        if (CachedText* sh = rendered(plain, px, wrapPx, {0, 0, 0, 255}); sh && sh->texture) {
            float o = std::max(1.f, std::round(px / 14.f));
            // No extra transparency on the shadow: an alpha-modulated copy costs several plain ones.
            copyText(*sh, left + o, top + o, st.color.a);
        }
    }
    copyText(*t, left, top, st.color.a);
    // Only now, with both copies made, may the bounds drop entries (even these two).
    trimTexts();
    return true;
}

// The renderer's blend of an unfaded pixel-alpha image over 32-bit ARGB, for each colour channel
// (s * a >> 8) + (d * (255 - a) >> 8) and for the alpha (a * 255 >> 8) + (d * (255 - a) >> 8); a clear
// pixel leaves the target, a solid one replaces it.
void Painter::copyText(const CachedText& t, float x, float y, std::uint8_t alpha) {
    SDL_FRect dst{x + float(t.inkX), y + float(t.inkY), float(t.inkW), float(t.inkH)};
    if (alpha == 0 || t.ink.empty() || !drawingDirectly()) {
        SDL_SetTextureAlphaMod(t.texture, alpha);
        SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
        return;
    }
    SDL_RenderFlush(renderer_);
    SDL_Rect bound{0, 0, direct_->w, direct_->h};
    if (clipOn_ && !SDL_IntersectRect(&bound, &clipRect_, &bound)) return;
    const int dx = int(dst.x), dy = int(dst.y); // whole pixels already
    const int x0 = std::max(dx, bound.x), x1 = std::min(dx + t.inkW, bound.x + bound.w);
    const int y0 = std::max(dy, bound.y), y1 = std::min(dy + t.inkH, bound.y + bound.h);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* src = t.ink.data() + std::size_t(y - dy) * std::size_t(t.inkW) + (x0 - dx);
        auto* out = reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * direct_->pitch) + x0;
        if (alpha != 255) {
            // Faded: the pixel's alpha scaled first (a * fade / 255), the colour premultiplied by it,
            // then each channel c + d * (255 - a) / 255, the alpha's too.
            for (int i = 0; i < x1 - x0; ++i) {
                const std::uint32_t s = src[i], d = out[i];
                const std::uint32_t a = (s >> 24) * alpha / 255, keep = 255 - a;
                auto mix = [&](int shift, bool colour) {
                    std::uint32_t c = colour ? ((s >> shift) & 0xff) : a;
                    if (colour && a < 255) c = c * a / 255;
                    return (c + ((d >> shift) & 0xff) * keep / 255) << shift;
                };
                out[i] = mix(0, true) | mix(8, true) | mix(16, true) | mix(24, false);
            }
            continue;
        }
        for (int i = 0; i < x1 - x0; ++i) {
            const std::uint32_t s = src[i];
            const std::uint32_t a = s >> 24;
            if (a == 0) continue;
            if (a == 255) {
                out[i] = s;
                continue;
            }
            const std::uint32_t d = out[i], keep = 255 - a;
            auto mix = [&](int shift, std::uint32_t sm) {
                return ((((s >> shift) & 0xff) * sm >> 8) + (((d >> shift) & 0xff) * keep >> 8)) << shift;
            };
            out[i] = mix(0, a) | mix(8, a) | mix(16, a) | mix(24, 255);
        }
    }
}

void Painter::pushClip(float x, float y, float w, float h) {
    if (tracing_) return trace('[', x, y, w, h);
    Box b{int(std::floor(fit_.toWindowX(x))), int(std::floor(fit_.toWindowY(y))),
          int(std::ceil(w * fit_.scale)), int(std::ceil(h * fit_.scale))};
    if (!clips_.empty()) {
        const Box& o = clips_.back();
        int x0 = std::max(b.x, o.x), y0 = std::max(b.y, o.y);
        int x1 = std::min(b.x + b.w, o.x + o.w), y1 = std::min(b.y + b.h, o.y + o.h);
        b = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(b);
    applyClip();
}

void Painter::popClip() {
    if (tracing_) return trace(']');
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Painter::applyClip() {
    flush();
    clipOn_ = !clips_.empty();
    if (!clipOn_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Box& b = clips_.back();
    // An empty clip box would switch clipping off in SDL; clip to a single pixel outside instead.
    SDL_Rect r{b.x, b.y, std::max(b.w, 0), std::max(b.h, 0)};
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    clipRect_ = r;
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::cached(std::uint64_t key, const std::function<void()>& draw) {
    if (tracing_) return trace('k', key);
    flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (layer_ && (w != layerW_ || h != layerH_)) {
        SDL_DestroyTexture(layer_);
        layer_ = nullptr;
    }
    if (!layer_) {
        // One column wider than the output, never shown: with rows that are not a multiple of 16 bytes
        // the software renderer copies the layer with plain stores instead of streaming ones, which
        // would push the whole frame out of the cache just before everything else is drawn over it.
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w + 1, h);
        layerW_ = w;
        layerH_ = h;
        if (!layer_) {
            draw(); // no texture to keep: paint every frame
            flush();
            return;
        }
        layerKey_ = ~key;
    }
    if (key != layerKey_) {
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, layer_);
        draw();
        flush();
        SDL_SetRenderTarget(renderer_, previous);
        applyClip();
        layerKey_ = key;
    }
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(renderer_, layer_, &whole, &whole);
}

void Painter::note(const void* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        print_ = (print_ ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
}

void Painter::beginTrace() {
    flush();
    tracing_ = true;
    print_ = 1469598103934665603ull;
    // The same calls in another window size or place are another picture.
    trace('f', fit_.scale, fit_.offsetX, fit_.offsetY, fit_.screenW, fit_.screenH);
}

std::uint64_t Painter::endTrace() {
    tracing_ = false;
    return print_;
}

void Painter::release() {
    flush();
    while (!texts_.empty())
        dropText(std::prev(texts_.end()));
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
}

void Painter::endFrame() {
    if (tracing_) return;
    flush();
    ++frame_;
    // The list is in order of use, so the long unused are all at its end.
    while (!texts_.empty() && frame_ - texts_.back().lastUsed > kKeepFrames)
        dropText(std::prev(texts_.end()));
}

bool Painter::picture(ArtBook& art, std::string_view name, float x, float y, float w, float h, Rgba tint,
                      bool keepAspect) {
    if (tracing_) {
        trace('i', x, y, w, h, tint, keepAspect);
        note(name.data(), name.size());
        return art.has(name);
    }
    if (w <= 0 || h <= 0) return art.has(name);
    if (keepAspect) {
        const float a = art.aspect(name);
        if (w / h > a) {
            x += (w - h * a) / 2;
            w = h * a;
        } else {
            y += (h - w / a) / 2;
            h = w / a;
        }
    }
    // The box in whole window pixels; the raster is scaled into it when its size differs.
    const int px = int(std::lround(fit_.toWindowX(x))), py = int(std::lround(fit_.toWindowY(y)));
    const int pw = std::max(1, int(std::lround(fit_.toWindowX(x + w))) - px);
    const int ph = std::max(1, int(std::lround(fit_.toWindowY(y + h))) - py);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect visible{0, 0, outW, outH};
    if (clipOn_ && !SDL_IntersectRect(&visible, &clipRect_, &visible)) return art.has(name);
    const SDL_Rect dst{px, py, pw, ph};
    if (!SDL_HasIntersection(&dst, &visible)) return art.has(name); // nothing of it shows: no raster
    // Never a raster larger than the output: a picture drawn past its edges is scaled up from one.
    const ArtImage* img = art.picture(name, std::min(pw, std::max(outW, 1)), std::min(ph, std::max(outH, 1)));
    if (!img) return false;
    if (tint.a == 0) return true;
    flush();
    const bool exact = img->w == pw && img->h == ph;
    if (drawingDirectly() && !img->premultiplied.empty() && tint.r == 255 && tint.g == 255 && tint.b == 255) {
        if (exact)
            blitPremultiplied(*img, px, py, tint.a);
        else
            blitScaled(*img, dst, tint.a);
        return true;
    }
    if (!img->texture) return true;
    SDL_SetTextureColorMod(img->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(img->texture, tint.a);
    SDL_RenderCopy(renderer_, img->texture, nullptr, &dst);
    return true;
}

bool Painter::pictureOn(ArtBook& art, std::string_view name, std::span<const Pt, 4> corners, Rgba tint,
                        int pixels) {
    if (tracing_) {
        trace('q', tint, pixels);
        note(corners.data(), corners.size_bytes());
        note(name.data(), name.size());
        return art.has(name);
    }
    const int side = std::clamp(pixels, 8, 1024);
    const ArtImage* img = art.picture(name, side, side);
    if (!img) return false;
    if (!img->texture || tint.a == 0) return true;
    flush();
    SDL_Vertex v[4];
    static constexpr float u[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = {fit_.toWindowX(corners[i].x), fit_.toWindowY(corners[i].y)};
        v[i].color = {tint.r, tint.g, tint.b, tint.a};
        v[i].tex_coord = {u[i][0], u[i][1]};
    }
    static constexpr int index[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(img->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(img->texture, 255);
    SDL_RenderGeometry(renderer_, img->texture, v, 4, index, 6);
    return true;
}

namespace {

// A premultiplied pixel over an opaque one: each channel s + d * (255 - sa) / 255.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t keep = 255 - (s >> 24);
    // Red and blue together, then green.
    std::uint32_t rb = (d & 0x00ff00ffu) * keep + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t g = (d & 0x0000ff00u) * keep + 0x00008000u;
    g = ((g + ((g >> 8) & 0x0000ff00u)) >> 8) & 0x0000ff00u;
    return 0xff000000u | ((s & 0x00ffffffu) + rb + g); // premultiplied: no channel carries past 255
}

// Every channel of a premultiplied pixel scales with the fade.
inline std::uint32_t faded(std::uint32_t s, std::uint8_t alpha) {
    auto f = [&](int shift) { return (((s >> shift) & 0xff) * alpha / 255) << shift; };
    return f(24) | f(16) | f(8) | f(0);
}

} // namespace

// A raster of another size into the box, each pixel the raster's nearest one: the raster is at most a
// step larger than the box, so this stays sharp, and it costs about what an unscaled blend does.
void Painter::blitScaled(const ArtImage& img, const SDL_Rect& box, std::uint8_t alpha) {
    SDL_RenderFlush(renderer_);
    SDL_Rect bound{0, 0, direct_->w, direct_->h};
    if (clipOn_ && !SDL_IntersectRect(&bound, &clipRect_, &bound)) return;
    SDL_Rect r;
    if (!SDL_IntersectRect(&bound, &box, &r)) return;
    // Sampled as the software renderer samples a scaled copy: 16.16 steps starting half a step in.
    const std::uint32_t stepX = (std::uint32_t(img.w) << 16) / std::uint32_t(box.w);
    const std::uint32_t stepY = (std::uint32_t(img.h) << 16) / std::uint32_t(box.h);
    columns_.resize(std::size_t(r.w));
    for (int x = 0; x < r.w; ++x)
        columns_[std::size_t(x)] = int((std::uint32_t(r.x + x - box.x) * stepX + stepX / 2) >> 16);
    // The first pixel across that samples each column or one after it (columns only grow), so a row's
    // runs of ink map onto the pixels they cover and the clear parts are skipped.
    firstPixel_.assign(std::size_t(img.w) + 1, r.w);
    for (int x = r.w - 1; x >= 0; --x)
        firstPixel_[std::size_t(columns_[std::size_t(x)])] = x;
    for (int c = img.w - 1; c >= 0; --c)
        firstPixel_[std::size_t(c)] = std::min(firstPixel_[std::size_t(c)], firstPixel_[std::size_t(c) + 1]);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const int sy = int((std::uint32_t(y - box.y) * stepY + stepY / 2) >> 16);
        const std::uint32_t* src = img.premultiplied.data() + std::size_t(sy) * std::size_t(img.w);
        auto* out = reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * direct_->pitch) + r.x;
        for (std::uint32_t k = img.rowRuns[std::size_t(sy)]; k < img.rowRuns[std::size_t(sy) + 1]; ++k) {
            const ArtImage::Run& run = img.runs[k];
            const int from = firstPixel_[run.x], to = firstPixel_[std::size_t(run.x) + run.n];
            if (alpha == 255 && run.opaque) {
                for (int x = from; x < to; ++x)
                    out[x] = src[columns_[std::size_t(x)]];
                continue;
            }
            for (int x = from; x < to; ++x) {
                std::uint32_t p = src[columns_[std::size_t(x)]];
                if (alpha != 255) p = faded(p, alpha);
                out[x] = over(p, out[x]);
            }
        }
    }
}

void Painter::blitPremultiplied(const ArtImage& img, int dx, int dy, std::uint8_t alpha) {
    SDL_RenderFlush(renderer_);
    SDL_Rect bound{0, 0, direct_->w, direct_->h};
    if (clipOn_ && !SDL_IntersectRect(&bound, &clipRect_, &bound)) return;
    const int x0 = std::max(dx, bound.x), x1 = std::min(dx + img.w, bound.x + bound.w);
    const int y0 = std::max(dy, bound.y), y1 = std::min(dy + img.h, bound.y + bound.h);
    if (x0 >= x1) return;
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = y0; y < y1; ++y) {
        const int sy = y - dy;
        const std::uint32_t* src = img.premultiplied.data() + std::size_t(sy) * std::size_t(img.w);
        auto* out = reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * direct_->pitch);
        for (std::uint32_t r = img.rowRuns[std::size_t(sy)]; r < img.rowRuns[std::size_t(sy) + 1]; ++r) {
            const ArtImage::Run& run = img.runs[r];
            const int a = std::max(x0, dx + run.x), b = std::min(x1, dx + run.x + run.n);
            if (a >= b) continue;
            if (alpha == 255 && run.opaque) {
                std::memcpy(out + a, src + (a - dx), std::size_t(b - a) * 4);
                continue;
            }
            for (int x = a; x < b; ++x) {
                std::uint32_t s = src[x - dx];
                if (alpha != 255) s = faded(s, alpha);
                out[x] = over(s, out[x]);
            }
        }
    }
}

} // namespace front
