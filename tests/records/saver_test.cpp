// The save store on real files: missing, empty, damaged and unwritable files, atomic replacement.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "records/codec.h"
#include "records/folder_lock.h"
#include "records/records.h"
#include "records/saver.h"
#include "records/support/temp_folder.h"
#include "records/toys.h"

using namespace Vaultmere;
using records_test::readFile;
using records_test::TempFolder;
using records_test::writeFile;

namespace {
// Runs the save store against real files in a throwaway folder and checks, for the states a file
// can be in, which status a load reports, what is left on disk and what is logged. The fixture's
// store sends its messages to a list, so silence can be tested as well as complaints. Tests
// prepare a file by a save or by writing raw bytes, then compare the typed result with the bytes
// on disk. Counting the .tmp files afterwards shows whether a write cleaned up after itself.
// Others put two stores, or two processes, on one folder.
int temporaryFiles(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.path().extension() == ".tmp";
    return n;
}

class SaverTest : public ::testing::Test {
  protected:
    // The three paths are the persistent, data and streaming folders, in that order. Only the
    // first is created by the fixture; the other two are just names below it.
    SaverTest()
        : saver({dir.path(), dir.path() / "data", dir.path() / "streaming"},
                [this](const std::string& m) { logs.push_back(m); }) {}
    // Builds the expected path by hand instead of asking the store: "gameData" gives gameData.json
    // directly in the folder.
    std::filesystem::path file(const std::string& id) const { return dir / (id + ".json"); }

    // The order of these members matters. The store is built last, from a folder that exists by
    // then, and destroyed first, while the list its callback writes to is still alive.
    TempFolder dir;
    std::vector<std::string> logs;
    Saver saver;
};
} // namespace

TEST_F(SaverTest, MissingFileGivesDefaultsAndWritesThem) {
    auto r = saver.LoadChecked<SoundSd>("SoundData");
    // A missing file is a normal first start: the status tells it apart, but nothing is logged.
    EXPECT_EQ(r.status, LoadStatus::Missing);
    EXPECT_EQ(r.record, SoundSd{});
    // Loading has a side effect here, as the defaults are now on disk. Comparing the exact text
    // pins the encoding and the order of the fields.
    EXPECT_EQ(readFile(file("SoundData")), "eyJiZ20iOjEsInNmeCI6MX0=");
    EXPECT_EQ(saver.Load<SoundSd>("SoundData"), SoundSd{});
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, SaveBeforeInitialisationInitialisesItself) {
    // Nothing has called InitializeDefault yet, so the save below has to set up the extension and
    // format by itself.
    EXPECT_FALSE(saver.initialized());
    SoundSd s;
    s.sfx = 0;
    EXPECT_TRUE(saver.Save(s, "SoundData"));
    EXPECT_TRUE(saver.initialized());
    EXPECT_EQ(saver.FileExtension, ".json");
    EXPECT_EQ(saver.Format, Formats::JSON);
    saver.InitializeDefault();
    saver.InitializeDefault(); // harmless when repeated
    // The value saved before the repeated initialisation is still there, so initialising does not
    // reset stored records.
    EXPECT_EQ(saver.Load<SoundSd>("SoundData").sfx, 0);
    // Asking for a path needs no file; gameData has not been saved in this test.
    EXPECT_EQ(saver.GetFilePath("gameData", PathType::PersistentDataPath), file("gameData"));
    EXPECT_EQ(saver.GetSavePath(PathType::DataPath), dir.path() / "data");
}

TEST_F(SaverTest, ZeroByteFileGivesDefaultsSilentlyAndStaysEmpty) {
    writeFile(file("gameData"), "");
    auto r = saver.LoadChecked<GameSd>("gameData");
    // Empty is kept apart from Missing: the defaults are returned but not written back, which is
    // why the size is still 0 below.
    EXPECT_EQ(r.status, LoadStatus::Empty);
    EXPECT_EQ(r.record, GameSd{});
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(std::filesystem::file_size(file("gameData")), 0u);
    // There is nothing worth keeping in an empty file, so no copy is put aside.
    EXPECT_FALSE(std::filesystem::exists(file("gameData").string() + ".bad"));
}

