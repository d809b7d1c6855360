#include "ui/warning.h"

#include "records/sound.h"
#include "ui/kit.h"

namespace ui {

namespace {
// The frame's board, large enough for a caption over a row of two buttons.
constexpr eng::Vec2 kBoardSize{900, 620};

void playClick(eng::Object& frame) {
    if (auto* s = Vaultmere::findSound(frame.world()); s && s->sfx)
        if (auto* a = frame.getComponent<eng::AudioSource>()) a->play();
}
} // namespace

void InfoOuter::enabled() {
    playClick(object());
    if (LoadLine.empty() || warningBoard.get()) return;
    eng::Object* panel = object().findChild("panel");
    if (eng::Object* board = world().instantiate(LoadLine, panel ? panel : &object())) {
        board->setActive(true);
        warningBoard = eng::ObjectRef(board);
    }
}

void InfoOuter::Out() {
    playClick(object());
    Closed();
}

void InfoOuter::Retry() {
    auto retry = onRetry;
    Closed();
    if (retry) retry();
}

void InfoOuter::Closed() {
    world().destroy(object());
}

InfoOuter* showWarning(eng::World& world, const std::string& boardPath, const char* canvasName,
                       std::function<void()> onRetry) {
    eng::Object* canvas = world.find(canvasName);
    eng::Object* frame = world.instantiate(kWarningTemplate, canvas);
    if (!frame) return nullptr;
    auto* io = frame->getComponent<InfoOuter>();
    io->LoadLine = boardPath;
    io->onRetry = std::move(onRetry);
    frame->setActive(true);
    return io;
}

void registerWarningFrame(eng::World& world) {
    world.templates().add(kWarningTemplate, [](eng::World&, eng::Object& root) {
        // Stored hidden: it shows its board once the caller has set LoadLine and shows it.
        auto& rt = root.addComponent<eng::RectTransform>();
        rt.stretch();
        // Enlarged past the canvas so the dimmed backdrop covers the whole screen.
        rt.setOffsetMin({-100, -100});
        rt.setOffsetMax({100, 100});
        root.addComponent<eng::Image>("Load/Warning/Dim").color = kWarningDim;
        root.addComponent<eng::AudioSource>("Sound/Sfx/Warning", false);
        panel(root, "panel", kBoardSize, {0, 0}, kNotice, "Load/Warning/Board");
        root.addComponent<InfoOuter>();
        root.setActive(false);
    });
}

} // namespace ui
