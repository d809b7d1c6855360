// Objects kept across scene loads, and the save store of each World.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "records/dont_destory.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/support/temp_folder.h"

using namespace Vaultmere;

TEST(DontDestory, KeepsItsObjectAndChildrenAcrossSceneLoads) {
    eng::World world;
    world.scenes().add("Next", [](eng::World& w) { w.createObject("SceneThing"); });
    auto& kept = world.createObject("Languge");
    kept.addComponent<DontDestory>();
    // The child has no component of its own and survives only through its parent.
    world.createObject("child", &kept);
    // The counterpart: a root without the component must vanish, which proves that the load really
    // cleared the scene.
    world.createObject("Other");
    world.loadScene("Next"); // in the same frame as the creation
    world.step();
    EXPECT_NE(world.find("Languge"), nullptr);
    EXPECT_NE(world.find("Languge/child"), nullptr);
    EXPECT_EQ(world.find("Other"), nullptr);
    EXPECT_NE(world.find("SceneThing"), nullptr);
    // A second load shows that being kept is not used up by the first.
    world.loadScene("Next");
    world.step();
    EXPECT_NE(world.find("Languge"), nullptr);
}

TEST(DontDestory, OnAChildItWarnsAndKeepsNothing) {
    eng::World world;
    world.scenes().add("Next", [](eng::World&) {});
    auto& root = world.createObject("root");
    world.createObject("child", &root).addComponent<DontDestory>();
    // The warning is there as soon as the component is added, before any scene is loaded.
    EXPECT_EQ(world.log().count(eng::LogKind::Warning, "only a root object"), 1);
    world.loadScene("Next");
    world.step();
    EXPECT_EQ(world.find("root"), nullptr);
}

TEST(SaverOfWorld, EachWorldHasItsOwnStoreInItsDataFolder) {
    records_test::TempFolder dir;
    eng::WorldOptions opts;
    opts.dataDir = dir.path();
    eng::World onDisk(opts), inMemory;
    SoundSd off;
    off.sfx = 0;
    ASSERT_TRUE(Saver::of(onDisk).Save(off, "SoundData"));
    // Repeated calls for one World give the same store object.
    EXPECT_EQ(&Saver::of(onDisk), &Saver::of(onDisk));
    EXPECT_EQ(records_test::readFile(dir / "SoundData.json"), std::string("eyJiZ20iOjEsInNmeCI6MH0="));
    // The in-memory World has no data folder and still reads the default 1, so the 0 saved above
    // did not leak across.
    EXPECT_EQ(Saver::of(inMemory).Load<SoundSd>("SoundData").sfx, 1);

    // Damage goes to the World's debug log as an exception.
    records_test::writeFile(dir / "gameData.json", "@@@");
    // "@@@" is not Base64. The load does not throw; the failure shows up as one log entry that
    // names the .bad file.
    Saver::of(onDisk).Load<GameSd>("gameData");
    EXPECT_EQ(onDisk.log().count(eng::LogKind::Exception, "gameData.json.bad"), 1);
}
