// Templates, instantiation and scenes.
#include <gtest/gtest.h>

#include "probe.h"

using namespace eng;
using probe::Journal;
using probe::Recorder;

namespace {
struct Fielded : Component {
    int value = 0;
    // Stays at -1 until the enabled hook has run, then holds the value the hook saw.
    int seenAtEnable = -1;
    void enabled() override { seenAtEnable = value; }
};
} // namespace

TEST(Templates, InstantiateNamesCloneAndRunsHooksAfterBuild) {
    World w;
    // The build function fills in a root that the world supplies; hooks are held back until it has
    // returned.
    w.templates().add("Load/Warning/warning", [](World& world, Object& root) {
        auto& f = root.addComponent<Fielded>();
        f.value = 7; // set before any hook runs
        world.createObject("Text", &root);
    });
    Object* o = w.instantiate("Load/Warning/warning");
    ASSERT_NE(o, nullptr);
    // The name comes from the last part of the path plus "(Clone)", and find needs that full name.
    EXPECT_EQ(o->name(), "warning(Clone)");
    EXPECT_EQ(o->getComponent<Fielded>()->seenAtEnable, 7);
    EXPECT_NE(o->findChild("Text"), nullptr);
    EXPECT_EQ(w.find("warning(Clone)"), o);
    EXPECT_EQ(o->parent(), nullptr);
}

TEST(Templates, InactiveTemplateStaysInactive) {
    Journal j;
    World w;
    w.templates().add("Load/Hidden", [&](World&, Object& root) {
        root.addComponent<Recorder>(&j);
        // Turning the root off during the build holds back even the created hook; created and
        // enabled then both run, in that order, at the first activation.
        root.setActive(false);
    });
    Object* o = w.instantiate("Load/Hidden");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_TRUE(j.lines.empty());
    o->setActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Hidden(Clone).created", "Hidden(Clone).enabled"}));
}

TEST(Templates, MissingPathIsAnErrorNotACrash) {
    World w;
    EXPECT_EQ(w.instantiate("Load/Nope"), nullptr);
    // A missing template gives null and one logged error matching the path, so callers have to
    // check the result.
    EXPECT_EQ(w.log().count(LogKind::Error, "Load/Nope"), 1);
}

TEST(Templates, ParentKeepsLocalPoseOrTakesWorldPose) {
    World w;
    w.templates().add("Fx", [](World&, Object& root) { root.transform().localPosition = {1, 0, 0}; });
    Object& p = w.createObject("P");
    p.transform().localPosition = {10, 0, 0};
    Object* local = w.instantiate("Fx", &p);
    // With only a parent given, the template's own {1, 0, 0} counts as a local offset: 10 + 1 =
    // 11.
    EXPECT_TRUE(nearlyEqual(local->transform().position(), {11, 0, 0}));
    // An explicit pose is a world pose and replaces the template's offset; under a parent at 10
    // the local x becomes -7.
    Object* placed = w.instantiate("Fx", Vec3{3, 0, 0}, Quat::identity(), &p);
    EXPECT_TRUE(nearlyEqual(placed->transform().position(), {3, 0, 0}));
    EXPECT_EQ(p.childCount(), 2);
}

TEST(Templates, CopyOfAnObjectKeepsFieldsAndTree) {
    World w;
    // The original is inactive, and the copy takes that over, so its hooks wait for setActive
    // below.
    Object& orig = w.createObject("bullet", nullptr, false);
    orig.addComponent<Fielded>().value = 4;
    w.createObject("trail", &orig).setTag("Fx");
    Object* c = w.instantiate(orig);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "bullet(Clone)");
    EXPECT_FALSE(c->activeSelf());
    c->setActive(true);
    // Seeing 4 shows that the fields were copied before the enabled hook ran.
    EXPECT_EQ(c->getComponent<Fielded>()->seenAtEnable, 4);
    ASSERT_NE(c->findChild("trail"), nullptr);
    EXPECT_EQ(c->findChild("trail")->tag(), "Fx");
}

