// Input frames, audio log and particles.
#include <gtest/gtest.h>

#include "probe.h"

using namespace eng;

// A tap shorter than a frame still gives one frame of down and then one of up, so code that polls
// once a frame can't miss it.
TEST(Input, DownAndUpLastOneFrameEach) {
    World w;
    auto& in = w.input();
    in.pressPointer({10, 20});
    in.releasePointer(); // same frame: applied the frame after
    w.step();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), (Vec2{10, 20}));
    w.step();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    w.step();
    EXPECT_FALSE(in.pointerUp());
}

// Back is never released, so keyDown lasts one frame while key stays true. An ended touch stays
// listed for one frame with phase Ended, which gives readers a chance to see it, and is gone on
// the next.
TEST(Input, TouchPhasesAndKeys) {
    World w;
    auto& in = w.input();
    in.beginTouch(0, {100, 100});
    in.pressKey(Key::Back);
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.keyDown(Key::Back));
    EXPECT_TRUE(in.anyPointer());
    in.moveTouch(0, {120, 100});
    w.step();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_FALSE(in.keyDown(Key::Back));
    EXPECT_TRUE(in.key(Key::Back));
    in.endTouch(0);
    w.step();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    w.step();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Audio, PlaysAreRecordedWithTheirSource) {
    World w;
    Object& sv = w.createObject("SoundSv");
    Object& sfx = w.createObject("SoundSfx", &sv);
    auto& music = sv.addComponent<AudioSource>("Sound/Bgm/HumanBgm", true);
    music.loop = true;
    auto& fx = sfx.addComponent<AudioSource>();
    fx.playOneShot("click");
    // Nothing calls play on music: the true passed when it was added is enough to start it.
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(w.audio().plays("Sound/Bgm/HumanBgm"), 1);
    ASSERT_NE(w.audio().last(), nullptr);
    EXPECT_EQ(w.audio().last()->objectPath, "SoundSv/SoundSfx");
    sv.setActive(false); // a source stops when it goes
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(w.audio().records.back().action, AudioAction::Stop);

    w.audio().clipLengths["warn"] = 0.5f;
    fx.clip = "warn";
    fx.play();
    w.runFor(0.6f, 0.1f);
    EXPECT_FALSE(fx.isPlaying());
}

TEST(Particles, RestartByReactivationAndBursts) {
    World w;
    Object& puff = w.createObject("JokerPuff");
    auto& ps = puff.addComponent<ParticleSystem>();
    ps.burstCount = 12;
    // Stopping first means that isPlaying at the end can only come from the reactivation. The play
    // on adding emitted nothing, so the total is the 12 of the second play alone.
    ps.stop();
    puff.setActive(false);
    puff.setActive(true);
    EXPECT_EQ(ps.playCount, 2); // once when added, once when shown again
    EXPECT_EQ(ps.emitted, 12);  // the burst was set after the first play
    EXPECT_TRUE(ps.isPlaying());
}
