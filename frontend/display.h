#pragma once
// Where frames are drawn: a desktop window, or a surface in memory (no display needed) for
// screenshots, tests and benchmarks. Both give an SDL_Renderer to draw with, and both draw a frame into
// a surface in memory with SDL's software renderer: a window is handed the finished frame as one texture
// update and one copy when it is presented. Its picture is therefore exactly the screenshots' picture,
// and the window's own renderer (SDL's software one, or GL drawing on the CPU) copies one picture a frame
// instead of blending every shape, text and picture through its general paths.

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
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

    // The renderer frames are drawn with: the frame surface's.
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool offscreen() const { return window_ == nullptr; }
    bool vsync() const { return vsync_; }
    // The name of the renderer that shows the frames: the window's ("opengl", "software", ...), or
    // the frame's own off screen.
    std::string shownBy() const;
    // Size of the drawing area in pixels (a window's frame follows its resizes through remakeFrame).
    int width() const;
    int height() const;

    // A window whose drawing area no longer has the frame's size (resized, or moved to a display of
    // another density) needs a new frame. Remaking it destroys the renderer and every texture made
    // with it: whoever drew with them lets them go first. False and an error text when that fails.
    bool frameOutdated() const;
    bool remakeFrame(std::string& error);

    // Off screen nothing; in a window the frame is shown.
    void present();
    // A copy of the frame drawn (RGBA, 32 bits a pixel).
    SurfacePtr capture() const;
    // A copy of what the window shows since the last present, read back from its renderer (null off
    // screen, or where the window's renderer cannot read its pixels back).
    SurfacePtr captureWindow() const;
    // The surface frames are drawn on, for a Painter to fill its shapes in itself (see
    // Painter::fillDirectly).
    SDL_Surface* frameSurface() const { return surface_; }

  private:
    Display() = default;
    bool makeFrame(int width, int height, std::string& error);
    void dropFrame();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowRenderer_ = nullptr; // a window's own, which shows the frame
    SDL_Texture* shown_ = nullptr;           // the frame's copy in the window's renderer
    SDL_Surface* surface_ = nullptr;         // the frame
    SDL_Renderer* renderer_ = nullptr;       // draws on the frame
    bool vsync_ = false;
};

// Why no window can be opened here, or empty when a display is there to open one on: on X11 and
// Wayland desktops the DISPLAY or WAYLAND_DISPLAY variable names it (SDL_VIDEODRIVER, when set, is
// trusted as it stands). Checked before SDL starts, so no library prints its own puzzling error first.
std::string missingDisplay();

// Writes the surface as a PNG file; false and an error text when that fails.
bool writePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace front