TEST_F(SaverTest, DamagedFileIsLoggedOnceCopiedAsideAndLeftAlone) {
    const std::string junk = "this is not a save file \xe2\x9c\x97";
    writeFile(file("gameData"), junk);
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_EQ(r.record, GameSd{});
    // An ASSERT, because the next line reads logs[0] and would run past the end of an empty list.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("gameData.json.bad"), std::string::npos) << logs[0];
    // The load copies the file and does not move it, so the same bytes are found in both places.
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
    // The outer encoding is valid, but the JSON inside stops after its first field.
    writeFile(file("SoundData"), base64Encode("{\"bgm\":0,"));
    EXPECT_EQ(saver.LoadChecked<SoundSd>("SoundData").status, LoadStatus::Damaged);
    // The cut text already holds bgm 0, yet the result has the default 1: a half-read record must
    // not leak into the returned one.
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
        // A break goes in after each 76 characters, first after index 75 and next after index 151.
        // The loader has to skip these and the final newline.
        if (i % 76 == 75) broken += "\r\n";
    }
    writeFile(file("gameData"), broken + "\n");
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.record, g);
}

TEST_F(SaverTest, EveryRecordRoundTripsThroughItsFile) {
    GameSd g;
    // Quotes, a backslash and a newline need escaping in JSON, and the Korean text takes several
    // bytes a character.
    g.user = "\"q\" \\ \n 한국어";
    // Both ends of the int range have to survive the way through text.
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
    // Saving by the constant and loading by the literal also pins the constant: with another id
    // this load would find no file and return defaults.
    EXPECT_EQ(saver.Load<ZazaSd>("zazaData"), z);
    // The same file read through the shared layout, as code that picks the toy at run time does.
    EXPECT_EQ(loadToyStats(saver, "Zaza").liv12, 900);
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, ToyWithoutRecordWritesNoFile) {
    // Starts at a value the call must not leave, so the Missing below is known to have been set by
    // loadToyStats.
    LoadStatus st = LoadStatus::Loaded;
    // Unlike a plain Load of a missing file, this writes no defaults, because the toy has no
    // record to write them to.
    EXPECT_EQ(loadToyStats(saver, "Zeki", &st), ToyStatSd{});
    EXPECT_EQ(st, LoadStatus::Missing);
    EXPECT_FALSE(saveToyStats(saver, "Zeki", ToyStatSd{}));
    EXPECT_FALSE(saveToyStats(saver, "Nobody", ToyStatSd{}));
    // The toy's name and its file's id are spelled differently: "Mattew" is stored in
    // matthewData.json.
    EXPECT_TRUE(saveToyStats(saver, "Mattew", ToyStatSd{}));
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    // Listing the whole folder shows that the two refused saves left nothing under any name. With
    // a single entry the order of the listing does not matter.
    EXPECT_EQ(files, std::vector<std::string>{"matthewData.json"});
}

TEST_F(SaverTest, FailedWriteIsReportedAndKeepsTheOldFileWhole) {
    GameSd g;
    g.userName = "kept";
    ASSERT_TRUE(saver.Save(g, "gameData"));
    const std::string before = readFile(file("gameData"));
    // A file size limit of a few bytes makes every write fail, whoever runs the test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // Lowering the soft limit alone lets the old value be put back without special rights. With
    // SIGXFSZ ignored, a write beyond 4 bytes returns an error instead of ending the process.
    tiny.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &tiny);
    g.userName = "lost";
    // The result is stored and the limit restored before anything is checked, since the limit
    // holds for the whole process, including the test's own output to files.
    const bool saved = saver.Save(g, "gameData");
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("gameData"), std::string::npos);
    // The failure has to happen before the old file is touched, so its bytes are the same as
    // before the attempt.
    EXPECT_EQ(readFile(file("gameData")), before);
    EXPECT_EQ(saver.Load<GameSd>("gameData").userName, "kept");
    // A failed write also has to remove its own partly written file.
    EXPECT_EQ(temporaryFiles(dir.path()), 0);
}

TEST_F(SaverTest, SaveLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(saver.Save(SoundSd{}, "SoundData"));
    // The first save creates the file and the second replaces an existing one; both ways have to
    // clean up.
    ASSERT_TRUE(saver.Save(SoundSd{}, "SoundData"));
    EXPECT_EQ(temporaryFiles(dir.path()), 0);
}

