// The save store on real files: missing, empty, damaged and unwritable files, atomic replacement.
#include <gtest/gtest.h>

#include <climits>

#include "records/codec.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/support/temp_folder.h"
#include "records/toys.h"

using namespace Vaultmere;
using records_test::readFile;
using records_test::TempFolder;
using records_test::writeFile;

namespace {
class SaverTest : public ::testing::Test {
  protected:
    SaverTest()
        : saver({dir.path(), dir.path() / "data", dir.path() / "streaming"},
                [this](const std::string& m) { logs.push_back(m); }) {}
    std::filesystem::path file(const std::string& id) const { return dir / (id + ".json"); }

    TempFolder dir;
    std::vector<std::string> logs;
    Saver saver;
};
} // namespace

TEST_F(SaverTest, MissingFileGivesDefaultsAndWritesThem) {
    auto r = saver.LoadChecked<SoundSd>("SoundData");
    EXPECT_EQ(r.status, LoadStatus::Missing);
    EXPECT_EQ(r.record, SoundSd{});
    EXPECT_EQ(readFile(file("SoundData")), "eyJiZ20iOjEsInNmeCI6MX0=");
    EXPECT_EQ(saver.Load<SoundSd>("SoundData"), SoundSd{});
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, SaveBeforeInitialisationInitialisesItself) {
    EXPECT_FALSE(saver.initialized());
    SoundSd s;
    s.sfx = 0;
    EXPECT_TRUE(saver.Save(s, "SoundData"));
    EXPECT_TRUE(saver.initialized());
    EXPECT_EQ(saver.FileExtension, ".json");
    EXPECT_EQ(saver.Format, Formats::JSON);
    saver.InitializeDefault();
    saver.InitializeDefault(); // harmless when repeated
    EXPECT_EQ(saver.Load<SoundSd>("SoundData").sfx, 0);
    EXPECT_EQ(saver.GetFilePath("gameData", PathType::PersistentDataPath), file("gameData"));
    EXPECT_EQ(saver.GetSavePath(PathType::DataPath), dir.path() / "data");
}

TEST_F(SaverTest, ZeroByteFileGivesDefaultsSilentlyAndStaysEmpty) {
    writeFile(file("gameData"), "");
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Empty);
    EXPECT_EQ(r.record, GameSd{});
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(std::filesystem::file_size(file("gameData")), 0u);
    EXPECT_FALSE(std::filesystem::exists(file("gameData").string() + ".bad"));
}

TEST_F(SaverTest, DamagedFileIsLoggedOnceCopiedAsideAndLeftAlone) {
    const std::string junk = "this is not a save file \xe2\x9c\x97";
    writeFile(file("gameData"), junk);
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_EQ(r.record, GameSd{});
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("gameData.json.bad"), std::string::npos) << logs[0];
    EXPECT_EQ(readFile(file("gameData")), junk);
    EXPECT_EQ(readFile(dir / "gameData.json.bad"), junk);

    // The next save replaces the damaged file; the copy aside keeps the player's data recoverable.
    GameSd g;
    g.userName = "new";
    ASSERT_TRUE(saver.Save(g, "gameData"));
    EXPECT_EQ(saver.Load<GameSd>("gameData").userName, "new");
    EXPECT_EQ(readFile(dir / "gameData.json.bad"), junk);
}

TEST_F(SaverTest, DamagedJsonInsideValidBase64IsDamagedToo) {
    writeFile(file("SoundData"), base64Encode("{\"bgm\":0,"));
    EXPECT_EQ(saver.LoadChecked<SoundSd>("SoundData").status, LoadStatus::Damaged);
    EXPECT_EQ(saver.Load<SoundSd>("SoundData"), SoundSd{});
    EXPECT_EQ(logs.size(), 2u); // one per load
}

TEST_F(SaverTest, LineBrokenBase64LoadsLikeTheUnbrokenText) {
    GameSd g;
    g.userName = "줄바꿈";
    g.TTAN = 2700;
    std::string text = encodeFile(g), broken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        broken += text[i];
        if (i % 76 == 75) broken += "\r\n";
    }
    writeFile(file("gameData"), broken + "\n");
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.record, g);
}

TEST_F(SaverTest, EveryRecordRoundTripsThroughItsFile) {
    GameSd g;
    g.user = "\"q\" \\ \n 한국어";
    g.checkComment = INT_MIN;
    g.userPig = INT_MAX;
    g.userT = -1;
    g.Tutorial = true;
    g.ZekiEvl = 1;
    ASSERT_TRUE(saver.Save(g, "gameData"));
    EXPECT_EQ(saver.Load<GameSd>("gameData"), g);

    CastleSd c;
    c.UneTi0 = 9;
    c.GcAe13 = -5;
    ASSERT_TRUE(saver.Save(c, "CastleData"));
    EXPECT_EQ(saver.Load<CastleSd>("CastleData"), c);

    ShopSd s;
    s.Puzzleclassify2 = "timeChip";
    s.blackOut4 = true;
    ASSERT_TRUE(saver.Save(s, "ShopData"));
    EXPECT_EQ(saver.Load<ShopSd>("ShopData"), s);

    GuildSd gu;
    gu.islandName = "섬";
    gu.MatthewCount = 4;
    ASSERT_TRUE(saver.Save(gu, "GuildData"));
    EXPECT_EQ(saver.Load<GuildSd>("GuildData"), gu);

    ChartSd ch;
    ch.GoldTicket = "1234";
    ASSERT_TRUE(saver.Save(ch, "ChartData"));
    EXPECT_EQ(saver.Load<ChartSd>("ChartData"), ch);

    ZazaSd z;
    z.vs = "joker";
    z.liv12 = 900;
    ASSERT_TRUE(saver.Save(z, ZazaSd::saveId));
    EXPECT_EQ(saver.Load<ZazaSd>("zazaData"), z);
    // The same file read through the shared layout, as code that picks the toy at run time does.
    EXPECT_EQ(loadToyStats(saver, "Zaza").liv12, 900);
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, ToyWithoutRecordWritesNoFile) {
    LoadStatus st = LoadStatus::Loaded;
    EXPECT_EQ(loadToyStats(saver, "Zeki", &st), ToyStatSd{});
    EXPECT_EQ(st, LoadStatus::Missing);
    EXPECT_FALSE(saveToyStats(saver, "Zeki", ToyStatSd{}));
    EXPECT_FALSE(saveToyStats(saver, "Nobody", ToyStatSd{}));
    EXPECT_TRUE(saveToyStats(saver, "Mattew", ToyStatSd{}));
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"matthewData.json"});
}

