/*
 * Takes SDL events one at a time and turns them into calls on the World's input. An event is
 * offered first to the focused text field, and only what the field does not use up goes on to the
 * pointer, touches, keys and pause notices. The mouse button and the fingers draw their touch ids
 * from one pool, and at most one of them drives the pointer at a time. That state lives between
 * events, so a press, its moves and its release must all come through the same feed in order.
 */
#include "frontend/input_feed.h"

#include "engine/utf8.h"

#include "engine/input.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <algorithm>

namespace front {

namespace {

// Several SDL keys may stand for one game key. A key without a meaning in the game gives nullopt,
// and the callers then send nothing.
std::optional<eng::Key> keyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return eng::Key::Back;
    case SDLK_F1:
    case SDLK_MENU:
        return eng::Key::Menu;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return eng::Key::Enter;
    case SDLK_SPACE:
        return eng::Key::Space;
    case SDLK_LEFT:
        return eng::Key::Left;
    case SDLK_RIGHT:
        return eng::Key::Right;
    case SDLK_UP:
        return eng::Key::Up;
    case SDLK_DOWN:
        return eng::Key::Down;
    case SDLK_TAB:
        return eng::Key::Tab;
    case SDLK_BACKSPACE:
        return eng::Key::Backspace;
    default:
        return std::nullopt;
    }
}

eng::InputField* focusedField(eng::World& world) {
    for (auto* f : world.findComponents<eng::InputField>())
        if (f->focused()) return f;
    return nullptr;
}

} // namespace

// Typed text and editing keys go to the focused input field, as the phone's keyboard would. Returns
// true when the event was used up by the field.
bool InputFeed::editField(const SDL_Event& e, eng::World& world) {
    // Looked up afresh for each event, since focus may have moved since the last one. Without a
    // focused field a half-composed text is dropped, so it does not turn up in the next field.
    eng::InputField* f = focusedField(world);
    if (!f) {
        composition_.clear();
        return false;
    }
    // The keyboard's text and the field's text change together. The keyboard gets its copy first,
    // because `t` is moved from on the next line.
    auto setText = [&](std::string t) {
        world.input().keyboard.text = t;
        f->setText(std::move(t));
    };
    switch (e.type) {
    case SDL_TEXTINPUT: {
        std::string add = e.text.text;
        if (f->contentType == eng::InputField::Content::Integer) {
            // Keeps digits, and a minus only at the very start: "-1-2" typed into an empty field
            // adds "-12", and "-3" typed after "5" adds just "3". The event counts as used even
            // when nothing is left.
            std::string digits;
            for (char c : add)
                if ((c >= '0' && c <= '9') || (c == '-' && f->text().empty() && digits.empty())) digits += c;
            add = digits;
        }
        if (!add.empty()) setText(f->text() + add);
        composition_.clear();
        return true;
    }
    case SDL_TEXTEDITING:
        composition_ = e.edit.text;
        return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            // Removed through the UTF-8 helper because a Hangul syllable takes three bytes, and
            // dropping one byte would leave a broken string.
            std::string t = f->text();
            eng::utf8::popBack(t);
            setText(t);
            return true;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            // Used up here, so the Enter that ends an edit is not also pressed as a game key.
            f->finishEdit(true);
            return true;
        }
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            // The edit ends unsent, and the key goes on: the player backs out of the panel too.
            f->finishEdit(false);
            composition_.clear();
        }
        return false;
    default:
        return false;
    }
}

// The lowest id that neither the mouse nor a finger holds. With the mouse on 0 and a finger on 1
// the next is 2; once the mouse lets go, 0 is given out again.
int InputFeed::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = mouseFinger_ == id;
        for (auto& [f, t] : fingers_)
            used = used || t == id;
        if (!used) return id;
    }
}

