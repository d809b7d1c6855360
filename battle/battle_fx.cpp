/*
 * Stateless helpers through which battle code reaches sound, camera, UI, materials and touch
 * input. Components are looked up at each call and nothing is kept between calls. playMusic and
 * setAnchoredPosition add the component they need when it is missing, while the other setters then
 * do nothing. rayHit turns the current pointer or touch position into the object under it.
 */
#include "battle/battle_fx.h"

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/sound.h"

namespace tt::fx {

// The live sound object's setting wins; the saved "SoundData" is loaded only when there is no such
// object. Any non-zero value means on.
bool bgmOn(eng::World& w) {
    if (auto* s = Vaultmere::findSound(w)) return s->bgm != 0;
    return Vaultmere::Saver::of(w).Load<Vaultmere::SoundSd>("SoundData").bgm != 0;
}

void playMusic(eng::Object& source, const std::string& clip) {
    auto* a = source.getComponent<eng::AudioSource>();
    if (!a) a = &source.addComponent<eng::AudioSource>();
    a->clip = clip;
    a->loop = true;
    a->play();
}

void stopSound(eng::Object& source) {
    if (auto* a = source.getComponent<eng::AudioSource>()) a->stop();
}

float fieldOfView(eng::Object* camera) {
    auto* c = camera ? camera->getComponent<eng::Camera>() : nullptr;
    return c ? c->fieldOfView : 0.f;
}

void setFieldOfView(eng::Object* camera, float degrees) {
    if (auto* c = camera ? camera->getComponent<eng::Camera>() : nullptr) c->fieldOfView = degrees;
}

void setAnchoredPosition(eng::Object* ui, eng::Vec2 p) {
    if (!ui) return;
    auto* r = ui->getComponent<eng::RectTransform>();
    if (!r) r = &ui->addComponent<eng::RectTransform>();
    r->anchoredPosition = p;
}

void setTexture(eng::Object* o, const std::string& texture) {
    if (!o) return;
    // An Image takes the texture as its sprite, and a Renderer on the same object is then left
    // alone.
    if (auto* img = o->getComponent<eng::Image>()) {
        img->sprite = texture;
        return;
    }
    if (auto* r = o->getComponent<eng::Renderer>()) r->material().mainTexture = texture;
}

void setTextureOffset(eng::Object* o, eng::Vec2 offset) {
    if (auto* r = o ? o->getComponent<eng::Renderer>() : nullptr)
        r->material().setTextureOffset("_BaseMap", offset);
}

void setEmission(eng::Object* o, const std::string& material, eng::Color c) {
    auto* r = o ? o->getComponentInChildren<eng::Renderer>(true) : nullptr;
    if (!r) return;
    // An empty name colours every material of the renderer; otherwise all materials with that name
    // change, not only the first.
    for (auto& m : r->materials)
        if (material.empty() || m.name == material) m.setColor("_EmissionColor", c);
}

void setRichText(eng::Object* o, bool on) {
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) t->richText = on;
}

std::string inputText(eng::Object* field) {
    auto* f = field ? field->getComponent<eng::InputField>() : nullptr;
    return f ? f->text() : std::string();
}

void setInputText(eng::Object* field, const std::string& text) {
    if (auto* f = field ? field->getComponent<eng::InputField>() : nullptr) f->setText(text);
}

void setInteractable(eng::Object* button, bool on) {
    if (auto* b = button ? button->getComponent<eng::Selectable>() : nullptr) b->interactable = on;
}

bool pressing(eng::World& w) {
    return w.input().anyPointer();
}

bool pressedThisFrame(eng::World& w) {
    return w.input().pointerDown();
}

// A null camera means the World's main one, but a given object without a Camera component yields
// null rather than falling back to it.
eng::Object* rayHit(eng::World& w, eng::Object* camera, eng::Vec3* point) {
    auto* cam = camera ? camera->getComponent<eng::Camera>() : eng::Camera::main(w);
    if (!cam) return nullptr;
    auto& in = w.input();
    // The first touch is used only when there is one and the pointer is not held; otherwise the
    // pointer position counts.
    const eng::Vec2 at =
        in.touchCount() > 0 && !in.pointerHeld() ? in.touch(0).position : in.pointerPosition();
    eng::RaycastHit hit;
    // On a miss `point` keeps its old value, so a caller must check the result before using it.
    if (!w.service<eng::Physics>().pick(*cam, at, hit)) return nullptr;
    if (point) *point = hit.point;
    return hit.object.get();
}

} // namespace tt::fx
