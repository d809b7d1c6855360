// The battle as the executable starts it, heard through the sound player: its music plays, placing
// units sounds, and the records' own switches (the settings' music and effect toggles) silence the
// music and the effects at once, and bring them back.
#include "app/game_setup.h"
#include "frontend/sound_player.h"

#include "battle/battle_hub.h"
#include "engine/audio.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "records/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

class BattleSound : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("tt_front_sound_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        front::Options o;
        o.seed = 5;
        world = std::make_unique<eng::World>(app::worldOptions(o, dir.string()));
        app::startSeededBattle(*world);
        ASSERT_TRUE(world->runUntil(
            [&] {
                player.update(*world);
                return tt::findBattleHub(*world) && tt::findBattleHub(*world)->state().cycle.word() == "all";
            },
            6));
    }
    void TearDown() override {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs the World, the player reading it every frame as the window's loop does.
    std::set<std::string> run(float seconds, bool musicOnly) {
        std::set<std::string> heard;
        for (float t = 0; t < seconds; t += 1.f / 60) {
            world->step(1.f / 60);
            player.update(*world);
            for (auto& v : player.voices())
                if (v.music == musicOnly) heard.insert(v.clip);
        }
        return heard;
    }
    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    front::SoundPlayer player{false};
};

TEST_F(BattleSound, TheMusicPlaysUnitsSoundAndTheRecordsSwitchesCountAtOnce) {
    EXPECT_FALSE(run(0.1f, true).empty()) << "no music in the battle";
    tt::BattleHub* hub = tt::findBattleHub(*world);
    hub->redTeamSpawnAI("28", 0);
    hub->redTeamSpawnAI("48", 1);
    EXPECT_FALSE(run(0.3f, false).empty()) << "placing units made no sound";

    Vaultmere::Sound* sound = Vaultmere::findSound(*world);
    ASSERT_TRUE(sound);
    sound->TurnOffBgm();
    EXPECT_TRUE(run(1.f / 60, true).empty()) << "the music plays on after it was switched off";
    sound->TurnOffSfx();
    hub->redTeamSpawnAI("68", 4);
    EXPECT_TRUE(run(0.5f, false).empty()) << "an effect after the effects were switched off";

    sound->TurnOnBgm();
    sound->TurnOnSfx();
    EXPECT_FALSE(run(0.1f, true).empty()) << "the music did not come back";
    hub->redTeamSpawnAI("39", 6);
    EXPECT_FALSE(run(0.3f, false).empty()) << "the effects did not come back";
}

} // namespace
