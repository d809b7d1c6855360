#include "ui/warning.h"

#include "records/sound.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace ui {

namespace {
// The frame's board, large enough for a caption over a row of two buttons; the boards' parts laid out
// on it: the wording in the upper half, the buttons in a row below it (one button wider, alone).
constexpr eng::Vec2 kBoardSize{900, 620};
constexpr eng::Vec2 kWordingSize{800, 300}, kWordingAt{0, 100};
constexpr int kWordingFont = 48;
constexpr eng::Vec2 kPairButton{360, 120}, kLoneButton{460, 120};
constexpr float kButtonsY = -200, kPairX = 200;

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

void addWarningBoard(eng::World& world, const WarningBoard& board) {
    if (world.templates().has(board.path)) return;
    world.templates().add(std::string(board.path), [key = std::string(board.captionKey),
                                                    retry = board.retry](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>().stretch();
        caption(root, "Text", key, kWordingSize, kWordingAt, kWordingFont, kNoticeInk);
        const ButtonLook look{Face::Drawn, kButton};
        if (retry)
            button(root, "Retry", "warning.retry", kPairButton, {-kPairX, kButtonsY}, look,
                   inParent<&InfoOuter::Retry>());
        button(root, "Close", "warning.close", retry ? kPairButton : kLoneButton,
               {retry ? kPairX : 0.f, kButtonsY}, look, inParent<&InfoOuter::Out>());
    });
}

} // namespace ui
