// The shield marker, the status effect looks, and the small camera and screen components.
#include "tests/battle/support/unit_stage.h"

#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/toy_pack.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/render.h"

#include <gtest/gtest.h>

using namespace tt;
using tt::testing::UnitStage;

namespace {

// The step after switching the marker on lets it run, so on return the unit's lives are already
// swapped for the parked value.
eng::Object* shieldOn(UnitStage& st, eng::Object* body) {
    eng::Object* s = st.world().instantiate("Load/shieldBuff", body);
    s->setActive(true);
    st.world().step();
    return s;
}

TEST(ShieldMarker, TakesTheHitAndGivesBackTheLivesItFound) {
    UnitStage st;
    eng::Object* red = st.place(Side::Red, "Adam", 2, 10);
    toy& u = UnitStage::unitOf(red);
    u.firstLives = 100;
    u.lives = 37;
    eng::Object* marker = shieldOn(st, red);
    // While the marker stands, lives holds a placeholder, not the unit's real count; the 37 comes
    // back once the marker is broken.
    EXPECT_EQ(u.lives, shieldbuff::kParkedLives);
    EXPECT_TRUE(u.shield);
    u.attacked(80, nullptr);
    // The restore happens in the world step after the hit, not inside attacked(), so reading lives
    // before this step would not give 37.
    st.world().step();
    EXPECT_EQ(u.lives, 37);
    EXPECT_FLOAT_EQ(looks::fill(u.healthColor.get()), 0.37f);
    EXPECT_TRUE(marker->getComponent<eng::Animator>()->getBool("Die"));
    // livePer does not follow the restored lives: it still reads 1 while the bar's fill is 37 /
    // 100.
    EXPECT_FLOAT_EQ(u.livePer, 1.f);
    // The marker destroys itself during the run, so the check goes through a reference that turns
    // false instead of the raw pointer.
    eng::ObjectRef ref = marker;
    st.run(1.f); // "Die" ends and removes the marker
    EXPECT_FALSE(ref);
    EXPECT_EQ(u.lives, 37);
}

TEST(ShieldMarker, AHealBreaksItTooAndTheShieldFlagStays) {
    UnitStage st;
    eng::Object* red = st.place(Side::Red, "Adam", 2, 10);
    toy& u = UnitStage::unitOf(red);
    u.firstLives = 100;
    u.lives = 37;
    shieldOn(st, red);
    // The heal itself is lost: the unit returns to 37, not 42. The shield flag stays set, whereas
    // a hit clears it.
    u.healed(5);
    st.world().step();
    EXPECT_EQ(u.lives, 37);
    EXPECT_TRUE(u.shield);
}

TEST(StatusLooks, HeadEffectsAndTintFollowTheStacks) {
    UnitStage st;
    eng::Object* red = st.place(Side::Red, "Adam", 2, 10);
    toy& u = UnitStage::unitOf(red);
    ToyEffect* fx = red->getComponent<ToyEffect>();
    ASSERT_NE(fx, nullptr);
    // A round base makes the stacks readable: 30 goes to 50 after two effects of 10 and back to 30
    // once both are taken off.
    u.damage = 30;
    fx->affected("atbf", 10);
    ASSERT_TRUE(fx->HeadOn);
    EXPECT_EQ(fx->HeadOn->name(), "atbf(Clone)");
    EXPECT_EQ(fx->HeadOn->parent(), red);
    EXPECT_EQ(fx->HeadOn->transform().localPosition, (eng::Vec3{0, 4, 0}));
    EXPECT_EQ(looks::material(fx->skinEffect.get(), 1), "Tint/AttackBuff");
    fx->affected("atbf", 10);
    EXPECT_EQ(u.damage, 50);
    ASSERT_TRUE(fx->HeadOn);
    EXPECT_EQ(fx->HeadOn->name(), "atbfMore(Clone)");
    EXPECT_EQ(looks::burst(fx->HeadOn->child(0)), 2);
    fx->disAffected("atbf", 10);
    // Going from two stacks to one lowers the burst count on the head effect, which is still
    // there.
    EXPECT_EQ(looks::burst(fx->HeadOn->child(0)), 1);
    fx->disAffected("atbf", 10);
    // The head effect goes away with the next world step, so the reference is checked after it.
    st.world().step();
    EXPECT_FALSE(fx->HeadOn);
    EXPECT_EQ(looks::material(fx->skinEffect.get(), 1), "");
    EXPECT_EQ(u.damage, 30);
    EXPECT_EQ(fx->myStatue, "atbf");
}

TEST(Screen, LocalScalerShrinksOnSquarerScreens) {
    struct Case {
        int w, h;
        float scale;
    };
    // Height over width is 1.78, 1.33 and 1.5 here, giving scales 1, 0.8167 and 0.9. The screen
    // size is a world option, so every case builds its own world.
    for (Case c : {Case{1080, 1920, 1.f}, Case{1536, 2048, 0.8167f}, Case{1080, 1620, 0.9f}}) {
        eng::WorldOptions o;
        o.screenWidth = c.w;
        o.screenHeight = c.h;
        eng::World w(o);
        eng::Object& rect = w.createObject("rect");
        w.createObject("scaler").addComponent<LocalScaler>().mine = rect;
        w.step();
        EXPECT_NEAR(rect.transform().localScale.x, c.scale, 1e-3f) << c.w << "x" << c.h;
        EXPECT_EQ(rect.transform().localScale.x, rect.transform().localScale.z);
    }
}

TEST(Screen, BillboardTiltsTowardTheCameraOnly) {
    eng::World w;
    eng::Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({4, 14, 17});
    eng::Object& sign = w.createObject("sign");
    sign.transform().setPosition({2, 0, 0});
    sign.addComponent<Billboard>();
    w.step();
    eng::Vec3 f = sign.transform().forward();
    // The camera's x is replaced by the sign's own 2, leaving the direction (0, 14, 17) / 22.02,
    // about (0, 0.636, 0.772): the sign tilts but does not turn sideways.
    eng::Vec3 expect = (eng::Vec3{2, 14, 17} - eng::Vec3{2, 0, 0}).normalized();
    EXPECT_NEAR(f.x, 0.f, 1e-4f);
    EXPECT_NEAR(f.y, expect.y, 1e-4f);
    EXPECT_NEAR(f.z, expect.z, 1e-4f);
}

TEST(Screen, RealTimeDestroyCountsFromWhenItIsSwitchedOn) {
    eng::World w;
    eng::Object& o = w.createObject("fx");
    auto& r = o.addComponent<RealTimeDestroy>();
    r.time = 0.5f;
    r.setEnabled(false);
    eng::ObjectRef ref = o;
    // A full second while disabled is twice the set time and must not count. After enabling, 0.3 s
    // is still short of 0.5 and 0.7 s is past it.
    w.runFor(1.f);
    EXPECT_TRUE(ref);
    r.setEnabled(true);
    w.runFor(0.3f);
    EXPECT_TRUE(ref);
    w.runFor(0.4f);
    EXPECT_FALSE(ref);
}

} // namespace
