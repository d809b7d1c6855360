// The warning frame: a dimmed backdrop over the whole canvas with a paper board ("panel") that shows
// one warning board, a template named by path. Boards carry a close button (Out) and, for failures that
// can be tried again, a retry button (Retry: closes the frame and runs `onRetry`). Any folder shows it
// with showWarning; the boards themselves are registered by the folders whose warnings they are.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/ops.h"
#include "engine/world.h"

namespace ui {

inline constexpr const char* kWarningTemplate = "Load/Warning/warning";

class InfoOuter : public eng::Component {
  public:
    InfoOuter() = default;
    InfoOuter(const InfoOuter&) = default;
    std::string LoadLine;
    std::function<void()> onRetry;
    eng::ObjectRef warningBoard;

    void enabled() override;
    void Out();
    void Retry();
    void Closed();
    TT_OPS(InfoOuter, eng::Component, TT_OP(Out), TT_OP(Retry), TT_OP(Closed))
};

// Creates the warning frame under `canvasName` with the board `boardPath` and shows it.
InfoOuter* showWarning(eng::World& world, const std::string& boardPath, const char* canvasName = "Canvas",
                       std::function<void()> onRetry = {});

// Registers the frame's template (boards are registered by their own folders).
void registerWarningFrame(eng::World& world);

// One warning board: its wording ("Text") over a close button ("Close"), and for a failure that can be
// tried again a retry button ("Retry") beside it.
struct WarningBoard {
    std::string_view path;
    std::string_view captionKey;
    bool retry = false;
};
// Registers the board's template. A path already registered keeps its board, so two folders that
// show the same board may both register it, in either order.
void addWarningBoard(eng::World& world, const WarningBoard& board);

} // namespace ui
