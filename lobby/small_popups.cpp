/*
 * Builds and shows the lobby's alert panel, opens the coupon popup, rests buttons after a press
 * and plays popup sounds. An alert goes from showAlert through ensureAlertPanel, which reuses the
 * panel remembered in a per-World slot or builds one, to AlertShow, which fills in the text and
 * wires the button to close it. The cool-down is a pair of operations: the press switches the
 * button off and schedules the one that switches it on. The sound components look up the shared
 * Sound record when enabled and stay silent when it is absent or its `sfx` is 0.
 */
#include "lobby/small_popups.h"

#include "ui/kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {

// The World's alert panel, found once while it lives.
struct AlertPanelSlot {
    eng::Ref<ModalPanel> panel;
};

} // namespace

// ------------------------------------------------------------------------------------------ alert

ModalPanel* ModalPanel::Instance(eng::World& world) {
    AlertPanelSlot& slot = world.service<AlertPanelSlot>();
    // A panel already being destroyed can still be reached through the slot, so it counts as gone
    // and the scene is searched again. A search that finds nothing leaves the slot empty, and the
    // next call searches once more.
    if (ModalPanel* p = slot.panel.get(); p && !p->destroying()) return p;
    slot.panel = eng::Ref<ModalPanel>(world.findComponent<ModalPanel>(true));
    return slot.panel.get();
}

void ModalPanel::AlertShow(const std::string& text) {
    if (eng::Object* a = alert.get())
        if (auto* t = a->getComponent<eng::Text>()) t->text = text;
    if (eng::Object* p = alertModalPanelObject.get()) p->setActive(true);
    if (eng::Object* b = button.get()) {
        if (auto* btn = b->getComponent<eng::Button>()) {
            // The panel is reused for each alert, so without the clear every showing would add one
            // more CloseAlertPanel to the same button. The clear also drops listeners added from
            // elsewhere.
            btn->onClick->clear();
            btn->onClick->add(eng::ObjectRef(&object()),
                              std::string(ui::opName<&ModalPanel::CloseAlertPanel>()));
        }
        b->setActive(true);
    }
}

void ModalPanel::CloseAlertPanel() {
    if (eng::Object* p = alertModalPanelObject.get()) p->setActive(false);
}

ModalPanel& ensureAlertPanel(eng::World& world, eng::Object& canvas) {
    // `canvas` matters only for the first build: a panel that already exists stays under the
    // parent it has.
    if (ModalPanel* p = ModalPanel::Instance(world)) return *p;
    // The component sits on a holder that stays active, so it can be found while the panel is hidden.
    eng::Object& holder = world.createObject(kAlertPanelObject, &canvas);
    holder.addComponent<eng::RectTransform>().stretch();
    auto& modal = holder.addComponent<ModalPanel>();
    eng::Object& shade = ui::panel(holder, "Panel", {0, 0}, {0, 0}, ui::kDim);
    auto& sr = *shade.getComponent<eng::RectTransform>();
    sr.stretch();
    // With the shade stretched over the holder, these offsets push each edge 100 units outward: a
    // 1000 by 2000 holder gets a 1200 by 2200 shade.
    sr.setOffsetMin({-100, -100});
    sr.setOffsetMax({100, 100});
    eng::Object& board = ui::panel(shade, "Board", {860, 520}, {0, 0}, ui::kBoard, "UI/panel");
    eng::Object& text = ui::text(board, "Alert", "", {780, 300}, {0, 70}, 44);
    eng::Object& ok = ui::button(board, "Button", "common.ok", {360, 120}, {0, -170},
                                 {ui::Face::Flat, ui::kButton}, nullptr);
    modal.alert = eng::ObjectRef(&text);
    modal.button = eng::ObjectRef(&ok);
    modal.alertModalPanelObject = eng::ObjectRef(&shade);
    shade.setActive(false);
    world.service<AlertPanelSlot>().panel = eng::Ref<ModalPanel>(&modal);
    return modal;
}

void showAlert(eng::World& world, eng::Object& canvas, const std::string& text) {
    ModalPanel& p = ensureAlertPanel(world, canvas);
    // Moves the holder, not the shade, to the end of its siblings, so the alert is drawn over
    // popups added there since the last one.
    p.object().setAsLastSibling();
    p.AlertShow(text);
}

