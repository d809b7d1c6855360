/*
 * Draws each frame into a surface in memory through a software renderer, and for a window copies
 * that surface into a texture and presents it. makeFrame() builds surface, renderer and texture in
 * that order and dropFrame() undoes them in reverse; remakeFrame() does both when the window's
 * pixel size has changed. Off screen there is no window renderer, so present() does nothing and
 * the frame is read with capture(). SdlSession starts the libraries all this relies on and has to
 * outlive an open window.
 */
#include "frontend/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

namespace front {

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

// Stops at the first system that fails and leaves the reason in error_. The flags record what did
// start, so the destructor closes just that. Failing to start events alone is not an error.
SdlSession::SdlSession(bool video) {
    if (video) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error_ = std::string("cannot start the video system: ") + SDL_GetError();
            return;
        }
        video_ = true;
    } else if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
        // Events without video still turn Ctrl+C into a quit event for headless runs.
        events_ = true;
    }
    if (TTF_Init() != 0) {
        error_ = std::string("cannot start the font system: ") + TTF_GetError();
        return;
    }
    ttf_ = true;
    // IMG_Init returns the set of formats that are ready rather than zero for success, so the PNG
    // bit is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        error_ = std::string("cannot start the image system: ") + IMG_GetError();
        return;
    }
    img_ = true;
}

SdlSession::~SdlSession() {
    if (img_) IMG_Quit();
    if (ttf_) TTF_Quit();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // Subsystems are counted by SDL, so another user may still hold one; the full shutdown waits
    // until none is left.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

std::unique_ptr<Display> Display::openWindow(const std::string& title, int width, int height,
                                             std::string& error) {
    // Fit the requested aspect into 90 % of the usable desktop.
    SDL_Rect usable{0, 0, width, height};
    // When the desktop's size cannot be read, the requested size is used as it is.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // One factor for both sides keeps the aspect, and the 1 stops it from enlarging. Asking
        // for 900 × 1800 on a usable 2000 × 1000 gives min(1, 2, 0.5) = 0.5, so 450 × 900.
        float f = std::min({1.f, 0.9f * usable.w / width, 0.9f * usable.h / height});
        width = std::max(160, int(width * f));
        height = std::max(160, int(height * f));
    }
    // From here an early return destroys `d`, whose destructor releases what was made so far.
    std::unique_ptr<Display> d(new Display);
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d->window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    d->windowRenderer_ =
        SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The fall-back does not ask for vsync, which is one reason the flag is read back below
    // instead of assumed.
    if (!d->windowRenderer_) d->windowRenderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!d->windowRenderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(d->windowRenderer_, &info) == 0)
        d->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The frame takes its size from the renderer, not from width and height: on a high-DPI screen
    // the window has more pixels than the units it was asked for in.
    if (!d->remakeFrame(error)) return nullptr;
    return d;
}

std::unique_ptr<Display> Display::openOffscreen(int width, int height, std::string& error) {
    std::unique_ptr<Display> d(new Display);
    if (!d->makeFrame(width, height, error)) return nullptr;
    return d;
}

// Does not release an earlier frame, so dropFrame() has to come first. After a failure the pieces
// already made stay in the members until dropFrame() or the destructor frees them.
bool Display::makeFrame(int width, int height, std::string& error) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error = std::string("cannot create the frame's image: ") + SDL_GetError();
        return false;
    }
    // This renderer writes straight into the surface's pixels, so the surface must outlive it.
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error = std::string("cannot draw the frame: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (windowRenderer_) {
        // The texture belongs to the window's renderer and cannot be drawn with renderer_.
        shown_ = SDL_CreateTexture(windowRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
        if (!shown_) {
            error = std::string("cannot show the frame in the window: ") + SDL_GetError();
            return false;
        }
        // The frame covers the window: copied, not blended, pixel for pixel.
        SDL_SetTextureBlendMode(shown_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(shown_, SDL_ScaleModeNearest);
    }
    return true;
}

void Display::dropFrame() {
    if (shown_) SDL_DestroyTexture(shown_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    // Cleared so that a second call does nothing, as when remakeFrame() fails and the destructor
    // follows.
    shown_ = nullptr;
    renderer_ = nullptr;
    surface_ = nullptr;
}

std::string Display::shownBy() const {
    SDL_RendererInfo info{};
    SDL_Renderer* r = windowRenderer_ ? windowRenderer_ : renderer_;
    return r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "";
}

bool Display::frameOutdated() const {
    // Off screen the frame keeps the size it was opened with.
    if (!windowRenderer_) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
    // A minimised window may have no pixels at all; its frame keeps one, made once.
    return !surface_ || std::max(w, 1) != surface_->w || std::max(h, 1) != surface_->h;
}

// Replaces renderer_ as well as the pixels: textures made with the old renderer are destroyed with
// it, so whoever keeps some has to make them again. After a failure there is no complete frame to
// present.
bool Display::remakeFrame(std::string& error) {
    dropFrame();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(windowRenderer_, &w, &h) != 0) {
        error = std::string("cannot size the window's frame: ") + SDL_GetError();
        return false;
    }
    return makeFrame(std::max(w, 1), std::max(h, 1), error);
}

Display::~Display() {
    // Goes from the dependent to its owner: the frame's texture belongs to the window's renderer,
    // and that renderer to the window.
    dropFrame();
    if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Counts the frame's pixels, which may differ from the window's size in screen units.
int Display::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Display::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Display::present() {
    if (!windowRenderer_ || !shown_) return;
    // Surface and texture are both ARGB8888, so the rows copy over without conversion. The copy
    // below fills the whole window, so a frame not yet remade after a resize is stretched to it.
    SDL_UpdateTexture(shown_, nullptr, surface_->pixels, surface_->pitch);
    SDL_RenderCopy(windowRenderer_, shown_, nullptr, nullptr);
    SDL_RenderPresent(windowRenderer_);
}

SurfacePtr Display::capture() const {
    // The conversion makes a new surface, so the result stays unchanged while later frames are
    // drawn. RGBA32 means the bytes lie in R, G, B, A order on any machine.
    return SurfacePtr(surface_ ? SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
}

SurfacePtr Display::captureWindow() const {
    if (!windowRenderer_) return nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    // A failed read gives null rather than a blank picture.
    if (s && SDL_RenderReadPixels(windowRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
        s.reset();
    return s;
}

// An empty result means nothing stands in the way of opening a window.
std::string missingDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset.
        return v && *v;
    };
    // A video driver chosen by hand is enough, since some of SDL's drivers need no display server.
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
    return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). Start the game from "
           "a "
           "desktop session, or run it without a window: --headless, or --screenshot FILE.png --after "
           "SECONDS";
#else
    return {};
#endif
}

bool writePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    // Lets a caller pass on a capture that came back null and still get a message.
    if (!surface) {
        error = "nothing to write";
        return false;
    }
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

} // namespace front
