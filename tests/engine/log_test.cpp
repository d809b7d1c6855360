/*
 * Checks the three stages of logging: the in-memory ring of recent entries, the file that rotates
 * by size, and the sink that sends each line to a file, stdout or stderr by its level. The ring
 * test needs no disk. The others share a fixture that gives each test its own temporary folder and
 * removes it afterwards. Most of them close the writer before reading its file back, and console
 * output is caught in temporary streams that the test opens and closes itself.
 */
#include "engine/log.h"
#include "engine/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace eng;

std::vector<std::string> messages(const Log& log) {
    std::vector<std::string> out;
    for (const LogEntry& e : log.entries())
        out.push_back(e.message);
    return out;
}

// Seven writes into a capacity of three leave m5 to m7, and indexing, back(), count and contains
// must all see just those, oldest first.
TEST(LogRing, KeepsTheNewestEntriesInOrderWhenFull) {
    Log log;
    log.capacity = 3;
    for (int i = 1; i <= 7; ++i)
        log.info("m" + std::to_string(i));
    EXPECT_EQ(messages(log), (std::vector<std::string>{"m5", "m6", "m7"}));
    EXPECT_EQ(log.entries()[0].message, "m5");
    EXPECT_EQ(log.entries().back().message, "m7");
    EXPECT_EQ(log.count(LogKind::Log), 3);
    EXPECT_FALSE(log.contains("m4"));

    // The capacity can change between writes: growing keeps everything, shrinking keeps the newest.
    log.capacity = 5;
    log.info("m8");
    log.info("m9");
    EXPECT_EQ(messages(log), (std::vector<std::string>{"m5", "m6", "m7", "m8", "m9"}));
    // Setting the capacity drops nothing by itself here; the next write does the trimming. Five
    // entries plus m10 come down to the newest two, m9 and m10.
    log.capacity = 2;
    log.warning("m10");
    EXPECT_EQ(messages(log), (std::vector<std::string>{"m9", "m10"}));
    log.clear();
    EXPECT_TRUE(log.entries().empty());
    log.error("again");
    EXPECT_EQ(messages(log), (std::vector<std::string>{"again"}));
}

// SetUp clears the folder but does not create it, so a test either makes it or relies on the
// writer to do so. The process id and test name in the path keep test runs going on at the same
// time apart.
class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tt_log_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The stream is still open, so pending output is flushed before rewinding. c is an int because
    // EOF must differ from every byte value. The caller keeps the stream and has to close it.
    static std::string readAll(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;)
            s.push_back(static_cast<char>(c));
        return s;
    }
    fs::path dir;
};

TEST_F(LogFileTest, RotationKeepsTheFolderBoundedAndTheNewestLines) {
    const fs::path path = dir / "logs" / "game.log"; // the folder is made when missing
    {
        LogFile f(path, 100, 2);
        ASSERT_TRUE(f.ok()) << f.error();
        for (int i = 0; i < 60; ++i)
            f.write("line " + std::to_string(i) + " of the log");
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "logs")) {
        names.insert(e.path().filename().string());
        EXPECT_LE(fs::file_size(e.path()), 100u) << e.path();
    }
    EXPECT_EQ(names, (std::set<std::string>{"game.log", "game.log.1", "game.log.2"}));
    const std::string newest = read(path), older = read(dir / "logs" / "game.log.1");
    EXPECT_NE(newest.find("line 59 of the log\n"), std::string::npos);
    EXPECT_EQ(newest.find("line 0 "), std::string::npos);
    // Files run oldest to newest: game.log.1 ends where game.log starts.
    const auto lastOld = older.rfind("line ");
    const int lastOldNumber = std::stoi(older.substr(lastOld + 5));
    EXPECT_EQ(newest.rfind("line " + std::to_string(lastOldNumber + 1) + " ", 0), 0u) << newest;

    // Reopening appends (a restart keeps the last session's lines) and counts the existing size.
    LogFile again(path, 100, 2);
    // The file already holds five lines, 95 bytes, and this one adds 14. Were the existing size
    // not counted, the file would grow to 109 bytes and break the limit checked below.
    again.write("after restart");
    // The writer is still open here, so the line must reach the file without waiting for it to
    // close.
    EXPECT_NE(read(path).find("after restart"), std::string::npos);
    EXPECT_LE(fs::file_size(path), 100u);
}