eng::Object* openCouponPopup(eng::World& world, eng::Object& canvas) {
    if (!world.templates().has(kCouponTemplate)) {
        world.log().error(std::string("no coupon popup: ") + kCouponTemplate);
        return nullptr;
    }
    eng::Object* c = world.instantiate(kCouponTemplate, &canvas);
    if (!c) return nullptr;
    auto* rt = c->getComponent<eng::RectTransform>();
    // The stretch below needs a RectTransform, so a template root without one is given it here.
    if (!rt) rt = &c->addComponent<eng::RectTransform>();
    rt->stretch();
    rt->setOffsetMin({-100, -100});
    rt->setOffsetMax({100, 100});
    c->setAsLastSibling();
    c->setActive(true);
    return c;
}

// ------------------------------------------------------------------------------------------ cool-down

void ButtonInterval::ButtonIn() {
    if (auto* b = object().getComponent<eng::Button>()) b->interactable = false;
    // ButtonOut is scheduled by its operation name, so it has to stay listed in the class's
    // TT_OPS.
    callLater(ui::opName<&ButtonInterval::ButtonOut>(), interval);
}

void ButtonInterval::ButtonOut() {
    // Sets the flag to true whatever its value was before the press, so other code should not rely
    // on keeping the button off during the rest.
    if (auto* b = object().getComponent<eng::Button>()) b->interactable = true;
}

ButtonInterval& addButtonInterval(eng::Object& button, float interval) {
    auto& bi = button.addComponent<ButtonInterval>();
    bi.interval = interval;
    // The cool-down is added beside the listeners the button already has, so the press that starts
    // it still carries out the button's own action.
    if (auto* b = button.getComponent<eng::Button>())
        b->onClick->add(eng::ObjectRef(&button), std::string(ui::opName<&ButtonInterval::ButtonIn>()));
    return bi;
}

// ------------------------------------------------------------------------------------------ sounds

void OpenSound::enabled() {
    if (!Sound) Sound = eng::Ref<Vaultmere::Sound>(Vaultmere::findSound(world()));
    const Vaultmere::Sound* s = Sound.get();
    if (!s || s->sfx == 0) return;
    if (auto* a = object().getComponent<eng::AudioSource>()) a->play();
}

bool NotificationdSound::effectsOn() const {
    const eng::Object* sv = SoundSv.get();
    const auto* s = sv ? sv->getComponent<Vaultmere::Sound>() : nullptr;
    // False as well until enabled() has found the "SoundSv" object; a true result therefore means
    // that SoundSv resolves, which disabled() relies on.
    return s && s->sfx != 0;
}

void NotificationdSound::playOwn(const std::string& clip) {
    if (!effectsOn()) return;
    if (auto* a = object().getComponent<eng::AudioSource>()) {
        // An empty name keeps the clip the source already holds, which is how enabled() plays
        // without naming one.
        if (!clip.empty()) a->clip = clip;
        a->play();
    }
}

void NotificationdSound::enabled() {
    if (eng::Object* sv = world().find(Vaultmere::kSoundSvObject)) SoundSv = eng::ObjectRef(sv);
    playOwn({});
}

void NotificationdSound::disabled() {
    if (!effectsOn()) return;
    // SoundSv is used without a null check because effectsOn() has just resolved it.
    eng::Object* sfx = SoundSv.get()->findChild(Vaultmere::kSoundSfxObject);
    auto* a = sfx ? sfx->getComponent<eng::AudioSource>() : nullptr;
    if (!a) return;
    a->clip = Close;
    a->play();
}

void NotificationdSound::ButtonSound() {
    playOwn(Button);
}

void NotificationdSound::ButtonSound2() {
    playOwn(Button2);
}

void middleCanvasSfx::enabled() {
    Sound = eng::Ref<Vaultmere::Sound>(Vaultmere::findSound(world()));
}

void middleCanvasSfx::play(const eng::Ref<eng::AudioSource>& source, const std::string& clip) {
    const Vaultmere::Sound* s = Sound.get();
    eng::AudioSource* a = source.get();
    if (!s || s->sfx == 0 || !a) return;
    // The clip is replaced on the given source only, so a sound on `impact` leaves the clip on
    // `audio` as it was.
    a->clip = clip;
    a->play();
}

NotificationdSound& addPopupSounds(eng::Object& popup) {
    // The source is added before the component that plays it, so it is already there whenever
    // enabled() runs.
    popup.addComponent<eng::AudioSource>(kPopupOpenClip, false);
    return popup.addComponent<NotificationdSound>();
}

} // namespace tt
