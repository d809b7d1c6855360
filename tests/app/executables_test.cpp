// The game and the two servers run as separate processes, as a user or an operator starts them.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A temporary folder of this test's own.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("tt_exe_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A child process with its stdout and stderr in files.
class Process {
  public:
    Process(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir) {
        out_ = dir / ("out" + std::to_string(counter));
        err_ = dir / ("err" + std::to_string(counter++));
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) pid_ = -1;
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            wait(std::chrono::seconds(10));
        }
    }
    // The exit code, or -1 when the process did not end in time (it is then killed).
    int wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        if (pid_ <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done_) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                done_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                done_ = true;
                code_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return code_;
    }
    void signal(int sig) const { ::kill(pid_, sig); }
    // Waits until stdout holds `text`; false after `limit` or when the process ended first.
    bool waitForOutput(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (out().find(text) != std::string::npos) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return out().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

  private:
    static inline int counter = 0;
    pid_t pid_ = -1;
    bool done_ = false;
    int code_ = -1;
    fs::path out_, err_;
};

struct Executable {
    const char* name;
    const char* path;
};
const Executable kExecutables[] = {
    {"toytactics", TT_GAME_EXE}, {"toytactics-backend", TT_BACKEND_EXE}, {"toytactics-rooms", TT_ROOMS_EXE}};

TEST(CommandLines, HelpGoesToStdoutAndExitsZero) {
    TempDir tmp;
    for (const Executable& e : kExecutables) {
        SCOPED_TRACE(e.name);
        for (const char* flag : {"--help", "-h"}) {
            Process p(e.path, {flag}, tmp.path);
            EXPECT_EQ(p.wait(), 0);
            const std::string out = p.out();
            EXPECT_NE(out.find("Usage: " + std::string(e.name)), std::string::npos) << out;
            // Every option is explained, the shared ones included.
            for (const char* option : {"--log-level", "--log-file", "--help"})
                EXPECT_NE(out.find(option), std::string::npos) << option;
            EXPECT_EQ(p.err(), "");
        }
    }
}

TEST(CommandLines, EveryRefusalExitsTwoWithAReason) {
    TempDir tmp;
    std::ofstream(tmp.path / "cert.pem") << "not checked before the key is";
    struct Case {
        const char* exe; // nullptr: all three
        std::vector<std::string> args;
        std::vector<std::string> reason; // parts of stderr
    };
    const std::string cert = (tmp.path / "cert.pem").string();
    const Case cases[] = {
        {nullptr, {"--bogus", "x"}, {"unknown option '--bogus'"}},
        {nullptr, {"stray"}, {"unknown option 'stray'"}},
        {nullptr, {"--log-level", "loud"}, {"--log-level", "loud"}},
        {nullptr, {"--log-level"}, {"--log-level"}},
        {nullptr, {"--log-file="}, {"--log-file", "missing"}},
        {TT_ROOMS_EXE, {"--port", "70000"}, {"--port", "70000", "not in range"}},
        {TT_ROOMS_EXE, {"--port", "many"}, {"--port", "many"}},
        {TT_ROOMS_EXE, {"--port"}, {"--port"}},
        {TT_ROOMS_EXE, {"--threads", "0"}, {"--threads"}},
        {TT_ROOMS_EXE, {"--rate", "-1"}, {"--rate"}},
        {TT_ROOMS_EXE, {"--busy-poll=maybe"}, {"--busy-poll"}},
        {TT_BACKEND_EXE, {"--port", "70000"}, {"--port", "70000", "not in range"}},
        {TT_BACKEND_EXE, {"--workers", "65"}, {"--workers"}},
        {TT_BACKEND_EXE, {"--max-clients", "0"}, {"--max-clients"}},
        {TT_BACKEND_EXE, {"--tls-cert", cert}, {"--tls-cert", "--tls-key"}},
        {TT_BACKEND_EXE, {"--tls-cert", "/no/such.pem", "--tls-key", "/no/such.pem"}, {"--tls-cert"}},
        {TT_BACKEND_EXE, {"--seed-data", "/no/such/folder"}, {"--seed-data"}},
        {TT_GAME_EXE, {"--seed", "-3"}, {"--seed"}},
        {TT_GAME_EXE, {"--after", "nan"}, {"--after", "seconds"}},
        {TT_GAME_EXE, {"--size", "720"}, {"--size", "WIDTHxHEIGHT"}},
        {TT_GAME_EXE, {"--screenshot", "a.png"}, {"--after"}},
        {TT_GAME_EXE, {"--seed-data", "/no/such/folder"}, {"--seed-data"}},
    };
    for (const Case& c : cases) {
        for (const Executable& e : kExecutables) {
            if (c.exe && std::string(c.exe) != e.path) continue;
            SCOPED_TRACE(std::string(e.name) + " " + c.args.front());
            Process p(e.path, c.args, tmp.path);
            EXPECT_EQ(p.wait(), 2);
            const std::string err = p.err();
            EXPECT_EQ(err.rfind(std::string(e.name) + ": ", 0), 0u) << err;
            for (const std::string& part : c.reason)
                EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
            EXPECT_NE(err.find("--help"), std::string::npos) << err;
            EXPECT_EQ(p.out(), "");
        }
    }
}

