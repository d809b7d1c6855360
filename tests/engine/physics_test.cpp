// Ray picking through the camera, rigid bodies and contact reports.
#include <gtest/gtest.h>

#include "engine/testing.h"
#include "probe.h"

using namespace eng;

namespace {
// A camera 10 units above the board looking straight down.
Camera& topCamera(World& w) {
    Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().localPosition = {0, 10, 0};
    cam.transform().setEulerAngles({90, 0, 0});
    return cam.addComponent<Camera>();
}
} // namespace

TEST(Picking, RayHitsTheNearestCollider) {
    World w(WorldOptions().withScreen(1000, 1000));
    Camera& cam = topCamera(w);
    Object& tile = w.createObject("07");
    // The tile lies directly under the unit, so the same central ray crosses both boxes and the
    // result depends on distance, not on creation order alone.
    tile.addComponent<BoxCollider>(Vec3{1, 0.1f, 1});
    Object& unit = w.createObject("unit");
    unit.transform().localPosition = {0, 1, 0};
    unit.addComponent<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f});

    RaycastHit hit;
    auto& phys = w.service<Physics>();
    ASSERT_TRUE(phys.pick(cam, {500, 500}, hit));
    EXPECT_EQ(hit.object.get(), &unit);
    // The box is 0.5 high around y = 1, so its top is at 1.25, and 10 - 1.25 gives 8.75.
    EXPECT_NEAR(hit.distance, 8.75f, 1e-3);
    // Deactivating the unit takes its collider out of picking at once; no step is needed before
    // the next pick reaches the tile.
    unit.setActive(false);
    ASSERT_TRUE(phys.pick(cam, {500, 500}, hit));
    EXPECT_EQ(hit.object.get(), &tile);
    EXPECT_FALSE(phys.pick(cam, {10, 10}, hit)); // off the board
    EXPECT_EQ(Camera::main(w), &cam);
}

TEST(Picking, ScreenPointRoundTripsThroughTheCamera) {
    World w(WorldOptions().withScreen(1080, 1920));
    Camera& cam = topCamera(w);
    // The tilt and turn move the point off the view axis, so an error in either conversion shows
    // up.
    cam.transform().setEulerAngles({60, 20, 0});
    Vec3 p{1.5f, 0, 2.f};
    Vec3 s = cam.worldToScreenPoint(p);
    Ray r = cam.screenPointToRay({s.x, s.y});
    // A screen point fixes only a ray, so the depth is recovered by solving for where the ray
    // meets the height of p. This needs a direction with a non-zero y, which the downward camera
    // gives.
    float t = (p.y - r.origin.y) / r.direction.y;
    EXPECT_TRUE(nearlyEqual(r.at(t), p, 1e-3f));
}

TEST(Picking, SphereAndCapsule) {
    World w;
    Object& s = w.createObject("s");
    s.transform().localPosition = {0, 0, 5};
    s.addComponent<SphereCollider>(1.f);
    Object& c = w.createObject("c");
    c.transform().localPosition = {3, 0, 5};
    c.addComponent<CapsuleCollider>(0.5f, 3.f);
    RaycastHit hit;
    auto& phys = w.service<Physics>();
    ASSERT_TRUE(phys.raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    // The centre is 5 away and the radius is 1, so the near surface is at 4.
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    // Height 3 is the full height including the round ends, so the capsule reaches 1.5 above its
    // centre: 1.2 hits and 1.6 misses.
    ASSERT_TRUE(phys.raycast({{3, 1.2f, 0}, {0, 0, 1}}, hit)); // through the capsule's upper part
    EXPECT_EQ(hit.object.get(), &c);
    EXPECT_FALSE(phys.raycast({{3, 1.6f, 0}, {0, 0, 1}}, hit)); // above it
}

TEST(Picking, TapObjectGoesThroughInputAndThePicker) {
    // Picks only in the frame where the pointer goes down, so the last hit stays in picked
    // afterwards.
    struct Board : Component {
        ObjectRef picked;
        void update() override {
            auto& in = world().input();
            if (!in.pointerDown()) return;
            RaycastHit hit;
            if (world().service<Physics>().pick(*Camera::main(world()), in.pointerPosition(), hit))
                picked = hit.object;
        }
    };
    World w;
    topCamera(w);
    auto& board = w.createObject("Board").addComponent<Board>();
    Object& tile = w.createObject("814");
    tile.transform().localPosition = {2, 0, -3};
    tile.addComponent<BoxCollider>(Vec3{1, 0.1f, 1});
    // The test never steps the world itself, so this call has to run the frames in which Board
    // sees the press.
    testkit::tapObject(w, *Camera::main(w), tile);
    EXPECT_EQ(board.picked.get(), &tile);
}

namespace {
// Records one tag per contact report, or "?" when there is no other object. The method is listed
// in TT_OPS instead of being marked as an override like update.
struct Landing : Component {
    std::vector<std::string> tags;
    void collisionEnter(Object* other) { tags.push_back(other ? other->tag() : "?"); }
    TT_OPS(Landing, Component, TT_OP(collisionEnter))
};
} // namespace

TEST(Physics, FallingCapsuleLandsAndReportsTheOtherTag) {
    // Each call builds a fresh World and returns plain values, so two runs share nothing and can
    // be compared exactly.
    auto run = [] {
        World w;
        w.service<Physics>().gravity = {0, -30, 0};
        Object& ground = w.createObject("Pot");
        ground.setTag("Pot");
        ground.addComponent<BoxCollider>(Vec3{10, 1, 10});
        Object& cap = w.createObject("capsule");
        cap.transform().localPosition = {0, 5, 0};
        auto& col = cap.addComponent<CapsuleCollider>(0.25f, 1.f);
        cap.addComponent<RigidBody>();
        auto& land = cap.addComponent<Landing>();
        // The centre falls from 5 to about 1, which takes roughly half a second at 30 units per
        // second squared, so two seconds leave time to settle.
        w.runFor(2);
        // The half height grows from 0.5 to 1, which puts the lower end half a unit inside the
        // ground; the solver must lift the centre to 1.5.
        col.height = 2; // resized at run time
        w.runFor(0.5f);
        return std::make_tuple(land.tags, cap.transform().position().y);
    };
    auto [tags, y] = run();
    // A single entry shows that resting contact and the resize add no further reports.
    EXPECT_EQ(tags, std::vector<std::string>{"Pot"});
    EXPECT_NEAR(y, 1.5f, 0.05f);                // resting on the top face (0.5) with half its height under it
    EXPECT_EQ(run(), std::make_tuple(tags, y)); // deterministic
}
