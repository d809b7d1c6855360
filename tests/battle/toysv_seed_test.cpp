// Filling the toy and castle stat records from the seed charts.
#include "battle/stat_seed.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/toys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tt;
namespace fs = std::filesystem;

namespace {

// Works on a bare Saver without a world. Records go to dir/save and altered charts to dir/charts,
// so a test can replace the charts without touching what was saved.
class SeedCharts : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tt_seed_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        saver.configure({dir / "save", dir / "save", dir / "save"},
                        [this](const std::string& m) { logged += m; });
        saver.InitializeDefault();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A copy of the seed charts with one line replaced.
    fs::path chartsWith(const std::string& file, const std::string& from, const std::string& to) {
        // The target must not hold charts yet, because copy_file fails on an existing file; a
        // caller looping over cases clears dir/charts first.
        fs::path out = dir / "charts";
        fs::create_directories(out);
        for (auto& e : fs::directory_iterator(seedChartDir()))
            fs::copy_file(e.path(), out / e.path().filename());
        std::ifstream in(out / file);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Only the first match is replaced. If the text is missing, the expectation above fails
        // the test and the charts are returned unaltered.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        // Closed before the same file is opened again and truncated.
        in.close();
        std::ofstream(out / file, std::ios::trunc) << text;
        return out;
    }

    fs::path dir;
    Vaultmere::Saver saver;
    std::string logged;
};

TEST_F(SeedCharts, FillsEveryToyAndTheCastleFromTheSeedCharts) {
    SeedResult r = seedStatRecords(saver, seedChartDir());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.toysWritten, 38);
    EXPECT_TRUE(r.castleWritten);

    auto adam = saver.Load<Vaultmere::AdamSd>("adamData");
    EXPECT_EQ(adam.vs, "pawn");
    EXPECT_EQ(adam.tl, 1);
    EXPECT_EQ(adam.mve, 4);
    EXPECT_EQ(adam.liv1, 110);
    EXPECT_EQ(adam.dam1, 18);
    EXPECT_EQ(adam.liv13, 0); // the charts stop at level 12
    for (const Vaultmere::ToyInfo& t : Vaultmere::toys()) {
        // A negative statIndex marks a toy without chart values, so there is no filled record to
        // check.
        if (t.statIndex < 0) continue;
        Vaultmere::LoadStatus status{};
        Vaultmere::ToyStatSd s = Vaultmere::loadToyStats(saver, t.name, &status);
        EXPECT_EQ(status, Vaultmere::LoadStatus::Loaded) << t.name;
        for (int lv = 1; lv <= 12; ++lv)
            EXPECT_GT(Vaultmere::getInt(s, Vaultmere::levelField("liv", lv)).valueOr(0), 0) << t.name << lv;
        EXPECT_GE(s.mve, 1) << t.name;
        EXPECT_GE(s.mvd, 1) << t.name;
        EXPECT_EQ(s.tl, t.tl) << t.name;
    }
    auto castle = saver.Load<Vaultmere::CastleSd>("CastleData");
    EXPECT_GT(castle.HcLi1, 0);
    EXPECT_GT(castle.EcLi10, 0);
    EXPECT_EQ(castle.EneTi0, 3000);
    // The castle columns end sooner than the toys' levels: HcLi11 stays at zero.
    EXPECT_EQ(castle.HcLi11, 0);
}

TEST_F(SeedCharts, KeepsRecordsThatAreAlreadyFilledUnlessAskedToOverwrite) {
    Vaultmere::AdamSd mine{};
    mine.liv1 = 999;
    mine.mve = 7;
    ASSERT_TRUE(saver.Save(mine, "adamData"));
    SeedResult r = seedStatRecords(saver, seedChartDir());
    ASSERT_TRUE(r.ok) << r.error;
    // One fewer than the 38 toys, because Adam's record already has lives and is kept.
    EXPECT_EQ(r.toysWritten, 37);
    EXPECT_EQ(saver.Load<Vaultmere::AdamSd>("adamData").liv1, 999);

    // a record that was loaded while missing holds zeros: it counts as unfilled
    Vaultmere::BabaSd zeros{};
    ASSERT_TRUE(saver.Save(zeros, "babaData"));
    // After the first pass every other toy is filled, so the zeroed Baba record is the only one
    // written.
    r = seedStatRecords(saver, seedChartDir());
    EXPECT_EQ(r.toysWritten, 1);
    EXPECT_GT(saver.Load<Vaultmere::BabaSd>("babaData").liv1, 0);

    // Overwrite ignores what is there: all 38 are written and Adam's 999 goes back to the chart's
    // 110.
    r = seedStatRecords(saver, seedChartDir(), SeedMode::Overwrite);
    EXPECT_EQ(r.toysWritten, 38);
    EXPECT_EQ(saver.Load<Vaultmere::AdamSd>("adamData").liv1, 110);
}

// One fault: in the chart `file` the text `from` becomes `to`, and the resulting error must
// contain `says`.
struct BadChart {
    const char* file;
    const char* from;
    const char* to;
    const char* says;
};

TEST_F(SeedCharts, AFaultyChartWritesNothing) {
    // Each case breaks another rule: a value that is not a number, one below the minimum, a
    // skipped level, a toy out of order, a number too large for an int, and an unknown castle.
    const BadChart cases[] = {
        {"toy_dynamic.csv", "Adam,1,110,18,", "Adam,1,11x,18,", "lives"},
        {"toy_dynamic.csv", "Adam,1,110,18,", "Adam,1,0,18,", "lives must be at least 1"},
        {"toy_dynamic.csv", "Adam,2,", "Adam,3,", "expected Adam level 2"},
        {"toy_static.csv", "Adam,pawn", "Eve,pawn", "out of chart order"},
        {"toy_static.csv", "Adam,pawn,5,4,1,1", "Adam,pawn,5,99999999999,1,1", "moveenergy"},
        {"castle.csv", "Elf,1,", "Orc,1,", "no castle Orc"},
    };
    Vaultmere::AdamSd before{};
    // A marker value: 5 is not Adam's chart value of 110, so any write to his record would show.
    before.liv1 = 5;
    ASSERT_TRUE(saver.Save(before, "adamData"));
    for (const BadChart& c : cases) {
        fs::remove_all(dir / "charts");
        // Overwrite is used on purpose. In the default mode Adam's filled record would be kept
        // anyway, and the check for 5 would prove nothing.
        SeedResult r = seedStatRecords(saver, chartsWith(c.file, c.from, c.to), SeedMode::Overwrite);
        EXPECT_FALSE(r.ok) << c.says;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(r.toysWritten, 0);
        // This holds even when the fault is in castle.csv, so all charts have to be checked before
        // the first toy record is written.
        EXPECT_EQ(saver.Load<Vaultmere::AdamSd>("adamData").liv1, 5) << c.says;
        EXPECT_FALSE(fs::exists(dir / "save" / "CastleData.json")) << c.says;
    }
}

// A chart directory that does not exist comes back as a failed result with a message, not as an
// exception.
TEST_F(SeedCharts, MissingChartIsAnError) {
    SeedResult r = seedStatRecords(saver, dir / "nowhere");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot read"), std::string::npos);
}

} // namespace