// Each server starts from its command line, logs to its folder and stops cleanly on SIGTERM.
TEST(ServerLogs, ServersLogToTheirFolderAndStopOnSigterm) {
    TempDir tmp;
    struct Case {
        const char* exe;
        const char* logName;
    };
    for (const Case& c :
         {Case{TT_ROOMS_EXE, "toytactics-rooms.log"}, Case{TT_BACKEND_EXE, "toytactics-backend.log"}}) {
        SCOPED_TRACE(c.logName);
        const fs::path folder = tmp.path / c.logName;
        Process p(c.exe, {"--port", "0", "--folder", folder.string()}, tmp.path);
        ASSERT_TRUE(p.waitForOutput("listening on 127.0.0.1:")) << p.out() << p.err();
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0) << p.err();
        const std::string log = readFile(folder / "logs" / c.logName);
        EXPECT_NE(log.find(" info listening on 127.0.0.1:"), std::string::npos) << log;

        // At --log-level error the informational lines stay out of the file and the console.
        const fs::path quiet = tmp.path / (std::string("quiet-") + c.logName);
        Process q(c.exe, {"--port", "0", "--folder", quiet.string(), "--log-level", "error"}, tmp.path);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0) << q.err();
        EXPECT_EQ(q.out().find("listening"), std::string::npos);
        EXPECT_EQ(readFile(quiet / "logs" / c.logName).find("listening"), std::string::npos);
    }
}

TEST(ServerLogs, AFailedStartIsAnErrorOnStderrAndInTheLog) {
    TempDir tmp;
    // The first server holds a port; a second one on the same port cannot start.
    Process first(TT_ROOMS_EXE, {"--port", "0", "--folder", (tmp.path / "a").string()}, tmp.path);
    ASSERT_TRUE(first.waitForOutput("listening on 127.0.0.1:"));
    const std::string out = first.out();
    const std::string port = out.substr(out.find("127.0.0.1:") + 10, 5);
    const std::string portDigits = port.substr(0, port.find_first_not_of("0123456789"));
    Process second(TT_ROOMS_EXE, {"--port", portDigits, "--folder", (tmp.path / "b").string()}, tmp.path);
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.err().find(" error cannot start"), std::string::npos) << second.err();
    EXPECT_NE(readFile(tmp.path / "b" / "logs" / "toytactics-rooms.log").find(" error cannot start"),
              std::string::npos);
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
}

// The game's own log reaches a file in its data folder, and its errors reach stderr too.
TEST(GameLog, HeadlessRunWritesTheLogFileAndShowsErrors) {
    TempDir tmp;
    const fs::path data = tmp.path / "player";
    Process ok(TT_GAME_EXE, {"--headless", "--after", "0.5", "--data-dir", data.string()}, tmp.path);
    EXPECT_EQ(ok.wait(), 0) << ok.err();
    const std::string log = readFile(data / "logs" / "toytactics.log");
    EXPECT_NE(log.find(" info toytactics starting"), std::string::npos) << log;
    EXPECT_NE(log.find(" info toytactics stopped (exit 0)"), std::string::npos) << log;
    EXPECT_EQ(log.find(" error "), std::string::npos) << log;

    // Seed data without the charts: the game says why on stderr and in the file, and still runs.
    fs::create_directories(tmp.path / "empty-seed");
    const fs::path data2 = tmp.path / "player2";
    Process bad(TT_GAME_EXE,
                {"--headless", "--after", "0.2", "--data-dir", data2.string(), "--seed-data",
                 (tmp.path / "empty-seed").string(), "--log-file", (tmp.path / "own.log").string()},
                tmp.path);
    EXPECT_EQ(bad.wait(), 0);
    EXPECT_NE(bad.err().find(" error the toy stats could not be read"), std::string::npos) << bad.err();
    EXPECT_NE(readFile(tmp.path / "own.log").find(" error the toy stats could not be read"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(data2 / "logs" / "toytactics.log")); // --log-file took its place
}

// An installed copy, moved to another prefix after installing, starts and finds its seed data and
// libraries relative to itself.
TEST(InstalledCopy, StartsFromAMovedTemporaryPrefix) {
    TempDir tmp;
    const fs::path first = tmp.path / "first", moved = tmp.path / "moved";
    {
        Process install(TT_CMAKE_COMMAND, {"--install", TT_BUILD_DIR, "--prefix", first.string()}, tmp.path);
        ASSERT_EQ(install.wait(std::chrono::seconds(300)), 0) << install.err();
    }
    fs::rename(first, moved);
    const fs::path bin = moved / "bin";
    ASSERT_TRUE(fs::exists(moved / "share" / "toytactics" / "backend" / "charts" / "toy_static.csv"));
    for (const char* exe : {"toytactics", "toytactics-backend", "toytactics-rooms"}) {
        SCOPED_TRACE(exe);
        Process help((bin / exe).string(), {"--help"}, tmp.path);
        EXPECT_EQ(help.wait(), 0) << help.err();
        EXPECT_NE(help.out().find("Usage:"), std::string::npos);
        // The seed data named in --help is the installed one.
        if (std::string(exe) != "toytactics-rooms") {
            EXPECT_NE(help.out().find((moved / "share" / "toytactics").string()), std::string::npos)
                << help.out();
        }
    }
    // The back end seeds its store from the installed data, and the game reads its charts from it.
    Process backend((bin / "toytactics-backend").string(),
                    {"--port", "0", "--folder", (tmp.path / "db").string()}, tmp.path);
    ASSERT_TRUE(backend.waitForOutput("listening on")) << backend.err();
    backend.signal(SIGTERM);
    EXPECT_EQ(backend.wait(), 0) << backend.err();
    Process game((bin / "toytactics").string(),
                 {"--headless", "--after", "0.5", "--data-dir", (tmp.path / "p").string()}, tmp.path);
    EXPECT_EQ(game.wait(), 0) << game.err();
    const std::string log = readFile(tmp.path / "p" / "logs" / "toytactics.log");
    EXPECT_NE(log.find("seed data " + (moved / "share" / "toytactics").string()), std::string::npos) << log;
    EXPECT_EQ(log.find(" error "), std::string::npos) << log;
}

} // namespace