TEST_F(SaverTest, FailedWriteIsReportedAndKeepsTheOldFileWhole) {
    GameSd g;
    g.userName = "kept";
    ASSERT_TRUE(saver.Save(g, "gameData"));
    const std::string before = readFile(file("gameData"));
    // A directory where the temporary file would go makes every write fail.
    std::filesystem::create_directory(file("gameData").string() + ".tmp");
    g.userName = "lost";
    EXPECT_FALSE(saver.Save(g, "gameData"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("gameData"), std::string::npos);
    EXPECT_EQ(readFile(file("gameData")), before);
    EXPECT_EQ(saver.Load<GameSd>("gameData").userName, "kept");
}

TEST_F(SaverTest, SaveLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(saver.Save(SoundSd{}, "SoundData"));
    ASSERT_TRUE(saver.Save(SoundSd{}, "SoundData"));
    EXPECT_FALSE(std::filesystem::exists(file("SoundData").string() + ".tmp"));
}

TEST(Saver, UnwritableFolderIsLoggedNotThrown) {
    TempFolder dir;
    writeFile(dir / "plain-file", "x");
    std::vector<std::string> logs;
    Saver s({dir / "plain-file" / "saves", {}, {}}, [&](const std::string& m) { logs.push_back(m); });
    EXPECT_FALSE(s.Save(SoundSd{}, "SoundData"));
    EXPECT_EQ(s.Load<SoundSd>("SoundData"), SoundSd{}); // missing: defaults, and the write fails again
    EXPECT_EQ(logs.size(), 2u);
}

TEST_F(SaverTest, IdsThatAreNotPlainFileNamesAreRefused) {
    for (const char* id : {"../escape", "a/b", "", "..", "c\\d"}) {
        EXPECT_FALSE(saver.Save(SoundSd{}, id)) << id;
        EXPECT_EQ(saver.LoadChecked<SoundSd>(id).status, LoadStatus::Unreadable) << id;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.json"));
    EXPECT_EQ(logs.size(), 10u);
}

TEST_F(SaverTest, NotificationsFollowSavesAndFoundFiles) {
    std::vector<std::string> saved, loaded;
    saver.OnSaved.push_back([&](std::string_view id) { saved.emplace_back(id); });
    saver.OnLoaded.push_back([&](std::string_view id) { loaded.emplace_back(id); });
    saver.Load<SoundSd>("SoundData"); // missing: written, not "loaded"
    saver.Load<SoundSd>("SoundData");
    EXPECT_EQ(saved, std::vector<std::string>{"SoundData"});
    EXPECT_EQ(loaded, std::vector<std::string>{"SoundData"});
}

TEST(Saver, TwoStoresKeepToTheirOwnFolders) {
    TempFolder a, b;
    Saver sa({a.path(), {}, {}}, {}), sb({b.path(), {}, {}}, {});
    SoundSd off;
    off.bgm = 0;
    sa.Save(off, "SoundData");
    EXPECT_EQ(sb.Load<SoundSd>("SoundData").bgm, 1);
    EXPECT_EQ(sa.Load<SoundSd>("SoundData").bgm, 0);
}

TEST(Saver, WithoutAFolderFilesLiveInMemory) {
    std::vector<std::string> logs;
    Saver s({}, [&](const std::string& m) { logs.push_back(m); });
    EXPECT_EQ(s.LoadChecked<SoundSd>("SoundData").status, LoadStatus::Missing);
    EXPECT_TRUE(s.inMemory());
    EXPECT_EQ(s.fileText("SoundData"), "eyJiZ20iOjEsInNmeCI6MX0=");
    GameSd g;
    g.GTN = 3;
    ASSERT_TRUE(s.Save(g, "gameData"));
    EXPECT_EQ(s.Load<GameSd>("gameData").GTN, 3);
    EXPECT_FALSE(std::filesystem::exists("gameData.json"));
    EXPECT_FALSE(Saver({}, {}).fileText("gameData")); // another store shares nothing
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, AFolderInTheFilesPlaceIsUnreadableNotEmpty) {
    std::filesystem::create_directory(file("gameData"));
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Unreadable);
    EXPECT_EQ(r.record, GameSd{});
    EXPECT_EQ(logs.size(), 1u);
}
