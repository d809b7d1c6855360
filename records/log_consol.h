// LogConsol: an on-screen list of the debug log, shown and hidden by a key. It shows every message with
// its stack text to whoever holds the device, so it exists only in debug builds: a release build
// (NDEBUG) has no such class at all.
#pragma once

#ifndef NDEBUG

#include <string>
#include <vector>

#include "engine/world.h"

namespace Vaultmere {

class LogConsol : public eng::Component {
  public:
    struct Log {
        std::string message;
        std::string stackTrace;
        eng::LogKind type; // error 0, assertion 1, warning 2, message 3, exception 4
    };
    struct Label {
        std::string text, tooltip;
    };

    eng::Key toggleKey = eng::Key::Menu;
    std::vector<Log> logs;
    eng::Vec2 scrollPosition;
    bool show = false;
    bool collapse = false;
    static constexpr int margin = 20;
    eng::Rect windowRect; // x, y from the top-left of the screen, as the window is placed
    eng::Rect titleBarRect{0, 0, 10000, 20};
    Label clearLabel{"Clear", "Clear the contents of the console."};
    Label collapseLabel{"Collapse", "Hide repeated messages."};

    static eng::Color colourOf(eng::LogKind kind);

    void created() override;
    void enabled() override;
    void disabled() override;
    void update() override;

    void HandleLog(const std::string& message, const std::string& stackTrace, eng::LogKind type);
    void Clear() { logs.clear(); }
    // The entries the window lists: with collapse on, an entry whose message equals the one right before
    // it is left out (A, A, B, A shows A, B, A).
    std::vector<const Log*> shownLogs() const;
    // The window's object while it is shown ("Console/Window" under this component's object), or nullptr.
    eng::Object* window() const;
    void moveWindow(eng::Vec2 delta);

    TT_OPS(LogConsol, eng::Component, TT_OP(Clear))

  private:
    void draw();
    void build();
    void place();

    int receiver_ = 0;
    eng::ObjectRef canvas_, window_, content_;
    std::vector<eng::ObjectRef> rows_; // two texts per shown entry: message, then stack
};

} // namespace Vaultmere

#endif // NDEBUG
