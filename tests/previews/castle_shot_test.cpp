// The castle weapons' projectiles on a preview board: the catapult ball strikes the 3 x 3 around its
// tile (its centre twice), an arrow strikes only its tile, an apex below the start still lands, and
// the Undead bolt chains through touching enemies only, each once.
#include "previews/castle_cam.h"
#include "previews/preview_stage.h"
#include "previews/stage_kit.h"

#include "engine/object.h"
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Board : ::testing::Test {
    eng::World w;
    eng::Object* root = nullptr;
    eng::Object* pot = nullptr;
    tt::ControllerCam* stage = nullptr;
    void SetUp() override {
        tt::registerStageTemplates(w);
        root = &w.createObject("Stage");
        stage = &tt::buildStage(w, *root);
        pot = &w.createObject("attackPot", root);
        w.step();
    }
    // A unit standing on its tile as the castle previews place them (the actor first, then its move
    // object); an Undead enemy's actor stands under attackPot, its tile keeping the move object.
    tt::ToyCam& unit(const std::string& name, int x, int z, bool enemy, bool undead = false) {
        eng::Object& a = tt::addActor(w, *root, {name, "Adam", x, z, enemy ? -1 : 1, 100, 10});
        a.setTag(enemy ? "blueTile" : "redTile");
        a.setParent(stage->tileAt(x, z), false);
        a.transform().localPosition = {0, 0.003f, 0};
        tt::ToyCam& c = *a.getComponent<tt::ToyCam>();
        if (undead) {
            c.move->setName(name);
            c.move->setTag("blueTile");
            a.setParent(pot, true);
        }
        a.setActive(true);
        return c;
    }
    eng::Object& shot(int x, int z, bool gobline, float apex = 3) {
        eng::Object& s = w.createObject("Shot", root, false);
        s.transform().localPosition = {4, 3, 9};
        auto& b = s.addComponent<tt::CastleBulletCam>();
        b.damage = 60;
        b.Gobline = gobline;
        b.max_height = apex;
        b.target = stage->tileAt(x, z);
        if (gobline) b.ControllerCam = stage;
        return s;
    }
    bool finiteUnder(const eng::Object& o) {
        eng::Vec3 p = o.transform().position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        for (int i = 0; i < o.childCount(); ++i)
            if (!finiteUnder(*o.child(i))) return false;
        return true;
    }
};

TEST_F(Board, TheCatapultBallStrikesItsTileTwiceAndTheBlockAroundOnce) {
    tt::ToyCam& centre = unit("A", 4, 4, true);
    tt::ToyCam& corner = unit("B", 5, 5, true);
    tt::ToyCam& away = unit("C", 7, 4, true);
    tt::ToyCam& own = unit("D", 3, 3, false); // the splash does not ask whose unit it is
    eng::Object& ball = shot(4, 4, true);
    eng::ObjectRef ref(&ball);
    ball.setActive(true);
    bool finite = true;
    for (int i = 0; i < 180; ++i) {
        w.step(1.f / 60);
        finite = finite && finiteUnder(*root);
    }
    EXPECT_TRUE(finite);
    EXPECT_FALSE(ref.get()); // landed and gone
    // Struck twice in the same landing: the ball leaves 40, the splash fells it.
    EXPECT_TRUE(centre.dead());
    EXPECT_EQ(centre.lives, -20);
    EXPECT_EQ(corner.lives, 40);
    EXPECT_EQ(own.lives, 40);
    EXPECT_EQ(away.lives, 100);
    // A fallen unit takes no more: a second ball on it changes nothing.
    shot(4, 4, true).setActive(true);
    w.runFor(3);
    EXPECT_EQ(centre.lives, -20);
    EXPECT_EQ(corner.lives, -20);
}

TEST_F(Board, AnArrowStrikesOnlyItsTileAndAnApexBelowTheStartStillLands) {
    tt::ToyCam& target = unit("A", 2, 1, true);
    tt::ToyCam& beside = unit("B", 3, 1, true);
    for (float apex : {3.f, 0.5f}) {
        SCOPED_TRACE(apex);
        target.lives = beside.lives = 100;
        eng::Object& arrow = shot(2, 1, false, apex);
        eng::ObjectRef ref(&arrow);
        arrow.setActive(true);
        w.runFor(3);
        EXPECT_FALSE(ref.get());
        EXPECT_EQ(target.lives, 40);
        EXPECT_EQ(beside.lives, 100);
        EXPECT_TRUE(finiteUnder(*root));
    }
    // Landing effects remove themselves.
    const int before = w.objectCount();
    w.runFor(2);
    EXPECT_LE(w.objectCount(), before);
}

TEST_F(Board, TheBoltChainsThroughTouchingEnemiesOnlyEachOnce) {
    tt::ToyCam& e0 = unit("En0", 2, 2, true, true);
    tt::ToyCam& e1 = unit("En1", 3, 3, true, true);
    tt::ToyCam& e2 = unit("En2", 4, 3, true, true);
    tt::ToyCam& far = unit("En3", 7, 6, true, true);
    tt::ToyCam& own = unit("Own", 1, 1, false);
    auto bolt = [&](int x, int z) {
        eng::Object& b = w.createObject("Bolt", root, false);
        auto& l = b.addComponent<tt::UndeadLightningCam>();
        l.targetEn = stage->tileAt(x, z);
        l.ControllerCam = stage;
        l.attackPot = pot;
        l.damage = 50;
        eng::ObjectRef ref(&b);
        b.setActive(true);
        return ref;
    };
    eng::ObjectRef first = bolt(2, 2);
    w.runFor(0.9f);
    EXPECT_EQ(e0.lives, 100); // it strikes 1 s after it appears
    w.runFor(0.3f);
    EXPECT_EQ(e0.lives, 50);
    EXPECT_EQ(e1.lives, 50);
    EXPECT_EQ(e2.lives, 50);
    EXPECT_EQ(far.lives, 100);
    EXPECT_EQ(own.lives, 100);
    eng::ObjectRef empty = bolt(6, 0);
    w.runFor(1.2f);
    EXPECT_EQ(e0.lives + e1.lives + e2.lives + far.lives, 250);
    w.runFor(1.5f);
    EXPECT_FALSE(first.get()); // bolts remove themselves
    EXPECT_FALSE(empty.get());
}

} // namespace
