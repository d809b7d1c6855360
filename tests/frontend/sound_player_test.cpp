// The sound player on SDL's dummy audio driver: the audio sources' plays are heard, stops end them,
// music loops, and the music and effect switches count at once; the sounds are our own, the same for
// the same name and different for different kinds.
#include "frontend/sound_player.h"

#include "engine/audio.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Root mean square of the samples: squaring keeps positive and negative swings from cancelling,
// and dividing by the count makes buffers of different lengths comparable. {0.3, -0.4} gives
// sqrt(0.25 / 2), about 0.35. An empty buffer counts as silence instead of dividing by zero.
double energy(const std::vector<float>& s) {
    double e = 0;
    for (float v : s)
        e += double(v) * v;
    return s.empty() ? 0 : std::sqrt(e / double(s.size()));
}

// A play or stop on a source reaches the player only at the next update(world), so each test acts
// on the sources, updates, and then looks at voices().
class Player : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before SDL_Init, which picks the audio driver; the last argument replaces a value
        // already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // Mixed by the test alone: the device's thread would drain the voices meanwhile.
        player = std::make_unique<front::SoundPlayer>(false);
        music = &world.createObject("SoundSv").addComponent<eng::AudioSource>("Sound/Bgm/HumanBgm", false);
        music->loop = true;
        effects = &world.createObject("Unit").addComponent<eng::AudioSource>();
        effects->playOnEnable = false;
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so the player is released by hand while SDL is
        // still up.
        player.reset();
        SDL_Quit();
    }
    // Clip names of one kind of voice, in the order voices() holds them; the comparisons with
    // whole lists depend on that order.
    std::vector<std::string> playing(bool musicOnly) {
        std::vector<std::string> out;
        for (auto& v : player->voices())
            if (v.music == musicOnly) out.push_back(v.clip);
        return out;
    }
    eng::World world;
    std::unique_ptr<front::SoundPlayer> player;
    // Both pointers borrow components from objects of `world` and own nothing.
    eng::AudioSource* music = nullptr;
    eng::AudioSource* effects = nullptr;
};

TEST_F(Player, SourcesArePlayedMixedAndStopped) {
    music->play();
    effects->playOneShot("Sound/Battle/Damaged");
    effects->playOneShot("Sound/Battle/Foot");
    player->update(world);
    EXPECT_EQ(playing(true), std::vector<std::string>{"Sound/Bgm/HumanBgm"});
    EXPECT_EQ(playing(false), (std::vector<std::string>{"Sound/Battle/Damaged", "Sound/Battle/Foot"}));
    // Records already read are not played twice.
    player->update(world);
    EXPECT_EQ(playing(false).size(), 2u);
    std::vector<float> out(2048);
    player->mix(out.data(), int(out.size()));
    EXPECT_GT(energy(out), 0.01);
    // The effects end by themselves; the music loops on until its source stops.
    for (int i = 0; i < 40; ++i)
        player->mix(out.data(), int(out.size()));
    // By now 41 buffers of 2048 floats have been mixed, 83,968 in all, with no update in between:
    // mixing alone removes finished effects.
    EXPECT_TRUE(playing(false).empty());
    EXPECT_EQ(playing(true).size(), 1u);
    music->stop();
    player->update(world);
    EXPECT_TRUE(player->voices().empty());
    // The buffer still holds the last mix, so an energy of exactly 0 shows that mixing without
    // voices overwrites it with silence.
    player->mix(out.data(), int(out.size()));
    EXPECT_EQ(energy(out), 0);
}

TEST_F(Player, TheSwitchesCountAtOnceForWhatPlaysAndWhatComes) {
    music->play();
    effects->playOneShot("Sound/Battle/Damaged");
    player->update(world);
    ASSERT_EQ(player->voices().size(), 2u);

    // musicVoices is 0 even in the row with the music on: the switch drops the voice for good, and
    // only a new play() brings it back.
    struct {
        bool musicOn, effectsOn;
        std::size_t musicVoices;
    } cases[] = {{false, true, 0}, {true, false, 0}, {false, false, 0}};
    world.audio().musicOn = false;
    player->update(world);
    EXPECT_TRUE(playing(true).empty()) << "the music goes the moment it is switched off";
    EXPECT_EQ(playing(false).size(), 1u);
    for (auto& k : cases) {
        world.audio().musicOn = k.musicOn;
        world.audio().effectsOn = k.effectsOn;
        // A fresh effect for each row: with effects on there is something to hear, with effects
        // off both this one and those left from earlier rows must be gone.
        effects->playOneShot("Sound/Battle/Spawn");
        player->update(world);
        EXPECT_EQ(playing(false).size() > 0, k.effectsOn) << k.musicOn << k.effectsOn;
        EXPECT_EQ(playing(true).size(), k.musicVoices);
    }
    // Back on: the next play is heard again.
    world.audio().musicOn = world.audio().effectsOn = true;
    music->play();
    effects->playOneShot("Sound/Battle/Spawn");
    player->update(world);
    EXPECT_EQ(playing(true).size(), 1u);
    EXPECT_FALSE(playing(false).empty());
}

