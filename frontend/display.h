#pragma once
// Where frames are drawn: a desktop window, or a surface in memory (no display needed) for
// screenshots, tests and benchmarks. Both give an SDL_Renderer to draw with.

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace front {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Initialises the SDL parts the front end uses for as long as it lives: always fonts and images,
// video and events only when `video` is set. SDL counts nested initialisations, so two sessions
// may live side by side.
class SdlSession {
  public:
    explicit SdlSession(bool video);
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    bool video_ = false, ttf_ = false, img_ = false, events_ = false;
    std::string error_;
};

class Display {
  public:
    // A resizable window sized to fit the desktop with the given aspect, drawn with vsync.
    static std::unique_ptr<Display> openWindow(const std::string& title, int width, int height,
                                               std::string& error);
    // A software-rendered surface of exactly width × height pixels.
    static std::unique_ptr<Display> openOffscreen(int width, int height, std::string& error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool offscreen() const { return window_ == nullptr; }
    bool vsync() const { return vsync_; }
    // Size of the drawing area in pixels (follows window resizes).
    int width() const;
    int height() const;

    void present();
    // A copy of what was drawn since the last present (RGBA, 32 bits a pixel).
    SurfacePtr capture() const;
    // The surface an off-screen display's renderer draws on (null for a window), for a Painter to
    // fill its shapes in itself (see Painter::fillDirectly).
    SDL_Surface* offscreenSurface() const { return surface_; }

  private:
    Display() = default;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // off screen only
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
};

// Why no window can be opened here, or empty when a display is there to open one on: on X11 and
// Wayland desktops the DISPLAY or WAYLAND_DISPLAY variable names it (SDL_VIDEODRIVER, when set, is
// trusted as it stands). Checked before SDL starts, so no library prints its own puzzling error first.
std::string missingDisplay();

// Writes the surface as a PNG file; false and an error text when that fails.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace front
