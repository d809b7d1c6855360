/*
 * Wraps the component lookups of the match screens so that a call on a null object, or on one
 * without the needed component, does nothing and a query gives a default. The sound queries ask
 * the live sound holder first and fall back to saved switches, which are cached per world and
 * reread when the frame changes. playEffect() joins the two halves: it consults the effects switch
 * and then hands over to play().
 */
#include "match/match_ui.h"

#include "engine/world.h"
#include "records/languge.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/sound.h"

namespace tt::mui {

namespace {

eng::Color color(Rgba c) {
    return eng::Color::rgb8(c.r, c.g, c.b, c.a);
}

} // namespace

void show(eng::Object* o, bool on) {
    // Compares the object's own flag first, so a screen can call this every frame without
    // repeating setActive().
    if (o && o->activeSelf() != on) o->setActive(on);
}

void setText(eng::Object* o, std::string_view text) {
    if (!o) return;
    if (auto* t = o->getComponent<eng::Text>()) t->text = std::string(text);
}

std::string textOf(const eng::Object* o) {
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : std::string();
}

void setTextColor(eng::Object* o, Rgba c) {
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) t->color = color(c);
}

void setTextGradient(eng::Object* o, Rgba first, Rgba second) {
    if (auto* t = o ? o->getComponent<eng::Text>() : nullptr) {
        // The plain text colour stays as it was; only the gradient is switched on and filled.
        t->gradient.on = true;
        t->gradient.top = color(first);
        t->gradient.bottom = color(second);
    }
}

void setImageColor(eng::Object* o, Rgba c) {
    if (auto* i = o ? o->getComponent<eng::Image>() : nullptr) i->color = color(c);
}

void setSprite(eng::Object* o, std::string_view path) {
    if (auto* i = o ? o->getComponent<eng::Image>() : nullptr) i->sprite = std::string(path);
}

std::string spriteOf(const eng::Object* o) {
    auto* i = o ? o->getComponent<eng::Image>() : nullptr;
    return i ? i->sprite : std::string();
}

namespace {

// The saved switches, for a scene without "SoundSv"; read at most once per frame, since many sounds of
// one frame (eight dealt cards) ask for them.
struct SavedSwitches {
    // Starts at -1, which matches no counted frame, so the first query loads the saved data.
    long frame = -1;
    bool sfx = true, bgm = true;
};

const SavedSwitches& saved(eng::World& w) {
    auto& s = w.service<SavedSwitches>();
    if (s.frame != w.frameCount()) {
        auto sound = Vaultmere::Saver::of(w).Load<Vaultmere::SoundSd>("SoundData");
        // The two switches are read differently: effects are on for any value but 0, while music
        // needs exactly 1.
        s.sfx = sound.sfx != 0;
        s.bgm = sound.bgm == 1;
        s.frame = w.frameCount();
    }
    return s;
}

} // namespace

bool effectsOn(eng::World& w) {
    // A live holder wins over the saved data, so a change made in it counts at once.
    if (auto* s = Vaultmere::findSound(w)) return s->sfx != 0;
    return saved(w).sfx;
}

bool musicOn(eng::World& w) {
    if (auto* s = Vaultmere::findSound(w)) return s->bgm == 1;
    return saved(w).bgm;
}

std::string language(eng::World& w) {
    auto* l = Vaultmere::findLanguge(w);
    return l ? l->language : std::string();
}

void play(eng::Object* o, std::string_view clip) {
    auto* s = o ? o->getComponent<eng::AudioSource>() : nullptr;
    if (!s) return;
    // An empty name keeps the clip the source already has.
    if (!clip.empty()) s->clip = std::string(clip);
    s->play();
}

void stop(eng::Object* o) {
    if (auto* s = o ? o->getComponent<eng::AudioSource>() : nullptr) s->stop();
}

void playEffect(eng::World& w, eng::Object* o, std::string_view clip) {
    if (o && effectsOn(w)) play(o, clip);
}

void enableSound(eng::Object* o, bool on) {
    if (auto* s = o ? o->getComponent<eng::AudioSource>() : nullptr) s->setEnabled(on);
}

void setBool(eng::Object* o, std::string_view parameter, bool value) {
    if (auto* a = o ? o->getComponent<eng::Animator>() : nullptr) a->setBool(std::string(parameter), value);
}

bool getBool(const eng::Object* o, std::string_view parameter) {
    auto* a = o ? o->getComponent<eng::Animator>() : nullptr;
    return a && a->getBool(std::string(parameter));
}

void setTrigger(eng::Object* o, std::string_view trigger) {
    if (auto* a = o ? o->getComponent<eng::Animator>() : nullptr) a->setTrigger(std::string(trigger));
}

void playState(eng::Object* o, std::string_view state, float normalizedTime) {
    if (auto* a = o ? o->getComponent<eng::Animator>() : nullptr) a->play(std::string(state), normalizedTime);
}

bool interactable(const eng::Object* o) {
    auto* b = o ? o->getComponent<eng::Selectable>() : nullptr;
    // An object without a Selectable counts as interactable, so a caller must not take true as
    // proof that a control exists.
    return !b || b->interactable;
}

void setInteractable(eng::Object* o, bool on) {
    if (auto* b = o ? o->getComponent<eng::Selectable>() : nullptr) b->interactable = on;
}

} // namespace tt::mui
