// SDL events into the World's input: positions through the canvas fit with the World's y-up screen,
// the mouse also as a finger and the first finger also as the pointer, keys, quit and pause.
#include "frontend/canvas_fit.h"
#include "frontend/input_feed.h"

#include "engine/input.h"
#include "engine/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using Action = front::InputFeed::Action;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class Feed : public ::testing::Test {
  protected:
    Feed() : world(options()) {}
    static eng::WorldOptions options() {
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        return o;
    }
    // A 1280 × 1280 window: the 1080 × 1920 screen scaled by 2/3, with bars of 280 px left and right.
    Action send(const SDL_Event& e) { return feed.handle(e, world, fit, 1280, 1280); }
    eng::Input& in() { return world.input(); }

    eng::World world;
    front::CanvasFit fit = front::fitCanvas(1080, 1920, 1280, 1280);
    front::InputFeed feed;
};

TEST_F(Feed, MouseBecomesPointerAndFingerInScreenPixelsWithYUp) {
    // Window (280 + 540·2/3, 640) is the screen's centre column, half way up.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 280 + 360, 640));
    world.step();
    EXPECT_TRUE(in().pointerDown());
    EXPECT_TRUE(in().pointerHeld());
    EXPECT_NEAR(in().pointerPosition().x, 540, 1.5);
    EXPECT_NEAR(in().pointerPosition().y, 960, 1.5);
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().touch(0).phase, eng::TouchPhase::Began);

    // Near the top of the window is near the top of the screen: a high y.
    send(mouseMove(280 + 360, 10));
    world.step();
    EXPECT_FALSE(in().pointerDown());
    EXPECT_GT(in().pointerPosition().y, 1890);
    EXPECT_EQ(in().touch(0).phase, eng::TouchPhase::Moved);

    // Dragged out into the bar, the finger stays on the screen's edge.
    send(mouseMove(5, 640));
    world.step();
    EXPECT_NEAR(in().touch(0).position.x, 0, 1e-3);

    send(mouseButton(SDL_MOUSEBUTTONUP, 5, 640));
    world.step();
    EXPECT_TRUE(in().pointerUp());
    EXPECT_FALSE(in().pointerHeld());
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().touch(0).phase, eng::TouchPhase::Ended);
    world.step();
    EXPECT_EQ(in().touchCount(), 0);
    EXPECT_FALSE(feed.pointerHeld());
}

TEST_F(Feed, PressesOutsideTheScreenAndOtherButtonsAreIgnored) {
    const SDL_Event ignored[] = {
        mouseButton(SDL_MOUSEBUTTONDOWN, 100, 640),                      // left bar
        mouseButton(SDL_MOUSEBUTTONDOWN, 1200, 640),                     // right bar
        mouseButton(SDL_MOUSEBUTTONDOWN, 640, 640, 0, SDL_BUTTON_RIGHT), // not the primary button
        mouseButton(SDL_MOUSEBUTTONDOWN, 640, 640, SDL_TOUCH_MOUSEID),   // SDL's copy of a touch
        finger(SDL_FINGERDOWN, 7, 0.05f, 0.5f),                          // a finger in the bar
    };
    for (const auto& e : ignored)
        send(e);
    world.step();
    EXPECT_FALSE(in().pointerHeld());
    EXPECT_EQ(in().touchCount(), 0);
    // A release with nothing held does nothing either.
    send(mouseButton(SDL_MOUSEBUTTONUP, 640, 640));
    world.step();
    EXPECT_FALSE(in().pointerUp());
}

TEST_F(Feed, FingersGetSmallIdsAndTheFirstPlaysThePointer) {
    send(finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 2002, 0.6f, 0.25f));
    world.step();
    ASSERT_EQ(in().touchCount(), 2);
    EXPECT_EQ(in().touch(0).fingerId, 0);
    EXPECT_EQ(in().touch(1).fingerId, 1);
    EXPECT_TRUE(in().pointerDown());
    EXPECT_NEAR(in().pointerPosition().x, 540, 1.5);
    EXPECT_NEAR(in().touch(1).position.y, 1920 - 1 - 480, 1.5);

    // The second finger moving does not move the pointer; the first one does.
    send(finger(SDL_FINGERMOTION, 2002, 0.7f, 0.25f));
    world.step();
    EXPECT_NEAR(in().pointerPosition().x, 540, 1.5);
    send(finger(SDL_FINGERMOTION, 1001, 0.3f, 0.5f));
    world.step();
    EXPECT_LT(in().pointerPosition().x, 300);

    // The pointer is released with its finger, while the other finger stays down.
    send(finger(SDL_FINGERUP, 1001, 0.3f, 0.5f));
    world.step();
    EXPECT_TRUE(in().pointerUp());
    world.step();
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().touch(0).fingerId, 1);
    // A new finger takes the freed id 0; the pointer is free again, so it plays it.
    send(finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f));
    world.step();
    EXPECT_TRUE(in().pointerDown());
    EXPECT_EQ(feed.fingersDown(), 2);
    bool hasZero = false;
    for (const auto& t : in().touches())
        hasZero = hasZero || t.fingerId == 0;
    EXPECT_TRUE(hasZero);
    // Unknown fingers lifting are ignored.
    send(finger(SDL_FINGERUP, 999, 0.5f, 0.5f));
    EXPECT_EQ(feed.fingersDown(), 2);
}

TEST_F(Feed, KeysMapToBackAndMenuAndRepeatsAreDropped) {
    struct Case {
        SDL_Keycode sdl;
        eng::Key key;
    };
    const Case cases[] = {{SDLK_ESCAPE, eng::Key::Back},
                          {SDLK_AC_BACK, eng::Key::Back},
                          {SDLK_F1, eng::Key::Menu},
                          {SDLK_RETURN, eng::Key::Enter},
                          {SDLK_BACKSPACE, eng::Key::Backspace}};
    for (const auto& c : cases) {
        send(key(SDL_KEYDOWN, c.sdl));
        world.step();
        EXPECT_TRUE(in().keyDown(c.key)) << SDL_GetKeyName(c.sdl);
        send(key(SDL_KEYDOWN, c.sdl, true)); // auto-repeat: no second press
        world.step();
        EXPECT_FALSE(in().keyDown(c.key));
        EXPECT_TRUE(in().key(c.key));
        send(key(SDL_KEYUP, c.sdl));
        world.step();
        EXPECT_TRUE(in().keyUp(c.key));
    }
    send(key(SDL_KEYDOWN, SDLK_q)); // unmapped
    world.step();
    for (int k = 0; k <= int(eng::Key::Backspace); ++k)
        EXPECT_FALSE(in().keyDown(eng::Key(k)));
}

class PauseProbe : public eng::Component {
  public:
    void paused(bool p) override { (p ? pauses : resumes)++; }
    int pauses = 0, resumes = 0;
};

TEST_F(Feed, QuitIsReportedAndMinimisingPausesOnce) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    EXPECT_EQ(send(q), Action::Quit);

    auto& probe = world.createObject("probe").addComponent<PauseProbe>();
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    EXPECT_EQ(send(w), Action::None);
    send(w);
    w.window.event = SDL_WINDOWEVENT_RESTORED;
    send(w);
    send(w);
    EXPECT_EQ(probe.pauses, 1);
    EXPECT_EQ(probe.resumes, 1);
}

} // namespace
