// The popups' sounds, heard only while the effects are on, and the coupon popup's opener.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/testing.h"
#include "engine/world.h"
#include "lobby/small_popups.h"
#include "records/sound.h"

namespace tt {
namespace {

// Gives each test a fresh world with the sound service and a stretched canvas to hang popups on.
class SmallPopups : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before any call to effects(), which uses the sound object it finds without
        // checking for null.
        Vaultmere::buildSoundSv(world);
        canvas = &world.createObject("LobbyCanvas");
        canvas->addComponent<eng::Canvas>();
        canvas->addComponent<eng::RectTransform>().stretch();
    }
    void effects(bool on) {
        auto* s = Vaultmere::findSound(world);
        on ? s->TurnOnSfx() : s->TurnOffSfx();
        // Clears the record after the switch, so counts start from zero. Otherwise the plays of
        // the round with effects on would still be counted in the round with them off.
        world.audio().clear();
    }
    int plays(const std::string& clip) { return world.audio().plays(clip); }
    // Searches from the newest record back and skips actions that are not plays. The result points
    // into the record list, so read it before that list changes.
    const eng::AudioRecord* lastPlay() {
        for (auto it = world.audio().records.rbegin(); it != world.audio().records.rend(); ++it)
            if (it->action == eng::AudioAction::Play || it->action == eng::AudioAction::PlayOneShot)
                return &*it;
        return nullptr;
    }

    eng::World world;
    eng::Object* canvas = nullptr;
};

// A popup's opening, clicks and closing with the effects on and off; the closing sound is played on
// "SoundSv", which outlives the popup.
TEST_F(SmallPopups, PopupSoundsPlayOnlyWithTheEffectsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        effects(on);
        // Made inactive, so the sounds are attached before setActive opens the popup and the
        // opening clip has something to play it.
        eng::Object& p = world.createObject("Popup", canvas, false);
        auto& sounds = addPopupSounds(p);
        p.setActive(true);
        EXPECT_EQ(plays(kPopupOpenClip), on ? 1 : 0);
        sounds.ButtonSound();
        sounds.ButtonSound2();
        EXPECT_EQ(plays(kButtonClip), on ? 1 : 0);
        EXPECT_EQ(plays(kRefusalClip), on ? 1 : 0);
        world.destroy(p);
        // The closing clip is counted only after the destroy and one step, when the popup is on
        // its way out; the path below shows it came from the sound service's own source.
        world.step();
        EXPECT_EQ(plays(kPopupCloseClip), on ? 1 : 0);
        if (on) {
            EXPECT_EQ(lastPlay()->objectPath, "SoundSv/SoundSfx");
        }
    }
}

// OpenSound is expected to play the clip of the source beside it on activation. The three
// middleCanvasSfx calls play clips named in its own fields, which is why both child sources can
// start with an empty clip.
TEST_F(SmallPopups, OpeningAndAnimationSoundsPlayOnlyWithTheEffectsOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        effects(on);
        eng::Object& p = world.createObject("Reveal", canvas, false);
        p.addComponent<eng::AudioSource>("Sound/Sfx/Reveal", false);
        p.addComponent<OpenSound>();
        eng::Object& a = world.createObject("Audio", &p);
        eng::Object& i = world.createObject("Impact", &p);
        auto& sfx = p.addComponent<middleCanvasSfx>();
        sfx.audio = eng::Ref<eng::AudioSource>(&a.addComponent<eng::AudioSource>("", false));
        sfx.impact = eng::Ref<eng::AudioSource>(&i.addComponent<eng::AudioSource>("", false));
        p.setActive(true);
        EXPECT_EQ(plays("Sound/Sfx/Reveal"), on ? 1 : 0);
        sfx.GuessPageS();
        sfx.GuessBoinkSfx();
        sfx.GuessImpacctS();
        EXPECT_EQ(plays(sfx.GuessPopup), on ? 1 : 0);
        EXPECT_EQ(plays(sfx.Guessboink), on ? 1 : 0);
        EXPECT_EQ(plays(sfx.congStart), on ? 1 : 0);
        if (on) {
            // The last call, GuessImpacctS, goes through the impact source, not the audio one, so
            // the path ends in Impact.
            EXPECT_EQ(lastPlay()->objectPath, "LobbyCanvas/Reveal/Impact");
        }
        // Removes this round's objects, so the next round builds its own Reveal under the same
        // canvas.
        world.destroy(p);
        world.step();
    }
}

// Without a registered template the opener returns null and logs one error. Once the template is
// added, the same call gives an active popup, last among the canvas's children.
TEST_F(SmallPopups, TheCouponPopupOpensWhereTheGameHasIt) {
    EXPECT_EQ(openCouponPopup(world, *canvas), nullptr);
    EXPECT_EQ(eng::testkit::errorCount(world), 1);
    world.templates().add(kCouponTemplate, [](eng::World&, eng::Object& root) {
        root.addComponent<eng::RectTransform>();
        // The template leaves its root inactive, so the popup can be active below only if the
        // opener switched it on.
        root.setActive(false);
    });
    // A sibling already on the canvas, so being last means index 1 of 2 and not merely being the
    // only child.
    world.createObject("Other", canvas);
    eng::Object* c = openCouponPopup(world, *canvas);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(c->siblingIndex(), canvas->childCount() - 1) << "not drawn over the lobby";
    auto* rt = c->getComponent<eng::RectTransform>();
    // The template sets no offsets itself, so -100 and 100 show that the opener placed the popup.
    EXPECT_EQ(rt->offsetMin().x, -100);
    EXPECT_EQ(rt->offsetMax().y, 100);
}

} // namespace
} // namespace tt
