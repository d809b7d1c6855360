/*
 * Gives the chapter demos their shared way of moving through pages, and builds the panels those
 * pages live in. A demo finds its panel by name under the canvas, opens a page, and a second later
 * the step named after that page can bind the Next button. A click on Next runs the demo's
 * following step, until the last one turns the book.
 */
#include "tutorial/rule_demos.h"

#include "engine/object.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "match/match_ui.h"
#include "tutorial/rule_book.h"
#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

// Looked up afresh on each call instead of being stored, so callers get null once the canvas or
// the panel is gone.
eng::Object* RuleDemo::panel() const {
    eng::Object* canvas = TutCanvas.get();
    return canvas ? canvas->findChild(panelName()) : nullptr;
}

eng::Object* RuleDemo::part(std::string_view path) const {
    eng::Object* p = panel();
    return p ? p->findChild(path) : nullptr;
}

void RuleDemo::showPart(std::string_view path, bool on) const {
    // An empty path stands for the whole panel.
    mui::show(path.empty() ? panel() : part(path), on);
}

void RuleDemo::openNamedPage(std::string_view from, std::string_view page) {
    if (!from.empty()) showPart(from, false);
    showPart(page, true);
    // The page name doubles as the name of the operation to run, so the demo needs an operation
    // called exactly like the page object.
    callLater(page, kNextAfter);
}

void RuleDemo::bindNamedNext(std::string_view page, std::string_view step) {
    eng::Object* next = part(std::string(page) + "/Next");
    if (!next) return;
    next->setActive(true);
    if (auto* b = next->getComponent<eng::Button>()) {
        // Handlers are added to those already there, so a page should be bound once per showing of
        // the panel; binding twice would run the step twice per click.
        b->onClick->add(object().ref(), std::string(step));
        if (tt::TutorialMain* m = TutorialMain.get())
            b->onClick->add(m->object().ref(), std::string(ui::opName<&tt::TutorialMain::NextButtonSound>()));
    }
}

void RuleDemo::turnPage() {
    if (ended_) return;
    // Set before the call, because turning the book destroys this demo; nothing may touch its
    // members afterwards.
    ended_ = true;
    if (tt::TutorialMain* m = TutorialMain.get()) m->RightClick();
}

bool RuleDemo::effectsOn() const {
    return mui::effectsOn(world());
}

void buildPagePanel(eng::World&, eng::Object& root, const std::string& captionPrefix,
                    std::initializer_list<PanelPage> pages) {
    auto& rt = root.addComponent<eng::RectTransform>();
    rt.sizeDelta = kPanelSize;
    for (const PanelPage& p : pages) {
        if (!p.next) {
            eng::Object& banner = ui::panel(root, p.name, {520, 110}, {0, 560}, ui::kButton,
                                            "UI/bar"); // light: the ink reads
            banner.setActive(false);
            // Caption keys join prefix and page name, such as "ruleBook.ch6.RedAttack".
            ui::caption(banner, "Text", captionPrefix + "." + p.name, {480, 90}, {0, 0}, 48, ui::kButtonInk);
            continue;
        }
        eng::Object& page = ui::panel(root, p.name, {900, 300}, {0, -390}, ui::kInlay, "UI/panel");
        page.setActive(false);
        ui::caption(page, "Text", captionPrefix + "." + p.name, {860, 190}, {0, 45}, 32);
        {
            eng::Object& next = ui::button(page, "Next", "ruleBook.next", {260, 80}, {300, -95},
                                           {ui::Face::Flat, ui::kButton}, [] {});
            // The demo binds it when its step comes; the template adds nothing of its own.
            next.getComponent<eng::Button>()->onClick->clear();
            next.setActive(false);
        }
    }
}

} // namespace tt
