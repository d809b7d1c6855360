/*
 * Reads and changes how an object looks and sounds by finding the needed component on it at each
 * call, so nothing is cached between calls. Setters skip a null object or a missing component,
 * while getters answer with a neutral value: false, 0, white or an empty string. The two add
 * functions and play are the exceptions, as they create the component when it is absent.
 */
#include "battle/unit_looks.h"

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/sound.h"

namespace tt::looks {

bool sfxOn(eng::World& w) {
    Vaultmere::Sound* s = Vaultmere::findSound(w);
    // With no Sound record in the world, effects count as on; otherwise any nonzero sfx does.
    return !s || s->sfx != 0;
}

void play(eng::Object& source, const std::string& clip) {
    // Tested before the source is looked up, so a muted or empty clip never adds an AudioSource.
    if (clip.empty() || !sfxOn(source.world())) return;
    eng::AudioSource* a = source.getComponent<eng::AudioSource>();
    if (!a) {
        a = &source.addComponent<eng::AudioSource>();
        // Keeps the new source from starting by itself when enabled; only playOneShot below makes
        // it sound.
        a->playOnEnable = false;
    }
    a->playOneShot(clip);
}

void trigger(eng::Object* animated, std::string_view name) {
    if (eng::Animator* a = animated ? animated->getComponent<eng::Animator>() : nullptr)
        a->setTrigger(std::string(name));
}

void setBool(eng::Object* animated, std::string_view name, bool value) {
    if (eng::Animator* a = animated ? animated->getComponent<eng::Animator>() : nullptr)
        a->setBool(std::string(name), value);
}

bool getBool(eng::Object* animated, std::string_view name) {
    eng::Animator* a = animated ? animated->getComponent<eng::Animator>() : nullptr;
    // False can mean either that the parameter is off or that there is no Animator.
    return a && a->getBool(std::string(name));
}

void setInteger(eng::Object* animated, std::string_view name, int value) {
    if (eng::Animator* a = animated ? animated->getComponent<eng::Animator>() : nullptr)
        a->setInteger(std::string(name), value);
}

float fill(eng::Object* image) {
    eng::Image* i = image ? image->getComponent<eng::Image>() : nullptr;
    // A missing image reads the same as an empty bar.
    return i ? i->fillAmount() : 0.f;
}

void setFill(eng::Object* image, float value) {
    if (eng::Image* i = image ? image->getComponent<eng::Image>() : nullptr) i->setFill(value);
}

void setColor(eng::Object* o, eng::Color c) {
    if (!o) return;
    // A Graphic takes precedence: when an object has both, the WorldText keeps its colour. color()
    // looks in the same order, so it reads back what was set here.
    if (eng::Graphic* g = o->getComponent<eng::Graphic>())
        g->color = c;
    else if (eng::WorldText* t = o->getComponent<eng::WorldText>())
        t->color = c;
}

eng::Color color(eng::Object* o) {
    if (!o) return eng::Color::white();
    if (eng::Graphic* g = o->getComponent<eng::Graphic>()) return g->color;
    if (eng::WorldText* t = o->getComponent<eng::WorldText>()) return t->color;
    return eng::Color::white();
}

void setMaterial(eng::Object* renderer, int slot, const std::string& material) {
    eng::Renderer* r = renderer ? renderer->getComponent<eng::Renderer>() : nullptr;
    if (!r || slot < 0) return;
    eng::Material& m = r->material(static_cast<size_t>(slot));
    // The slot is reset to a default Material before it is named, so any other settings of the old
    // material are dropped, even when the name stays the same.
    m = eng::Material{};
    m.name = material;
}

std::string material(eng::Object* renderer, int slot) {
    eng::Renderer* r = renderer ? renderer->getComponent<eng::Renderer>() : nullptr;
    // Slots are checked against the list's size here, so reading past the end gives an empty
    // string, the same as a cleared slot.
    if (!r || slot < 0 || static_cast<size_t>(slot) >= r->materials.size()) return {};
    return r->materials[static_cast<size_t>(slot)].name;
}

void setBurst(eng::Object* particles, int count) {
    if (eng::ParticleSystem* p = particles ? particles->getComponent<eng::ParticleSystem>() : nullptr)
        p->burstCount = count;
}

int burst(eng::Object* particles) {
    eng::ParticleSystem* p = particles ? particles->getComponent<eng::ParticleSystem>() : nullptr;
    return p ? p->burstCount : 0;
}

void setText(eng::Object* o, const std::string& value) {
    if (!o) return;
    // UI text is tried before world text, and text() follows the same order.
    if (eng::Text* t = o->getComponent<eng::Text>())
        t->text = value;
    else if (eng::WorldText* w = o->getComponent<eng::WorldText>())
        w->text = value;
}

std::string text(eng::Object* o) {
    if (!o) return {};
    if (eng::Text* t = o->getComponent<eng::Text>()) return t->text;
    if (eng::WorldText* w = o->getComponent<eng::WorldText>()) return w->text;
    return {};
}

eng::Object& addImage(eng::Object& o, eng::Color c, float fillValue) {
    // An Image already on the object is reused, so a second call restyles it instead of stacking
    // another. The object itself is returned so that calls can be chained.
    eng::Image& i =
        o.getComponent<eng::Image>() ? *o.getComponent<eng::Image>() : o.addComponent<eng::Image>();
    i.color = c;
    i.setFill(fillValue);
    return o;
}

eng::Object& addText(eng::Object& o, const std::string& value) {
    // Creates world text, not UI text, and likewise reuses a WorldText that is already there.
    eng::WorldText& t = o.getComponent<eng::WorldText>() ? *o.getComponent<eng::WorldText>()
                                                         : o.addComponent<eng::WorldText>();
    t.text = value;
    return o;
}

} // namespace tt::looks
