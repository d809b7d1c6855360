/*
 * Supplies the shared moves a longer preview story is built from: bringing actors in with a sound,
 * putting up signs, and stepping the turn counter when a blow lands. A story's hit dispatch calls
 * turnCase, which changes Turn and schedules the banner and the next step by name. The scheduled
 * step then uses the small helpers, which do nothing for a null object, apart from playOn, which
 * falls back to the stage root.
 */
#include "previews/script_frame.h"

#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/captions.h"
#include "records/sound.h"
#include "ui/op_name.h"

namespace tt {

// The base call comes last, so whatever it starts already finds the sound switches and the root's
// audio source. A later enable skips the lookup while Sound still holds.
void SceneScript::enabled() {
    if (!Sound.get()) {
        Sound = Vaultmere::findSound(world());
        if (!object().getComponent<eng::AudioSource>())
            object().addComponent<eng::AudioSource>().playOnEnable = false;
    }
    PreviewScript::enabled();
}

// The effects switch is read at each call, so turning it off silences the next clip, not one
// already playing.
void SceneScript::playOn(eng::Object* who, const std::string& clip) {
    Vaultmere::Sound* s = Sound.get();
    if (!s || !s->sfx || clip.empty()) return;
    eng::Object* o = who ? who : &object();
    auto* src = o->getComponent<eng::AudioSource>();
    if (!src) {
        src = &o->addComponent<eng::AudioSource>();
        src->playOnEnable = false;
    }
    src->clip = clip;
    src->play();
}

void SceneScript::open(std::initializer_list<eng::Object*> who) {
    enter(who);
    playOn(nullptr, openSound);
}

// The notice goes up before the caption is checked, so a sign without a key still appears, with
// its text untouched.
void SceneScript::sign(std::string_view path, std::string_view captionKey) {
    eng::Object* s = stage().notice(std::string(path));
    if (!s || captionKey.empty()) return;
    if (auto* t =
            s->findChild("CenterText") ? s->findChild("CenterText")->getComponent<eng::Text>() : nullptr)
        t->text = Vaultmere::captionFor(world(), captionKey);
}

// Turn changes at once, before the delayed banner and step run, so a second hit in between is
// matched against the new turn. With Turn 1 and the line {1, 2, kBlue, 1, step, 1.5f}, Turn
// becomes 2, the blue banner comes after 1 second and the step after 1.5. Without a match nothing
// changes and the result is false.
bool SceneScript::turnCase(std::initializer_list<TurnCase> cases) {
    for (const TurnCase& c : cases) {
        if (c.turn != Turn) continue;
        Turn = c.next;
        callLater(c.red ? ui::opName<&PreviewScript::redTurn>() : ui::opName<&PreviewScript::blueTurn>(),
                  c.bannerAfter);
        if (!c.step.empty()) callLater(c.step, c.stepAfter);
        return true;
    }
    return false;
}

// While a replay is pending its time stands; a later call with a shorter delay does not bring it
// forward.
void SceneScript::replayAfter(float seconds) {
    if (isCallPending(ui::opName<&PreviewScript::ReTurn>())) return;
    callLater(ui::opName<&PreviewScript::ReTurn>(), seconds);
}

void SceneScript::show(eng::Object* o, bool on) {
    if (o) o->setActive(on);
}

eng::Object* SceneScript::at(const std::vector<eng::ObjectRef>& spots, int i) {
    return i >= 0 && i < int(spots.size()) ? spots[size_t(i)].get() : nullptr;
}

void SceneScript::note(const std::string& what) {
    stage().record(what);
}

void SceneScript::flag(eng::Object* o, const std::string& name, bool on) {
    if (auto* a = o ? o->getComponent<eng::Animator>() : nullptr) a->setBool(name, on);
}

void SceneScript::trigger(eng::Object* o, const std::string& name) {
    if (auto* a = o ? o->getComponent<eng::Animator>() : nullptr) a->setTrigger(name);
}

void registerSignTemplates(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    struct SignLook {
        const char* path;
        const char* badge;
    };
    // Red badges for what the red toy gains, the blue one for what holds it back.
    for (SignLook s : {SignLook{"Load/ToyInfo/AttackPlus", "Badge/RedTeam"},
                       SignLook{"Load/ToyInfo/MoveNuff", "Badge/BlueTeam"},
                       SignLook{"Load/ToyInfo/canMove", "Badge/RedTeam"},
                       SignLook{"Load/ToyInfo/dontMove", "Badge/BlueTeam"}})
        if (!t.has(s.path))
            t.add(s.path, [badge = std::string(s.badge)](eng::World& world, eng::Object& root) {
                root.setActive(false);
                root.addComponent<eng::RectTransform>().sizeDelta = {420, 160};
                root.addComponent<eng::Image>(badge);
                // sign() looks this child up by name to write the caption, so the two names must
                // stay the same.
                eng::Object& text = world.createObject("CenterText", &root);
                text.addComponent<eng::RectTransform>().stretch();
                text.addComponent<eng::Text>().fontSize = 44;
                root.addComponent<RealTimeDestroy>();
            });
}

} // namespace tt
