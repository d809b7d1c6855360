// A window's frame: drawn in memory as off screen and shown as it was drawn, pixel for pixel, before
// and after the window changes its size.
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/painter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Shapes, a see-through fill over them and a text: what the painter fills itself, and what it blends.
void drawSample(front::Display& d, front::FontSet& fonts) {
    front::Painter p(d.renderer(), &fonts);
    p.fillDirectly(d.frameSurface());
    p.setFit(front::fitCanvas(720, 1280, d.width(), d.height()));
    p.clear({34, 40, 49, 255});
    p.fillRect(40, 60, 300, 200, {200, 60, 40, 255});
    p.fillCircle({500, 400}, 120, {60, 180, 90, 255});
    p.fillRect(100, 150, 500, 400, {20, 40, 220, 128});
    front::TextStyle st;
    st.size = 48;
    st.shadow = true;
    p.text("전투 시작 Battle", 0, 800, 720, 200, st);
    p.flush();
}

// The pixels of two captures, compared colour by colour (the window keeps no alpha).
int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return -1;
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
            const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch + x * 4;
            n += std::memcmp(pa, pb, 3) != 0;
        }
    return n;
}

TEST(WindowFrame, TheWindowShowsTheFrameAsDrawnOffScreenAndFollowsItsSize) {
    // SDL's dummy video driver: a window with no display, drawn by SDL's software renderer.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    front::SdlSession session(true);
    ASSERT_TRUE(session.ok()) << session.error();
    std::string err;
    auto window = front::Display::openWindow("frame", 360, 640, err);
    ASSERT_TRUE(window) << err;
    const std::string fontPath = front::findFont("", front::defaultFontCandidates(), err);
    ASSERT_FALSE(fontPath.empty()) << err;
    front::FontSet fonts(fontPath);
    struct Case {
        int w, h; // the window's size; 0: as opened
    };
    for (const Case c : {Case{0, 0}, Case{500, 700}, Case{300, 300}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        if (c.w) {
            SDL_SetWindowSize(window->window(), c.w, c.h);
            SDL_PumpEvents();
            ASSERT_TRUE(window->frameOutdated());
            ASSERT_TRUE(window->remakeFrame(err)) << err;
        }
        EXPECT_FALSE(window->frameOutdated());
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window->window(), &w, &h);
        ASSERT_EQ(window->width(), w);
        ASSERT_EQ(window->height(), h);
        auto offscreen = front::Display::openOffscreen(w, h, err);
        ASSERT_TRUE(offscreen) << err;
        drawSample(*window, fonts);
        drawSample(*offscreen, fonts);
        window->present();
        auto shown = window->captureWindow(), want = offscreen->capture();
        ASSERT_TRUE(shown && want) << SDL_GetError();
        EXPECT_EQ(differingPixels(shown.get(), want.get()), 0);
    }
}

} // namespace