TEST_F(LogFileTest, UnwritablePlaceIsReportedNotFatal) {
    fs::create_directories(dir);
    // A regular file stands where the log's folder would have to be, so opening fails whatever
    // rights the user running the test has.
    std::ofstream(dir / "taken") << "a file, not a folder";
    LogSinkSettings s;
    s.file = dir / "taken" / "x.log";
    std::FILE* err = std::tmpfile();
    s.err = err;
    LogSink sink(s);
    EXPECT_FALSE(sink.fileError().empty());
    sink.write(LogLevel::Error, "still shown");
    EXPECT_NE(readAll(err).find("still shown"), std::string::npos);
    std::fclose(err);
}

TEST_F(LogFileTest, LevelsDecideWhereALineGoes) {
    // level is the sink's threshold and line the level of the message; the last three fields say
    // where it should appear. An error that passes goes to stderr even with the console off, and
    // not to stdout. A warning reaches stdout only when the console is on, and nowhere when the
    // threshold is Error.
    struct Case {
        LogLevel level;
        bool console;
        LogLevel line;
        bool inFile, onStdout, onStderr;
    };
    const Case cases[] = {
        {LogLevel::Info, false, LogLevel::Info, true, false, false},
        {LogLevel::Info, false, LogLevel::Error, true, false, true},
        {LogLevel::Info, false, LogLevel::Debug, false, false, false},
        {LogLevel::Info, true, LogLevel::Warning, true, true, false},
        {LogLevel::Error, true, LogLevel::Warning, false, false, false},
        {LogLevel::Error, true, LogLevel::Error, true, false, true},
        {LogLevel::Debug, true, LogLevel::Debug, true, true, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(k);
        LogSinkSettings s;
        s.level = c.level;
        s.consoleOnStdout = c.console;
        // k goes up only after SCOPED_TRACE has taken it, so a failure's trace number matches the
        // file name of its case.
        s.file = dir / ("case" + std::to_string(k++) + ".log");
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        s.out = out;
        s.err = err;
        {
            LogSink sink(s);
            sink.write(c.line, "the message");
        }
        const std::string file = read(s.file);
        EXPECT_EQ(file.find("the message") != std::string::npos, c.inFile) << file;
        if (c.inFile) {
            EXPECT_NE(file.find(std::string(" ") + logLevelName(c.line) + " the message"), std::string::npos);
        }
        EXPECT_EQ(readAll(out).find("the message") != std::string::npos, c.onStdout);
        EXPECT_EQ(readAll(err).find("the message") != std::string::npos, c.onStderr);
        std::fclose(out);
        std::fclose(err);
    }
    EXPECT_EQ(parseLogLevel("warning"), LogLevel::Warning);
    EXPECT_FALSE(parseLogLevel("loud"));
    EXPECT_EQ(levelOf(LogKind::Exception), LogLevel::Error);
    EXPECT_EQ(levelOf(LogKind::Assert), LogLevel::Error);
}

TEST_F(LogFileTest, ThreadsLoggingAtOnceWriteWholeLines) {
    LogSinkSettings s;
    s.file = dir / "threads.log";
    s.maxBytes = 4096; // rotates many times while the threads write
    {
        LogSink sink(s);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&sink, t] {
                for (int i = 0; i < 200; ++i)
                    sink.write(LogLevel::Info, "thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        // The threads use the sink by reference, so they must be joined before it goes out of
        // scope; destroying a thread that is still joinable would also end the program.
        for (auto& th : threads)
            th.join();
    }
    std::istringstream in(read(s.file));
    int lines = 0;
    // Rotation has discarded many of the 800 lines, so their number can't be checked. Instead each
    // line left must contain the level and the start of a message, which the tail of a split line
    // would lack.
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_NE(line.find(" info thread "), std::string::npos) << line;
    EXPECT_GT(lines, 0);
}

} // namespace
