// The stat loader: one level of a toy's record onto a unit, by a name from the fixed table only.
#include "battle/stat_seed.h"
#include "battle/toy.h"
#include "battle/toy_sv.h"
#include "engine/world.h"
#include "records/records.h"
#include "records/saver.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tt;

namespace {

// Gives each test a world with an empty data directory, the loader and one bare unit. The records
// stay missing until a test calls seed(), and some tests rely on that.
class Loader : public ::testing::Test {
  protected:
    Loader() {
        dir = std::filesystem::temp_directory_path() /
              ("tt_toysv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::WorldOptions o;
        o.dataDir = dir;
        world = std::make_unique<eng::World>(o);
        saver = &Vaultmere::Saver::of(*world);
        sv = &world->createObject("ToySv").addComponent<ToySv>();
        body = &world->createObject("red1");
        unit = &body->addComponent<toy>();
    }
    ~Loader() override {
        // The world uses the directory, so it is destroyed before the directory is removed.
        world.reset();
        std::filesystem::remove_all(dir);
    }
    void seed() { ASSERT_TRUE(seedStatRecords(*saver, seedChartDir(), SeedMode::Overwrite).ok); }

    std::filesystem::path dir;
    std::unique_ptr<eng::World> world;
    Vaultmere::Saver* saver = nullptr;
    ToySv* sv = nullptr;
    eng::Object* body = nullptr;
    toy* unit = nullptr;
};

TEST_F(Loader, CopiesTheLevelsValuesAndTheToysConstants) {
    seed();
    auto rex = saver->Load<Vaultmere::RexSd>("rexData");
    // The level and TeamDir are set beforehand to show that load() leaves them alone; the level it
    // reads is its own argument.
    unit->level = 12;
    unit->TeamDir = 1;
    ASSERT_TRUE(sv->load("Rex", *body, 12));
    EXPECT_EQ(unit->firstLives, rex.liv12);
    EXPECT_EQ(unit->lives, rex.liv12);
    EXPECT_EQ(unit->damage, rex.dam12);
    EXPECT_EQ(unit->attackDistance, rex.attd);
    EXPECT_EQ(unit->moveDistance, rex.mvd);
    EXPECT_EQ(unit->moveEnergy, rex.mve);
    EXPECT_EQ(unit->typel, 0);
    EXPECT_EQ(unit->TeamDir, 1); // nothing else is touched
    EXPECT_EQ(unit->level, 12);
}

TEST_F(Loader, ReadsTheRecordAfreshEveryTime) {
    seed();
    // The table spells this toy "Mattew" although its record is "matthewData"; the next test shows
    // "Matthew" being refused.
    ASSERT_TRUE(sv->load("Mattew", *body, 2));
    auto m = saver->Load<Vaultmere::MatthewSd>("matthewData");
    EXPECT_EQ(unit->lives, m.liv2);
    // The record changes between two loads of the same toy and level, so a loader that kept the
    // first values would still give the old lives.
    m.liv2 = 4321;
    ASSERT_TRUE(saver->Save(m, "matthewData"));
    ASSERT_TRUE(sv->load("Mattew", *body, 2));
    EXPECT_EQ(unit->lives, 4321);
}

TEST_F(Loader, RefusesNamesOutsideTheTable) {
    seed();
    // A different spelling, wrong case, an empty name, a path and a trailing newline: the name has
    // to match an entry exactly.
    for (const char* bad : {"Matthew", "adam", "", "../gameData", "Adam\n"}) {
        // Reset for each name, so a refusal that still wrote to the unit would show.
        unit->lives = 77;
        EXPECT_FALSE(sv->load(bad, *body, 1)) << bad;
        EXPECT_EQ(unit->lives, 77) << bad;
    }
    // Five refused names, at least one error line for each.
    EXPECT_GE(world->log().count(eng::LogKind::Error, "refused unknown toy name"), 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "gameData.json"));
}

// Nothing is seeded here: load() succeeds for Zeki without a filled record and keeps the 100 lives
// already on the unit.
TEST_F(Loader, ZekiKeepsHisTemplatesValues) {
    unit->firstLives = unit->lives = 100;
    unit->damage = 0;
    ASSERT_TRUE(sv->load("Zeki", *body, 5));
    EXPECT_EQ(unit->lives, 100);
    EXPECT_EQ(unit->firstLives, 100);
}

TEST_F(Loader, LevelsWithoutValues) {
    seed();
    auto adam = saver->Load<Vaultmere::AdamSd>("adamData");
    // Out-of-range levels go to the nearest end, 0 to level 1 and 40 to level 12, with a warning
    // each time, hence the two below.
    ASSERT_TRUE(sv->load("Adam", *body, 0));
    EXPECT_EQ(unit->lives, adam.liv1);
    ASSERT_TRUE(sv->load("Adam", *body, 40));
    EXPECT_EQ(unit->lives, adam.liv12);
    EXPECT_GE(world->log().count(eng::LogKind::Warning, "has no level"), 2);
    // level 13 is read like any other; the charts leave it empty, and that is reported
    ASSERT_TRUE(sv->load("Adam", *body, 13));
    EXPECT_EQ(unit->lives, 0);
    EXPECT_GE(world->log().count(eng::LogKind::Error, "gives no lives"), 1);
}

// Without seed() the record reads as zeros. load() still returns true, so the error line is what
// tells a missing record from a good one.
TEST_F(Loader, AMissingRecordIsReported) {
    ASSERT_TRUE(sv->load("Baba", *body, 1));
    EXPECT_EQ(unit->lives, 0);
    EXPECT_GE(world->log().count(eng::LogKind::Error, "gives no lives"), 1);
}

} // namespace
