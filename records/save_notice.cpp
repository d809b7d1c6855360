/*
 * Polls the store's list of set-aside saves and raises a panel with a button when the list has
 * grown. The panel is built on first need, hidden by the button and shown again for later damage.
 * A remembered count separates news from what was already told.
 */
#include "records/save_notice.h"

#include "engine/ui.h"
#include "records/captions.h"
#include "records/dont_destory.h"
#include "records/saver.h"

namespace Vaultmere {

void SaveNotice::update() {
    const auto& aside = Saver::of(world()).setAside();
    // With told_ at 1 and three saves listed, one notice covers both new ones and told_ becomes 3.
    if (aside.size() <= told_) return;
    told_ = aside.size();
    // Dismiss only hides the panel, so an earlier one is reused instead of stacking a second.
    if (canvas_) {
        canvas_->setActive(true);
        return;
    }
    eng::World& w = world();
    eng::Object& canvas = w.createObject("Panel", &object());
    canvas.addComponent<eng::Canvas>().sortingOrder = 100; // over every screen
    canvas.addComponent<eng::RectTransform>().stretch();
    auto& dim = canvas.addComponent<eng::Image>();
    dim.color = eng::Color::rgb8(0, 0, 0, 150);
    eng::Object& box = w.createObject("Box", &canvas);
    box.addComponent<eng::RectTransform>().setSize({900, 520});
    box.addComponent<eng::Image>().color = eng::Color::rgb8(40, 46, 62);
    eng::Object& text = w.createObject("Text", &canvas);
    auto& rt = text.addComponent<eng::RectTransform>();
    rt.sizeDelta = {800, 260};
    rt.anchoredPosition = {0, 80};
    captionLabel(text, "startup.saveReset").fontSize = 40;
    eng::Object& ok = w.createObject("Ok", &canvas);
    auto& brt = ok.addComponent<eng::RectTransform>();
    brt.sizeDelta = {300, 120};
    brt.anchoredPosition = {0, -160};
    ok.addComponent<eng::Image>().color = eng::Color::rgb8(70, 160, 90);
    // The handler is bound by name, so this string must match the TT_OP entry in the class.
    ok.addComponent<eng::Button>().onClick->add(object().ref(), "Dismiss");
    eng::Object& cap = w.createObject("Caption", &ok);
    cap.addComponent<eng::RectTransform>().stretch();
    captionLabel(cap, "common.ok").fontSize = 44;
    canvas_ = canvas;
}

void SaveNotice::Dismiss() {
    if (canvas_) canvas_->setActive(false);
}

eng::Object* SaveNotice::shown() const {
    return canvas_ && canvas_->activeSelf() ? canvas_.get() : nullptr;
}

SaveNotice& watchDamagedSaves(eng::World& world) {
    // Returning the existing component keeps its count; a second watcher would start at 0 and
    // repeat old notices.
    if (eng::Object* o = world.find("SaveNotice"))
        if (auto* n = o->getComponent<SaveNotice>()) return *n;
    eng::Object& o = world.createObject("SaveNotice");
    o.addComponent<DontDestory>();
    return o.addComponent<SaveNotice>();
}

} // namespace Vaultmere