std::optional<eng::Vec2> InputFeed::toScreen(float wx, float wy, const CanvasFit& fit,
                                             bool clampInside) const {
    // Only an unclamped position can be refused. With `clampInside` there is always a result,
    // which the finger motion below relies on when it dereferences without a check.
    if (!clampInside && !fit.insideScreen(wx, wy)) return std::nullopt;
    float x = std::clamp(fit.toScreenX(wx), 0.f, fit.screenW - 1);
    float y = std::clamp(fit.toScreenY(wy), 0.f, fit.screenH - 1);
    // On a screen 1280 high, the top row 0 becomes 1279 and the bottom row 1279 becomes 0.
    return eng::Vec2{x, fit.screenH - 1 - y}; // the World's screen has y up from the bottom
}

InputFeed::Action InputFeed::handle(const SDL_Event& e, eng::World& world, const CanvasFit& fit, int windowW,
                                    int windowH) {
    if (editField(e, world)) return Action::None;
    eng::Input& in = world.input();
    switch (e.type) {
    case SDL_QUIT:
        return Action::Quit;

    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID. They are skipped here
        // and below, or one finger would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseFinger_) break;
        if (auto p = toScreen(float(e.button.x), float(e.button.y), fit, false)) {
            mouseFinger_ = freeFingerId();
            if (!pointerFinger_) in.pressPointer(*p);
            in.beginTouch(*mouseFinger_, *p);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // While the button is held, a drag into the bars goes on along the screen's edge; without
        // it, moves over the bars are ignored.
        if (auto p = toScreen(float(e.motion.x), float(e.motion.y), fit, mouseFinger_.has_value())) {
            if (!pointerFinger_) in.movePointer(*p);
            if (mouseFinger_) in.moveTouch(*mouseFinger_, *p);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel reports its values negated, so they are turned back.
        in.turnWheel(
            static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseFinger_) break;
        // The pointer is moved before it is released, so the release happens where the button came
        // up. The release itself goes through even over the bars, so no touch stays down.
        if (auto p = toScreen(float(e.button.x), float(e.button.y), fit, true); p && !pointerFinger_)
            in.movePointer(*p);
        if (!pointerFinger_) in.releasePointer();
        in.endTouch(*mouseFinger_);
        mouseFinger_.reset();
        break;

    case SDL_FINGERDOWN: {
        if (fingers_.count(e.tfinger.fingerId)) break;
        // Finger positions come as fractions of the window: 0.5 in a window 720 wide is 360.
        auto p = toScreen(e.tfinger.x * float(windowW), e.tfinger.y * float(windowH), fit, false);
        if (!p) break;
        int id = freeFingerId();
        fingers_[e.tfinger.fingerId] = id;
        in.beginTouch(id, *p);
        // The first finger down also plays the pointer, as a phone does.
        if (!pointerFinger_ && !mouseFinger_) {
            pointerFinger_ = e.tfinger.fingerId;
            in.pressPointer(*p);
        }
        break;
    }
    case SDL_FINGERMOTION: {
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) break;
        auto p = toScreen(e.tfinger.x * float(windowW), e.tfinger.y * float(windowH), fit, true);
        in.moveTouch(it->second, *p);
        if (pointerFinger_ == e.tfinger.fingerId) in.movePointer(*p);
        break;
    }
    case SDL_FINGERUP: {
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) break;
        in.endTouch(it->second);
        fingers_.erase(it);
        // Fingers still down do not take over the pointer; the next finger to be pressed may.
        if (pointerFinger_ == e.tfinger.fingerId) {
            in.releasePointer();
            pointerFinger_.reset();
        }
        break;
    }

    case SDL_KEYDOWN:
        // Held keys press once in the game. Backspace in a focused field is handled earlier, so
        // there its repeats do keep erasing.
        if (e.key.repeat) break;
        if (auto k = keyOf(e.key.keysym.sym)) in.pressKey(*k);
        break;
    case SDL_KEYUP:
        if (auto k = keyOf(e.key.keysym.sym)) in.releaseKey(*k);
        break;

    case SDL_WINDOWEVENT:
        // A minimised window is the phone app sent to the background.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
            minimised_ = true;
            world.notifyPause(true);
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   minimised_) {
            minimised_ = false;
            world.notifyPause(false);
        }
        break;
    default:
        break;
    }
    return Action::None;
}

} // namespace front
