#include "records/sound.h"

#include "records/saver.h"

namespace Vaultmere {

Vaultmere::SoundSd Sound::reload() {
    Saver& s = Saver::of(world());
    s.InitializeDefault();
    return s.Load<Vaultmere::SoundSd>(fileName);
}

void Sound::created() {
    SoundSd = reload();
    bgm = SoundSd.bgm;
    sfx = SoundSd.sfx;
    if (auto* a = bgmAudio.get()) a->setEnabled(bgm == 1);
    publish();
}

void Sound::publish() {
    // The player on the other side of the World's audio log hears the switches from here.
    world().audio().musicOn = bgm == 1;
    world().audio().effectsOn = sfx != 0;
}

void Sound::setBgm(int v) {
    SoundSd = reload(); // a fresh read, so the other switch keeps its stored value
    SoundSd.bgm = v;
    bgm = v;
    if (auto* a = bgmAudio.get()) a->setEnabled(v != 0);
    publish();
    Saver::of(world()).Save(SoundSd, fileName);
}

void Sound::setSfx(int v) {
    SoundSd = reload();
    SoundSd.sfx = v;
    sfx = v; // no source is touched; the player cuts the effects it is playing
    publish();
    Saver::of(world()).Save(SoundSd, fileName);
}

void SoundMatching::enabled() {
    if (!Sound) Sound = eng::Ref<Vaultmere::Sound>(findSound(world()));
}

void SoundMatching::playOwn() {
    Vaultmere::Sound* s = Sound.get();
    if (!s || s->sfx == 0) return;
    if (auto* a = object().getComponent<eng::AudioSource>()) a->play();
}

void SceneChangeSound::created() {
    if (!object().parent()) world().keepOnLoad(object());
    float length = 1;
    if (auto* a = object().getComponent<eng::AudioSource>()) length = world().audio().clipLength(a->clip);
    world().destroy(object(), length);
}

Sound* findSound(eng::World& world) {
    eng::Object* o = world.find(kSoundSvObject);
    return o ? o->getComponent<Sound>() : nullptr;
}

bool playEffect(eng::Object& on, const std::string& clip) {
    const Sound* s = findSound(on.world());
    auto* a = on.getComponent<eng::AudioSource>();
    if (!s || s->sfx == 0 || !a) return false;
    a->playOneShot(clip);
    return true;
}

eng::Object& buildSoundSv(eng::World& world, const std::string& musicClip) {
    // Built inactive so that the music source, disabled until Sound has read the switch, never starts
    // on its own.
    eng::Object& root = world.createObject(kSoundSvObject, nullptr, false);
    auto& music = root.addComponent<eng::AudioSource>(musicClip, true);
    music.loop = true;
    music.setEnabled(false);
    root.addComponent<Sound>().bgmAudio = eng::Ref<eng::AudioSource>(&music);
    world.createObject(kSoundSfxObject, &root).addComponent<eng::AudioSource>(std::string{}, false);
    root.setActive(true);
    return root;
}

eng::Object* playSceneChangeSound(eng::World& world) {
    Sound* s = findSound(world);
    if (!s || s->sfx == 0) return nullptr;
    eng::Object* o = world.instantiate(kSceneChangeSoundTemplate);
    if (o) o->setActive(true);
    return o;
}

} // namespace Vaultmere
