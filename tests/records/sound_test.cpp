// The sound switches on "SoundSv", the animation-event player and the scene-change sound.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "records/codec.h"
#include "records/saver.h"
#include "records/sound.h"
#include "records/templates.h"

using namespace Vaultmere;

namespace {
// Checks that the sound switches, the music source and the saved record agree, and that sounds
// follow the switches. A test builds the "SoundSv" object, flips a switch through its component,
// then looks at the source, the count of plays and the stored record. The fixture registers the
// templates before a test builds anything. Its store is the world's own, so a record saved by a
// test is what the component reads when it starts.
struct SoundTest : ::testing::Test {
    eng::World world;
    Saver& saver = Saver::of(world);

    SoundTest() { records::registerTemplates(world); }
    // Writes the record without going through the Sound component, so the component's own copy is
    // then out of date.
    void store(int bgm, int sfx) {
        SoundSd s;
        s.bgm = bgm;
        s.sfx = sfx;
        saver.Save(s, "SoundData");
    }
    SoundSd stored() { return saver.Load<SoundSd>("SoundData"); }
    eng::AudioSource& music(Sound& s) { return *s.bgmAudio.get(); }
};
} // namespace

TEST_F(SoundTest, FirstStartHasMusicAndEffectsAndWritesTheFile) {
    eng::Object& sv = buildSoundSv(world, "Sound/Bgm/Lobby");
    Sound* s = findSound(world);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bgm, 1);
    EXPECT_EQ(s->sfx, 1);
    EXPECT_EQ(saver.fileText("SoundData"), "eyJiZ20iOjEsInNmeCI6MX0=");
    EXPECT_TRUE(music(*s).isEnabled());
    EXPECT_EQ(world.audio().plays("Sound/Bgm/Lobby"), 1);
    EXPECT_NE(sv.findChild(kSoundSfxObject), nullptr);
    EXPECT_NE(sv.findChild(kSoundSfxObject)->getComponent<eng::AudioSource>(), nullptr);
}

TEST_F(SoundTest, MusicSourceStartsOnlyForExactlyOne) {
    struct Case {
        int bgm;
        bool sourceOn;
    };
    // Values other than 0 and 1 leave the source off: 2 and -1 are stored and read back, yet play
    // nothing.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        // A world of its own per case keeps the count of plays and the earlier SoundSv out of the
        // next case.
        eng::World w;
        SoundSd rec;
        rec.bgm = c.bgm;
        // Saved before the object is built, because the component takes its switches from the
        // record at the start.
        Saver::of(w).Save(rec, "SoundData");
        buildSoundSv(w, "m");
        Sound* s = findSound(w);
        EXPECT_EQ(s->bgm, c.bgm); // readers see the stored value (non-zero is on)
        EXPECT_EQ(s->bgmAudio->isEnabled(), c.sourceOn) << c.bgm;
        EXPECT_EQ(w.audio().plays("m"), c.sourceOn ? 1 : 0) << c.bgm;
    }
}

TEST_F(SoundTest, SwitchesReadTheFileAfreshAndChangeOneField) {
    buildSoundSv(world, "m");
    Sound& s = *findSound(world);
    store(1, 0); // written elsewhere since the scene started
    // The component still holds sfx 1 from its start. Saving that copy would undo the stored 0, so
    // the switch has to load, change bgm and save.
    s.TurnOffBgm();
    EXPECT_EQ(s.bgm, 0);
    EXPECT_FALSE(music(s).isEnabled());
    EXPECT_EQ(stored().bgm, 0);
    EXPECT_EQ(stored().sfx, 0); // the other switch keeps its stored value

    s.TurnOnSfx();
    EXPECT_EQ(s.sfx, 1);
    EXPECT_FALSE(music(s).isEnabled()); // the effect switch touches no source
    EXPECT_EQ(stored().bgm, 0);
    s.TurnOnBgm();
    EXPECT_TRUE(music(s).isEnabled());
    EXPECT_EQ(toJson(stored()), R"({"bgm":1,"sfx":1})");
}

TEST_F(SoundTest, SwitchOperationsAreReachableByName) {
    eng::Object& sv = buildSoundSv(world);
    // send returns how many receivers took the call: the one Sound component.
    EXPECT_EQ(sv.send("TurnOffSfx"), 1);
    EXPECT_EQ(sv.send("TurnOffBgm"), 1);
    EXPECT_EQ(toJson(stored()), R"({"bgm":0,"sfx":0})");
}

TEST_F(SoundTest, NextSceneStartsWithTheStoredSwitches) {
    world.scenes().add("Next", [](eng::World& w) { buildSoundSv(w, "next"); });
    buildSoundSv(world, "m");
    findSound(world)->TurnOffBgm();
    world.loadScene("Next");
    // The requested scene is in place after this step, so the component is looked up again instead
    // of reusing the old one.
    world.step();
    Sound* s = findSound(world);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bgm, 0);
    EXPECT_EQ(world.audio().plays("next"), 0);
}

TEST_F(SoundTest, AnimationEventsPlayOnlyWithEffectsOn) {
    buildSoundSv(world);
    eng::Object& slot = world.createObject("slot");
    slot.addComponent<eng::AudioSource>("click", false);
    auto& m = slot.addComponent<SoundMatching>();
    EXPECT_TRUE(m.Sound);
    slot.send("OpenSlot");
    slot.send("Line");
    // Two events, one play each; adding the source played nothing by itself.
    EXPECT_EQ(world.audio().plays("click"), 2);
    findSound(world)->TurnOffSfx();
    slot.send("OpenSlot");
    EXPECT_EQ(world.audio().plays("click"), 2);
}

TEST_F(SoundTest, SceneChangeSoundFollowsTheEffectSwitchAndOutlivesTheChange) {
    world.scenes().add("Lobby", [](eng::World& w) { buildSoundSv(w); });
    buildSoundSv(world);
    // The clip's length sets how long the sound object lives. With 0.5 seconds it is still there
    // after the scene change and gone once another 0.6 have run.
    world.audio().clipLengths["Sound/Sfx/SceneChange"] = 0.5f;
    eng::Object* snd = playSceneChangeSound(world);
    ASSERT_NE(snd, nullptr);
    EXPECT_EQ(snd->name(), "SceneChangeSound(Clone)");
    world.loadScene("Lobby");
    world.step();
    EXPECT_NE(world.find("SceneChangeSound(Clone)"), nullptr);
    EXPECT_EQ(world.audio().plays("Sound/Sfx/SceneChange"), 1);
    world.runFor(0.6f);
    EXPECT_EQ(world.find("SceneChangeSound(Clone)"), nullptr);

    findSound(world)->TurnOffSfx();
    // With effects off no object is created at all, so the caller has to expect null.
    EXPECT_EQ(playSceneChangeSound(world), nullptr);
    world.step();
    EXPECT_EQ(world.find("SceneChangeSound(Clone)"), nullptr);
}