TEST_F(Player, APressedButtonClicksWhileEffectsAreOn) {
    eng::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& o = world.createObject("Ok", &canvas);
    o.addComponent<eng::RectTransform>().sizeDelta = {200, 100};
    o.addComponent<eng::Image>();
    auto& button = o.addComponent<eng::Button>();
    // A click needs both conditions, so each of the last two rows takes away just one of them.
    struct {
        bool effectsOn, interactable;
        std::size_t clicks;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (auto& k : cases) {
        world.audio().effectsOn = k.effectsOn;
        button.interactable = k.interactable;
        eng::testkit::tapUi(world, "Canvas/Ok"); // a real tap at the button, through the pointer
        player->update(world);
        std::size_t clicks = 0;
        for (auto& v : player->voices())
            clicks += v.clip == "Sound/Ui/Click";
        EXPECT_EQ(clicks, k.clicks) << k.effectsOn << k.interactable;
        std::vector<float> out(4096);
        player->mix(out.data(), int(out.size())); // the click ends
    }
}

TEST_F(Player, AMutedSourceAndAPlayAgainOfTheSameSourceAddNoVoices) {
    effects->mute = true;
    effects->playOneShot("Sound/Battle/Damaged");
    // Two plays before a single update leave one voice, whereas two playOneShot calls on one
    // source give two.
    music->play();
    music->play();
    player->update(world);
    EXPECT_TRUE(playing(false).empty());
    EXPECT_EQ(playing(true).size(), 1u) << "a source's play replaces what it played";
}

TEST(SoundDevice, SDLsAudioDevicePlaysTheVoicesOut) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        // The inner block destroys the player before SDL_Quit runs below it.
        eng::World world;
        auto& source = world.createObject("Unit").addComponent<eng::AudioSource>();
        // Made without the fixture's `false`, so this player opens the audio device.
        front::SoundPlayer player;
        ASSERT_TRUE(player.deviceOpen()) << SDL_GetError();
        source.playOneShot("Sound/Battle/Damaged");
        player.update(world);
        ASSERT_EQ(player.voices().size(), 1u);
        // The device's own thread mixes it to its end.
        for (int i = 0; i < 200 && !player.voices().empty(); ++i)
            SDL_Delay(10);
        // The wait is at most 200 times 10 ms, about 2 s, while the clip table below allows this
        // clip no more than 0.3 s.
        EXPECT_TRUE(player.voices().empty());
    }
    SDL_Quit();
}

TEST(SynthesisedClips, EachKindSoundsItsOwnAndTheSameNameTheSame) {
    struct {
        const char* clip;
        bool music;
        float minSeconds, maxSeconds;
    } cases[] = {{"Sound/Bgm/ElfBgm", true, 4, 20},
                 {"Sound/Battle/Foot", false, 0.02f, 0.1f},
                 {"Sound/Toy/AdamDeath", false, 0.3f, 1},
                 {"Sound/Battle/Damaged", false, 0.1f, 0.3f},
                 {"Sound/Castle/HUMANShoot", false, 0.1f, 0.4f},
                 {"Sound/Battle/Spawn", false, 0.2f, 0.6f},
                 {"Sound/Zero/Count0", false, 0.05f, 0.2f},
                 {"Sound/Lobby/Button", false, 0.02f, 0.1f}};
    std::vector<std::vector<float>> made;
    for (auto& k : cases) {
        auto s = front::synthesiseClip(k.clip, k.music);
        // Samples divided by samples per second, in floating point so that clips shorter than a
        // second don't round to 0.
        const float seconds = float(s.size()) / front::kSoundRate;
        EXPECT_GE(seconds, k.minSeconds) << k.clip;
        EXPECT_LE(seconds, k.maxSeconds) << k.clip;
        EXPECT_GT(energy(s), 0.01) << k.clip;
        for (float v : s)
            ASSERT_LE(std::fabs(v), 1.5f) << k.clip;
        // Made a second time and compared sample for sample, so synthesis may not depend on chance
        // or on the clips made before.
        EXPECT_EQ(front::synthesiseClip(k.clip, k.music), s) << k.clip;
        // Each clip is compared with all earlier ones, which covers every pair once.
        for (auto& other : made)
            EXPECT_NE(other, s) << k.clip;
        // Moved only here, since the checks above still read `s`.
        made.push_back(std::move(s));
    }
}

} // namespace
