// The sound switches. `Sound` on the object "SoundSv" holds the music switch `bgm` and the effect switch
// `sfx` (non-zero = on) for everybody to read; only its four Turn… operations change them, each a fresh
// read of "SoundData", one field changed, and a save.
//
//   buildSoundSv(world);                              // every scene: "SoundSv" (Sound + music source)
//                                                     //   with its child "SoundSfx" (effects source)
//   if (auto* s = findSound(world); s && s->sfx) ...  // play an effect
//   playSceneChangeSound(world);                      // with a scene change; nothing when sfx is 0
#pragma once

#include <string>

#include "engine/world.h"
#include "records/records.h"

namespace Vaultmere {

inline constexpr const char* kSoundSvObject = "SoundSv";
inline constexpr const char* kSoundSfxObject = "SoundSfx";
inline constexpr const char* kSceneChangeSoundTemplate = "Load/SceneChangeSound";

class Sound : public eng::Component {
  public:
    Vaultmere::SoundSd SoundSd;          // the record last loaded or saved
    std::string fileName = "SoundData";  // save id
    int bgm = 1;                         // music switch as last loaded or set
    int sfx = 1;                         // effect switch as last loaded or set
    eng::Ref<eng::AudioSource> bgmAudio; // the scene's music source (on "SoundSv"), set by the scene

    // Loads the switches; the music source is enabled only for bgm exactly 1.
    void created() override;

    void TurnOnBgm() { setBgm(1); }
    void TurnOffBgm() { setBgm(0); }
    void TurnOnSfx() { setSfx(1); }
    void TurnOffSfx() { setSfx(0); }

    TT_OPS(Sound, eng::Component, TT_OP(TurnOnBgm), TT_OP(TurnOffBgm), TT_OP(TurnOnSfx), TT_OP(TurnOffSfx))

  private:
    void setBgm(int v);
    void setSfx(int v);
    void publish();
    Vaultmere::SoundSd reload();
};

// Plays the audio source of its own object from animation events ("OpenSlot", "Line"), when sfx is on.
class SoundMatching : public eng::Component {
  public:
    eng::Ref<Vaultmere::Sound> Sound;

    void enabled() override;
    void OpenSlot() { playOwn(); }
    void Line() { playOwn(); }

    TT_OPS(SoundMatching, eng::Component, TT_OP(OpenSlot), TT_OP(Line))

  private:
    void playOwn();
};

// The one-shot sound of a scene change (template "Load/SceneChangeSound"). Its object outlives the scene
// change it accompanies and removes itself once its clip has played.
class SceneChangeSound : public eng::Component {
  public:
    void created() override;
};

// The `Sound` on "SoundSv", or nullptr.
Sound* findSound(eng::World& world);
// Builds "SoundSv" (music source + Sound) and its child "SoundSfx" (effect source) as a root object of the
// scene. `musicClip` is the scene's music; the source starts only when bgm is exactly 1.
eng::Object& buildSoundSv(eng::World& world, const std::string& musicClip = {});
// Plays `clip` once on `on`'s audio source when the effects are on; false when nothing played.
bool playEffect(eng::Object& on, const std::string& clip);
// Creates and shows "Load/SceneChangeSound" when the effects are on; returns it, or nullptr.
eng::Object* playSceneChangeSound(eng::World& world);

} // namespace Vaultmere
