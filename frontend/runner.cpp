#include "frontend/runner.h"

#include "frontend/art_book.h"
#include "frontend/sound_player.h"

#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/frame_clock.h"
#include "frontend/input_feed.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <ctime>
#include <ostream>

namespace front {

namespace {

// Steps a World for `seconds` of game time at the fixed frame time, stopping early when it asks to
// quit. Returns false when it quit.
bool stepFor(eng::World& world, float seconds) {
    int frames = int(seconds / kFrameTime + 0.5f);
    for (int i = 0; i < frames; ++i) {
        world.step(kFrameTime);
        if (world.device().quitRequested) return false;
    }
    return true;
}

eng::InputField* focusedField(eng::World& world) {
    for (auto* f : world.findComponents<eng::InputField>())
        if (f->focused()) return f;
    return nullptr;
}

} // namespace

std::string chooseFont(const Options& opts, eng::World& world, std::string& error) {
    std::string requested = opts.font;
    if (requested.empty()) requested = world.device().settings().getString("font");
    if (requested.empty())
        if (const char* e = std::getenv("TT_FONT"); e && *e) requested = e;
    return findFont(requested, defaultFontCandidates(), error);
}

namespace {

// What a mode draws with: the display (a window or an off-screen surface), the font and the view.
struct Stage {
    std::unique_ptr<Display> display;
    std::unique_ptr<FontSet> fonts;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<ArtBook> art;
    std::unique_ptr<WorldView> view;

    // The painter, the art and the view, drawing on the display's frame.
    void paintOnFrame() {
        painter = std::make_unique<Painter>(display->renderer(), fonts.get());
        painter->fillDirectly(display->frameSurface());
        art = std::make_unique<ArtBook>(display->renderer());
        view = std::make_unique<WorldView>(*painter, art.get());
    }

    // A window's frame follows the window's size: the textures of the old frame's renderer go with it,
    // so the painter, the art (rasters at the new size) and the view are made anew. False, with the
    // message on err, when no frame could be made.
    bool followWindow(std::ostream& err) {
        if (!display->frameOutdated()) return true;
        view.reset();
        art.reset();
        painter.reset();
        std::string e;
        if (!display->remakeFrame(e)) {
            err << "toytactics: " << e << "\n";
            return false;
        }
        paintOnFrame();
        return true;
    }

    void fit(eng::World& world) {
        const auto& d = world.device();
        painter->setFit(
            fitCanvas(float(d.screenWidth), float(d.screenHeight), display->width(), display->height()));
    }
};

// Finds the font and opens the display; a message on err and false when either fails.
bool openStage(eng::World& world, const Options& opts, bool window, Stage& st, std::ostream& err) {
    std::string e;
    std::string fontPath = chooseFont(opts, world, e);
    if (fontPath.empty()) {
        err << e << "\n";
        return false;
    }
    st.display = window ? Display::openWindow("toytactics", opts.width, opts.height, e)
                        : Display::openOffscreen(opts.width, opts.height, e);
    if (!st.display) {
        err << e << "\n";
        return false;
    }
    st.fonts = std::make_unique<FontSet>(fontPath);
    // The game's pictures: without them every image would be a blank, so no picture, no start.
    if (ArtCatalogue::shipped().empty()) {
        err << ArtCatalogue::shippedError() << "\n";
        return false;
    }
    st.paintOnFrame();
#if defined(__GLIBC__)
    // Rasters and textures of a megabyte or more get pages of their own, handed back when they go;
    // the C library would otherwise raise this bound as they are freed and keep them in its heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    return true;
}

} // namespace

int runScreenshot(eng::World& world, const Options& opts, std::ostream& err) {
    SdlSession sdl(false);
    if (!sdl.ok()) {
        err << sdl.error() << "\n";
        return 1;
    }
    Stage st;
    if (!openStage(world, opts, false, st, err)) return 1;
    stepFor(world, opts.after.value_or(0));
    st.fit(world);
    st.view->draw(world);
    auto shot = st.display->capture();
    std::string e;
    if (!writePng(shot.get(), opts.screenshot, e)) {
        err << e << "\n";
        return 1;
    }
    return 0;
}

int runHeadless(eng::World& world, const Options& opts, std::ostream& err) {
    // Events only: Ctrl+C becomes a quit event.
    SdlSession sdl(false);
    if (!sdl.ok()) {
        err << sdl.error() << "\n";
        return 1;
    }
    if (opts.after) {
        // A check: run the given game time as fast as the machine allows.
        stepFor(world, *opts.after);
        world.notifyQuit();
        return 0;
    }
    // A server: real time, until asked to stop.
    FrameClock clock(60);
    for (;;) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) {
                world.notifyQuit();
                return 0;
            }
        world.advance(clock.tick());
        if (world.device().quitRequested) break;
    }
    world.notifyQuit();
    return 0;
}

