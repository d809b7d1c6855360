/*
 * Decides what fills the popup's preview slot and hands back a closure that takes it down again.
 * installToyPreviewSlot stores a single hook in the World. For the Skill view of a listed toy the
 * hook tries the skill stage first; in every other case it falls through to openDiagram, which
 * builds the window's pictures and leaves the pattern to chessMapping.
 */
#include "previews/toy_preview_slot.h"

#include <algorithm>

#include "cards/roster_hooks.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/chess_mapping.h"
#include "previews/skill_preview.h"

namespace tt {

namespace {

constexpr float kCell = 56; // one diagram cell, on the 1080-wide canvas

eng::Object& element(eng::Object& parent, const std::string& name, eng::Vec2 size, eng::Vec2 at, eng::Color c,
                     const std::string& sprite = {}) {
    eng::Object& o = parent.world().createObject(name, &parent);
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = at;
    auto& im = o.addComponent<eng::Image>(sprite);
    im.color = c;
    im.raycastTarget = false;
    return o;
}

// The figure on the left of the window, the diagram on the right: a 9 x 9 board, the piece at its
// centre and the cells of the pattern marked.
std::function<void()> openDiagram(eng::Object& window, const PreviewSlot& s) {
    eng::World& w = window.world();
    eng::Object& root = w.createObject("ToyDiagram", &window);
    root.addComponent<eng::RectTransform>().stretch();
    element(root, "Figure", {300, 300}, {-250, 0}, eng::Color::white(), "Character/" + s.toy);
    eng::Object& board =
        element(root, "Board", {kCell * 9, kCell * 9}, {200, 0}, eng::Color::rgb8(150, 126, 92));
    // The offsets run from -224 to 224, so nine 56-wide cells fill the 504-wide board. Only
    // squares with an even sum are drawn; the board's own colour serves as the others. An odd
    // negative sum gives -1, not 1, so the test compares with 0.
    for (int a = -4; a <= 4; ++a)
        for (int b = -4; b <= 4; ++b)
            if ((a + b) % 2 == 0)
                element(board, "Square", {kCell, kCell}, {a * kCell, b * kCell},
                        eng::Color::rgb8(196, 170, 128));
    const bool moving = s.view != PreviewSlot::View::Strikes;
    eng::Object& cells =
        element(board, "Cells", {kCell * 9, kCell * 9}, {0, 0}, eng::Color::rgb8(0, 0, 0, 0));
    eng::Object& cell =
        element(root, "Cell", {kCell - 8, kCell - 8}, {0, 0},
                moving ? eng::Color::rgb8(76, 194, 106, 220) : eng::Color::rgb8(224, 86, 74, 220));
    // The cell is only a pattern for chessMapping. It sits in the middle of the window, where it
    // would show if left active.
    cell.setActive(false);
    element(board, "Piece", {kCell - 4, kCell - 4}, {0, 0}, eng::Color::white(), "Glyph/" + s.grade);
    auto& map = root.addComponent<chessMapping>();
    map.grade = s.grade;
    map.attackDistance = s.attackDistance;
    map.moveDistance = s.moveDistance;
    map.distance = kCell;
    // Both pairs may share their objects because just one of the two checks runs per diagram.
    map.MovePannel = map.AttackPannel = eng::ObjectRef(&cells);
    map.moveIm = map.attackIm = eng::ObjectRef(&cell);
    if (moving)
        map.moveCheck();
    else
        map.attackCheck();
    // The closure keeps a handle, not a reference: if the window has gone first, or the closure is
    // called twice, get() gives null and nothing happens.
    return [ref = eng::ObjectRef(&root)] {
        if (eng::Object* o = ref.get()) o->world().destroy(*o);
    };
}

} // namespace

void installToyPreviewSlot(eng::World& w) {
    rosterHooks(w).openPreview = [](eng::Object& window, const PreviewSlot& s) -> std::function<void()> {
        if (s.view == PreviewSlot::View::Skill) {
            auto toys = previewToys();
            if (std::find(toys.begin(), toys.end(), s.toy) != toys.end()) {
                SkillPreview p = openSkillPreview(window.world(), window, s.toy);
                // The closure holds its own copy of the preview. One that failed to open falls
                // through to the diagram instead.
                if (p.isOpen()) return [p]() mutable { p.close(); };
            }
        }
        return openDiagram(window, s);
    };
}

} // namespace tt
