#include "records/templates.h"

#include "engine/world.h"
#include "records/dont_destory.h"
#include "records/languge.h"
#include "records/sound.h"

namespace records {

namespace {
// The clip of the scene-change sound; its length (from the audio log's clip lengths) sets how long the
// object stays.
constexpr const char* kSceneChangeClip = "Sound/Sfx/SceneChange";
} // namespace

void registerTemplates(eng::World& world) {
    world.templates().add(Vaultmere::kLangugeTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<Vaultmere::Languge>();
        root.addComponent<Vaultmere::DontDestory>();
    });
    world.templates().add(Vaultmere::kSceneChangeSoundTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::AudioSource>(kSceneChangeClip, true);
        root.addComponent<Vaultmere::SceneChangeSound>();
    });
}

} // namespace records
