#include "engine/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Restores the process-wide choices a test changes.
struct Restore {
    ~Restore() {
        eng::useSeedDataDir({});
        ::unsetenv("TOYTACTICS_DATA");
    }
};

TEST(SeedData, SearchOrderIsOptionThenEnvironmentThenBesideTheExecutableThenTheInstallPrefix) {
    Restore restore;
    ::unsetenv("TOYTACTICS_DATA");
    const fs::path bin = eng::executableDir();
    ASSERT_FALSE(bin.empty());
    const auto places = eng::seedDataCandidates();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], bin / "data");
    EXPECT_EQ(places[1].filename(), "toytactics");
    EXPECT_EQ(places[1].parent_path().filename(), "share");
    // The build links the source tree's data beside every executable, this test's included.
    EXPECT_EQ(eng::seedDataDir(), bin / "data");
    EXPECT_TRUE(fs::exists(eng::seedDataDir() / "backend" / "charts"));

    const fs::path elsewhere = fs::temp_directory_path() / ("tt_seed_" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    ::setenv("TOYTACTICS_DATA", elsewhere.c_str(), 1);
    EXPECT_EQ(eng::seedDataCandidates().front(), elsewhere);
    EXPECT_EQ(eng::seedDataDir(), elsewhere);
    // An environment folder that does not exist is passed over.
    ::setenv("TOYTACTICS_DATA", (elsewhere / "missing").c_str(), 1);
    EXPECT_EQ(eng::seedDataDir(), bin / "data");

    // An explicit folder is used as given, even before it exists: a wrong --seed-data is reported by
    // whatever fails to read it, never silently replaced by another copy.
    eng::useSeedDataDir(elsewhere / "chosen");
    EXPECT_EQ(eng::seedDataCandidates(), std::vector<fs::path>{elsewhere / "chosen"});
    EXPECT_EQ(eng::seedDataDir(), elsewhere / "chosen");
    fs::remove_all(elsewhere);
}

} // namespace