// Two stores on one folder, as two game processes would be, saving one record over and over: every
// save lands and every load finds a whole file.
TEST(Saver, TwoStoresOnOneFolderNeverWriteIntoEachOthersTemporaryFile) {
    TempFolder dir;
    // Atomic because both threads count into them.
    std::atomic<int> failedSaves{0}, badLoads{0};
    auto run = [&](const std::string& name) {
        // Each thread builds its own store, so the two share the folder and nothing in memory.
        Saver s({dir.path(), {}, {}}, [](const std::string&) {});
        GameSd g;
        g.userName = name;
        for (int i = 0; i < 150; ++i) {
            g.GTN = i;
            if (!s.Save(g, "gameData")) ++failedSaves;
            // The record found may be the other thread's, so the status is checked and not the
            // content.
            if (s.LoadChecked<GameSd>("gameData").status != LoadStatus::Loaded) ++badLoads;
        }
    };
    // Two threads with 150 rounds each make 300 saves of the same id.
    std::thread a(run, "first"), b(run, "second");
    a.join();
    b.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(badLoads, 0);
    EXPECT_EQ(temporaryFiles(dir.path()), 0);
}

// A file that is there but cannot be read may hold the player's whole record: it is not missing, its
// defaults are not saved over it, and it stays where it is.
TEST_F(SaverTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver) {
    namespace fs = std::filesystem;
    // One way of making a file that exists but cannot be read; `make` puts it at the given path.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    std::vector<Case> cases = {
        {"a link that leads back to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        // Reading this from its start fails with an I/O error.
        {"a read that fails", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
    };
    if (::geteuid() != 0) // the system's owner reads everything
        cases.push_back({"no permission to read", [](const fs::path& p) {
                             writeFile(p, "eyJiZ20iOjAsInNmeCI6MH0=");
                             fs::permissions(p, fs::perms::none);
                         }});
    for (const auto& k : cases) {
        const fs::path p = file("SoundData");
        // Removing a link deletes the link and not its target, so the next case starts with a free
        // place.
        fs::remove(p);
        k.make(p);
        // The checks below look at the first and the last message of this case alone.
        logs.clear();
        auto r = saver.LoadChecked<SoundSd>("SoundData");
        EXPECT_EQ(r.status, LoadStatus::Unreadable) << k.what;
        EXPECT_EQ(r.record, SoundSd{}) << k.what;
        ASSERT_FALSE(logs.empty()) << k.what;
        EXPECT_NE(logs[0].find("cannot read"), std::string::npos) << k.what << ": " << logs[0];
        EXPECT_NE(logs[0].find("kept"), std::string::npos) << k.what;
        // Differs from the defaults, so this stands for a real change by the player and not for
        // defaults being written back.
        SoundSd changed;
        changed.bgm = 0;
        EXPECT_FALSE(saver.Save(changed, "SoundData")) << k.what;
        EXPECT_NE(logs.back().find("not saving"), std::string::npos) << k.what;
        std::error_code ec;
        // The link test comes first because exists() follows links and finds nothing behind one
        // that leads to itself.
        EXPECT_TRUE(fs::is_symlink(p, ec) || fs::exists(p, ec)) << k.what << ": the file is gone";
        if (fs::is_symlink(p, ec)) {
            EXPECT_NE(fs::read_symlink(p, ec), fs::path()) << k.what;
        } else {
            // The permissions are given back so that the test itself can read the file and compare
            // its content.
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(readFile(p), "eyJiZ20iOjAsInNmeCI6MH0=") << k.what;
        }
        EXPECT_EQ(temporaryFiles(dir.path()), 0) << k.what;
    }
    // Once the file reads again, saves go on.
    fs::remove(file("SoundData"));
    // Written past the store, as if the file had been repaired from outside.
    writeFile(file("SoundData"), "eyJiZ20iOjAsInNmeCI6MH0=");
    EXPECT_EQ(saver.LoadChecked<SoundSd>("SoundData").status, LoadStatus::Loaded);
    EXPECT_TRUE(saver.Save(SoundSd{}, "SoundData"));
}

TEST(DataFolderLock, ASecondProcessOnTheFolderIsStoppedWithAClearMessage) {
    TempFolder dir;
    writeFile(dir / "gameData.json.4242.7.tmp", "cut short"); // left by a write that was killed
    std::string error;
    auto first = DataFolderLock::acquire(dir.path(), error);
    ASSERT_TRUE(first) << error;
    // Taking the lock also clears temporary files left in the folder, which no running write can
    // own at that point.
    EXPECT_EQ(temporaryFiles(dir.path()), 0);
    // Another process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A failed expectation in the child would not reach the parent's test result, so the child
    // answers through its exit code.
    if (child == 0) {
        std::string e;
        auto second = DataFolderLock::acquire(dir.path(), e);
        // The message has to name the folder and the process holding it, which for the child is
        // its parent.
        const bool clear =
            !second && e.find("already using the data folder " + dir.path().string()) != std::string::npos &&
            e.find("process " + std::to_string(::getppid())) != std::string::npos;
        // _Exit runs no destructors. A normal return would remove the parent's folder through the
        // child's copy of `dir`.
        std::_Exit(clear ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code means something only if the child ended by itself and was not killed by a
    // signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second process was not stopped clearly";
    // Another lock in this process is refused too; once the first goes, the folder is free.
    EXPECT_FALSE(DataFolderLock::acquire(dir.path(), error));
    EXPECT_NE(error.find("close it first"), std::string::npos) << error;
    first.reset();
    EXPECT_TRUE(DataFolderLock::acquire(dir.path(), error)) << error;
}

TEST(Saver, UnwritableFolderIsLoggedNotThrown) {
    TempFolder dir;
    // A plain file where a parent folder is needed makes creating the save folder fail, whatever
    // rights the user has.
    writeFile(dir / "plain-file", "x");
    std::vector<std::string> logs;
    Saver s({dir / "plain-file" / "saves", {}, {}}, [&](const std::string& m) { logs.push_back(m); });
    EXPECT_FALSE(s.Save(SoundSd{}, "SoundData"));
    EXPECT_EQ(s.Load<SoundSd>("SoundData"), SoundSd{}); // missing: defaults, and the write fails again
    // One message comes from the save and one from writing the defaults during the load; the
    // missing file itself adds none.
    EXPECT_EQ(logs.size(), 2u);
}

TEST_F(SaverTest, IdsThatAreNotPlainFileNamesAreRefused) {
    // Covers climbing out of the folder, both kinds of separator, and names that are empty or mean
    // a folder.
    for (const char* id : {"../escape", "a/b", "", "..", "c\\d"}) {
        EXPECT_FALSE(saver.Save(SoundSd{}, id)) << id;
        EXPECT_EQ(saver.LoadChecked<SoundSd>(id).status, LoadStatus::Unreadable) << id;
    }
    // This is where "../escape" would have landed if the id had simply been joined to the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.json"));
    // Five ids, each refused once by Save and once by LoadChecked, give ten messages.
    EXPECT_EQ(logs.size(), 10u);
}

TEST_F(SaverTest, NotificationsFollowSavesAndFoundFiles) {
    std::vector<std::string> saved, loaded;
    // The id arrives as a view, so it is copied into a string to be kept after the callback
    // returns.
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
    // The second folder has no file, so the default 1 comes back although the other store holds 0.
    EXPECT_EQ(sb.Load<SoundSd>("SoundData").bgm, 1);
    EXPECT_EQ(sa.Load<SoundSd>("SoundData").bgm, 0);
}

TEST(Saver, WithoutAFolderFilesLiveInMemory) {
    std::vector<std::string> logs;
    // With no folder given, the store keeps its files in memory.
    Saver s({}, [&](const std::string& m) { logs.push_back(m); });
    EXPECT_EQ(s.LoadChecked<SoundSd>("SoundData").status, LoadStatus::Missing);
    EXPECT_TRUE(s.inMemory());
    // The defaults of a missing record are written here just as they are on disk, with the same
    // text.
    EXPECT_EQ(s.fileText("SoundData"), "eyJiZ20iOjEsInNmeCI6MX0=");
    GameSd g;
    g.GTN = 3;
    ASSERT_TRUE(s.Save(g, "gameData"));
    EXPECT_EQ(s.Load<GameSd>("gameData").GTN, 3);
    // An empty folder joined with the file name would give a relative path, so the working folder
    // is checked for a stray file.
    EXPECT_FALSE(std::filesystem::exists("gameData.json"));
    EXPECT_FALSE(Saver({}, {}).fileText("gameData")); // another store shares nothing
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaverTest, AFolderInTheFilesPlaceIsUnreadableNotEmpty) {
    // On Linux a folder can be opened for reading and fails at the read itself, which could pass
    // for an empty file.
    std::filesystem::create_directory(file("gameData"));
    auto r = saver.LoadChecked<GameSd>("gameData");
    EXPECT_EQ(r.status, LoadStatus::Unreadable);
    EXPECT_EQ(r.record, GameSd{});
    EXPECT_EQ(logs.size(), 1u);
}
