// The previews' sounds go through the game's effect switch: with effects on each preview plays its
// entrances, blows, hits, falls and its skill's own sounds; with effects off it plays nothing at all
// and tells the same story; the switch is read at each sound, so turning it off mid-story silences
// the rest at once.
#include "previews/preview_stage.h"
#include "previews/skill_preview.h"
#include "previews/support/preview_host.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/testing.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "records/sound.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct SoundPopup {
    eng::World w;
    tt::SkillPreview preview;
    SoundPopup(const std::string& name, bool castle, bool effectsOn) {
        Vaultmere::buildSoundSv(w);
        if (!effectsOn) Vaultmere::findSound(w)->TurnOffSfx();
        eng::Object& window = previewtest::previewWindow(w);
        w.audio().clear();
        preview = castle ? tt::openCastlePreview(w, window, name) : tt::openSkillPreview(w, window, name);
    }
    int resets() {
        int n = 0;
        for (auto& e : preview.board()->journal())
            n += e.what == "reset";
        return n;
    }
    // One whole loop, up to its reset.
    bool oneLoop() {
        return w.runUntil([&] { return resets() >= 1; }, 90);
    }
    std::vector<std::string> told() {
        std::vector<std::string> out;
        for (auto& e : preview.board()->journal())
            out.push_back(e.what);
        return out;
    }
};

struct SoundCase {
    const char* name;
    bool castle;
    std::map<std::string, int> plays; // clip -> plays in one loop
    bool walks = false;               // its story has a walk, with footsteps
};

TEST(PreviewSounds, EachPreviewPlaysItsSoundsOnlyWithEffectsOn) {
    const SoundCase cases[] = {
        {"Vudoz",
         false,
         {{"Sound/Battle/Spawn", 1},
          {"Sound/Toy/VudozAttack", 5},
          {"Sound/Toy/VudozWeapon", 5},
          {"Sound/Battle/Damaged", 4},
          {"Sound/Toy/BabaDeath", 1}},
         true},
        {"Eve", false, {{"Sound/Toy/EveRoot", 5}, {"Sound/Battle/Spawn", 10}}},
        // Adam's house sounds as the battle's: raised, struck, collapsed.
        {"Adam",
         false,
         {{"Sound/Battle/HouseSpawn", 1}, {"Sound/Battle/HouseHit", 1}, {"Sound/Battle/HouseCollapse", 1}},
         true},
        {"Waldo", false, {{"Sound/Toy/WaldoTeam", 3}, {"Sound/Toy/CharlieDeath", 1}}},
        {"Charlie", false, {{"Sound/Toy/CharlieAttack", 3}, {"Sound/Toy/BabaAttack", 2}}},
        {"Elf", true, {{"Sound/Castle/ElfShoot", 1}, {"Sound/Castle/ElfHeal", 1}}},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundPopup on(c.name, c.castle, true);
        ASSERT_TRUE(on.preview.isOpen());
        ASSERT_TRUE(on.oneLoop());
        for (const auto& [clip, n] : c.plays)
            EXPECT_EQ(on.w.audio().plays(clip), n) << clip;
        if (c.walks) {
            EXPECT_GT(on.w.audio().plays("Sound/Battle/Foot"), 0) << "footsteps of the walks";
        }

        SoundPopup off(c.name, c.castle, false);
        ASSERT_TRUE(off.oneLoop());
        EXPECT_EQ(off.w.audio().plays(), 0);
        if (!c.castle) {
            EXPECT_EQ(off.told(), on.told()) << "the same story without a sound";
        }
    }
}

TEST(PreviewSounds, AShotWeaponSoundsAtEveryShot) {
    SoundPopup p("Human", true, true);
    ASSERT_TRUE(p.oneLoop());
    int shots = 0;
    for (const std::string& s : p.told())
        shots += s.rfind("shot ", 0) == 0;
    ASSERT_GT(shots, 0);
    EXPECT_EQ(p.w.audio().plays("Sound/Castle/HumanShoot"), shots);
    EXPECT_EQ(p.w.audio().plays("Sound/Castle/HumanBullet"), shots);
}

TEST(PreviewSounds, EffectsTurnedOffMidStorySilenceTheRest) {
    SoundPopup p("Vudoz", false, true);
    ASSERT_TRUE(p.w.runUntil([&] { return p.w.audio().plays("Sound/Battle/Foot") > 0; }, 10));
    Vaultmere::findSound(p.w)->TurnOffSfx();
    const int heard = p.w.audio().plays();
    ASSERT_TRUE(p.oneLoop());
    EXPECT_EQ(p.w.audio().plays(), heard);
    Vaultmere::findSound(p.w)->TurnOnSfx();
    ASSERT_TRUE(p.w.runUntil([&] { return p.resets() >= 2; }, 60));
    EXPECT_GT(p.w.audio().plays("Sound/Toy/VudozAttack"), 0) << "heard again once the effects are back";
}

} // namespace