TEST(Templates, CopiedButtonsTargetTheCopy) {
    Journal j;
    World w;
    Object& popup = w.createObject("AskWindow", nullptr, false);
    popup.addComponent<Recorder>(&j);
    Object& exit = w.createObject("Exit", &popup);
    // This target lies inside the tree to be copied, so in the copy the call must point to the
    // cloned window.
    exit.addComponent<Button>().onClick->add(popup, "ping");
    Object& outside = w.createObject("Hub");
    outside.addComponent<Recorder>(&j);
    // This target lies outside the tree, so the copy goes on calling the same Hub.
    exit.getComponent<Button>()->onClick->add(outside, "hit", 1);
    Object* copy = w.instantiate(popup);
    copy->setActive(true);
    // Drops the entries that activation wrote, leaving just those of the press.
    j.clear();
    copy->findChild("Exit")->getComponent<Button>()->press();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"AskWindow(Clone).ping", "Hub.hit:1"}));
}

TEST(Scenes, LoadKeepsOnlyKeptObjects) {
    Journal j;
    World w;
    w.scenes().add("Lobby",
                   [&](World& world) { world.createObject("LobbyCanvas").addComponent<Recorder>(&j); });
    w.scenes().add("battle", [&](World& world) {
        world.createObject("BattleHub");
        world.keepOnLoad(world.createObject("ToyMagazine(Clone)")); // kept from inside a build
    });
    w.loadScene("Lobby");
    w.step();
    EXPECT_EQ(w.activeScene(), "Lobby");
    Object& kept = w.createObject("Languge");
    // The child is never marked itself; it survives because its parent is kept.
    w.createObject("child", &kept);
    w.keepOnLoad(kept);
    // An ObjectRef turns false once its object is destroyed, so it can be tested after the load,
    // where a raw pointer would dangle.
    ObjectRef canvas = w.find("LobbyCanvas");
    ASSERT_TRUE(canvas);

    w.loadScene("battle");
    EXPECT_TRUE(canvas); // not before the end of the frame
    w.step();
    EXPECT_FALSE(canvas);
    EXPECT_EQ(j.count("LobbyCanvas.destroyed"), 1);
    EXPECT_NE(w.find("Languge"), nullptr);
    EXPECT_NE(w.find("Languge/child"), nullptr);
    EXPECT_NE(w.find("BattleHub"), nullptr);
    EXPECT_EQ(w.activeScene(), "battle");
    // Going back removes "BattleHub", which was not marked, while the object marked during the
    // build of "battle" stays.
    w.loadScene("Lobby");
    w.step();
    EXPECT_EQ(w.find("BattleHub"), nullptr);
    EXPECT_NE(w.find("ToyMagazine(Clone)"), nullptr);
}

TEST(Scenes, AsyncLoadHoldsActivation) {
    World w;
    w.scenes().add("Lobby", [](World& world) { world.createObject("LobbyCanvas"); });
    auto op = w.loadSceneAsync("Lobby");
    // While this is false the load stops at progress 0.9, with isDone false and no scene object
    // built, however many frames pass.
    op->allowActivation = false;
    w.runFrames(10);
    EXPECT_NEAR(op->progress, 0.9f, 1e-5);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(w.find("LobbyCanvas"), nullptr);
    op->allowActivation = true;
    // One step after the release is enough to build the scene and finish the operation.
    w.step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.f);
    EXPECT_NE(w.find("LobbyCanvas"), nullptr);

    // A held load that a direct load overtakes never activates, and no load is left pending.
    w.scenes().add("battle", [](World& world) { world.createObject("BattleHub"); });
    auto held = w.loadSceneAsync("Lobby");
    held->allowActivation = false;
    w.runFrames(3);
    w.loadScene("battle");
    w.step();
    EXPECT_FALSE(w.sceneLoadPending());
    // Allowing activation now has no effect: the operation was dropped when the direct load
    // overtook it, so it never reports done and "battle" stays active.
    held->allowActivation = true;
    w.runFrames(3);
    EXPECT_FALSE(held->isDone);
    EXPECT_EQ(w.activeScene(), "battle");
    EXPECT_NE(w.find("BattleHub"), nullptr);
}