int runWindow(eng::World& world, const Options& opts, std::ostream& err, FrameStats* stats) {
    if (std::string why = missingDisplay(); !why.empty()) {
        err << "toytactics: " << why << "\n";
        return kNoDisplayExit;
    }
    // The front end maps both ways between mouse and touch itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // SDL's software renderer draws on the window's surface, which SDL would otherwise show through a
    // texture of another renderer (GL, on the CPU where there is no graphics card): a second copy of
    // every frame and a window-sized quad rasterised, several milliseconds a frame for nothing. The
    // software renderer is chosen only where no other works or the player asks for it, so its surface
    // goes to the display as it is. A setting in the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SdlSession sdl(true);
    if (!sdl.ok()) {
        err << "toytactics: no window can be opened: " << sdl.error() << "\n";
        return kNoDisplayExit;
    }
    Stage st;
    if (!openStage(world, opts, true, st, err)) return 1;
    Display* display = st.display.get();
    if (stats) stats->renderer = display->shownBy();
    // Sound when the machine has it; the game plays the same without.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) err << "toytactics: no sound: " << SDL_GetError() << "\n";
    SoundPlayer sound;
    InputFeed feed;
    FrameClock clock(60);
    DrawPacer pacer;
    SDL_StopTextInput();
    bool typing = false;
    const auto& d = world.device();
    std::uint64_t workFrom = 0; // when this frame's work began (the clock's wait ended)
    std::clock_t cpuFrom = 0;   // the process's processor time then
    bool drew = false;          // whether that frame was drawn
    for (;;) {
        int winW = 0, winH = 0;
        SDL_GetWindowSize(display->window(), &winW, &winH);
        // Input positions come in window units, drawing happens in output pixels (they differ on
        // high-density displays).
        CanvasFit inputFit = fitCanvas(float(d.screenWidth), float(d.screenHeight), winW, winH);
        SDL_Event ev;
        bool quit = false;
        bool input = false, exposed = false;
        while (SDL_PollEvent(&ev)) {
            if (feed.handle(ev, world, inputFit, winW, winH) == InputFeed::Action::Quit) quit = true;
            (ev.type == SDL_WINDOWEVENT ? exposed : input) = true;
        }
        if (quit) break;
        if (!st.followWindow(err)) return 1;
        WorldView& view = *st.view;
        view.setComposition(feed.composition());
        if (stats && workFrom) {
            const double ms =
                1e3 * double(SDL_GetPerformanceCounter() - workFrom) / double(SDL_GetPerformanceFrequency());
            stats->workMs.push_back(ms);
            if (drew) {
                stats->drawnMs.push_back(ms);
                stats->drawnCpuMs.push_back(1e3 * double(std::clock() - cpuFrom) / CLOCKS_PER_SEC);
            }
        }
        drew = false;
        const float dt = clock.tick();
        workFrom = SDL_GetPerformanceCounter();
        if (stats) cpuFrom = std::clock();
        world.advance(dt);
        if (world.device().quitRequested) break;
        if (opts.after && world.time() >= *opts.after) break;

        // The input method runs only while a field has the focus, placed under it.
        eng::InputField* f = focusedField(world);
        if (f && !typing) {
            eng::Rect r = eng::screenRectOf(f->object());
            SDL_Rect ir{int(inputFit.toWindowX(r.x)),
                        int(inputFit.toWindowY(float(d.screenHeight) - r.y - r.h)), int(r.w * inputFit.scale),
                        int(r.h * inputFit.scale)};
            SDL_SetTextInputRect(&ir);
            SDL_StartTextInput();
            typing = true;
        } else if (!f && typing) {
            SDL_StopTextInput();
            view.setComposition({});
            typing = false;
        }

        sound.update(world);
        st.fit(world);
        // Traced first: a frame that would look as the one on screen is not drawn at all.
        st.painter->beginTrace();
        view.draw(world);
        const std::uint64_t print = st.painter->endTrace();
        if (pacer.shouldDraw(double(SDL_GetTicks64()) / 1000, print, input, exposed)) {
            view.draw(world);
            display->present();
            drew = true;
        }
    }
    world.notifyQuit();
    return 0;
}

int run(eng::World& world, const Options& opts, std::ostream& out, std::ostream& err) {
    if (opts.help) {
        out << usageText("toytactics");
        return 0;
    }
    if (!opts.screenshot.empty()) return runScreenshot(world, opts, err);
    if (opts.headless) return runHeadless(world, opts, err);
    return runWindow(world, opts, err);
}

} // namespace front
