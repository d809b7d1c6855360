#pragma once
// The screen check every screen test uses: a World's screen drawn off screen, then looked over for what
// a player would call broken. It fails when
// - the frame is blank (hardly any colours on it),
// - an active button, field, toggle or slider lies outside the canvas, or is not what a tap at its own
//   centre reaches (something else drawn over it takes the tap; being behind an open dialog, whose
//   backdrop carries controls of its own, is not a fault),
// - an active text lies outside the canvas, does not fit its rectangle (too many lines, or a word wider
//   than the box), or runs into another active text,
// - an image or a model names a picture that has no art (asked through a predicate, so the check can be
//   wired to the art catalogue),
// - the game logged an error (an assertion, an exception) since the last check.
//
// The session also drives the screen as a player does: clicks, typed text and keys go in as SDL events
// through the front end's own input feed, at the window positions of what is drawn, and frames run.
//
//     front::ScreenSession screen(world);                  // 720 × 1280 off screen
//     screen.click(*world.find("Canvas")->findChild("Chat/ChatButton"));
//     screen.typeText("gg");
//     screen.key(SDLK_RETURN);
//     EXPECT_EQ(front::describe(screen.check({}, "battle-chat.png")), "");
//
// With TT_SCREENSHOT_DIR set, check() also writes the frame there under the name given.

#include "frontend/art_book.h"
#include "frontend/art_catalogue.h"
#include "frontend/canvas_fit.h"
#include "frontend/display.h"
#include "frontend/fonts.h"
#include "frontend/input_feed.h"
#include "frontend/painter.h"
#include "frontend/world_view.h"

#include "engine/math.h"

#include <SDL_keycode.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Object;
class World;
} // namespace eng

namespace front {

struct ScreenCheckOptions {
    // Whether a picture name (an image's sprite, a model's mesh) has art: by default, whether the shipped
    // catalogue has it.
    std::function<bool(std::string_view)> hasArt = [](std::string_view name) {
        return ArtCatalogue::shipped().has(name);
    };
    // A frame with fewer distinct colours than this (sampled on an 8-pixel grid) counts as blank.
    int minColours = 12;
    // Texts may overrun their box by this many window pixels (anti-aliasing, rounding).
    float textSlack = 2;
    // Errors the game logged since the last check count as problems (a test that provokes one on
    // purpose turns this off for that check).
    bool loggedErrorsFail = true;
};

// The object's path from its root ("Canvas/Chat/ChatButton"), for messages.
std::string objectPath(const eng::Object& o);

// The problems one per line; empty when there are none.
std::string describe(const std::vector<std::string>& problems);

class ScreenSession {
  public:
    explicit ScreenSession(eng::World& world, int width = 720, int height = 1280, std::string font = {});
    ~ScreenSession();
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Draws one frame of the World and returns a copy of it.
    SurfacePtr render();
    // Draws the screen and checks it; the problems found (none when it passes). With TT_SCREENSHOT_DIR
    // set and a name given, the frame is also written there as that file.
    std::vector<std::string> check(const ScreenCheckOptions& options = {},
                                   std::string_view screenshotName = {});

    // A tap: the left button goes down at a point of the World's screen (pixels, origin bottom left),
    // a frame runs, it comes up, another frame runs.
    void click(eng::Vec2 screenPoint);
    // A press held down (frames run while it is held) and its release, for holds and drags.
    void press(eng::Vec2 screenPoint);
    // Moves a held press to a point in `steps` even moves, a frame after each (a drag, a scroll).
    void moveTo(eng::Vec2 screenPoint, int steps = 8);
    void release();
    // The mouse wheel turned by `notches` over a point (positive: away from the player), then a frame.
    void wheel(eng::Vec2 screenPoint, int notches);
    // A tap at the centre of an element as it is drawn (its rectangle on the canvas).
    void click(const eng::Object& element);
    // Text as the keyboard types it (text-input events), then a frame.
    void typeText(std::string_view utf8);
    // A key pressed and released, a frame after each.
    void key(SDL_Keycode key);
    // Runs frames at the front end's frame time, each tick through the World's tick gate as the game's
    // runner runs it (a held gate holds the frame, up to a bound).
    void frames(int n);

    // Window position of a point of the World's screen.
    SDL_Point toWindow(eng::Vec2 screenPoint) const;
    const CanvasFit& fit() const { return fit_; }
    FontSet& fonts() { return *fonts_; }
    // The pictures drawn so far, for tests that watch what drawing costs.
    const ArtBook& art() const { return *art_; }

  private:
    void send(const SDL_Event& e);
    // The pointer moved to a window point, no button held.
    void hover(SDL_Point at);

    eng::World& world_;
    std::unique_ptr<SdlSession> sdl_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<ArtBook> art_; // the pictures, drawn as the game draws them
    std::unique_ptr<WorldView> view_;
    InputFeed feed_;
    CanvasFit fit_;
    int width_, height_;
    SDL_Point held_{};
    std::string error_;
    int logReceiver_ = 0;
    std::vector<std::string> loggedErrors_; // since the last check
};

} // namespace front
