// Child processes for the tests that run the game and its servers as a user starts them: a child with
// its stdout and stderr in files, and a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace childkit {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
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
    // `env`: extra NAME=value entries on top of this process's environment.
    Process(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir,
            const std::vector<std::string>& env = {}) {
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
        std::vector<std::string> envText(env);
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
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

// The port a server printed in "listening on 127.0.0.1:<port>"; 0 when it did not.
inline std::uint16_t printedPort(Process& server) {
    if (!server.waitForOutput("listening on 127.0.0.1:", std::chrono::seconds(30))) return 0;
    std::smatch m;
    const std::string text = server.out();
    if (!std::regex_search(text, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"))) return 0;
    return static_cast<std::uint16_t>(std::stoi(m[1].str()));
}

// The last `n` lines of a process's output: where it says what went wrong.
inline std::string lastLines(const std::string& text, int n) {
    std::size_t from = text.size();
    for (int i = 0; i <= n && from > 0; ++i) {
        const std::size_t nl = text.rfind('\n', from - 1);
        if (nl == std::string::npos) return text;
        from = nl;
    }
    return from < text.size() ? text.substr(from + 1) : std::string();
}

// 64 random hex digits: a key file's text for a server the test starts.
inline std::string randomKeyHex() {
    std::random_device rd;
    std::string hex;
    for (int i = 0; i < 64; ++i)
        hex += "0123456789abcdef"[rd() % 16];
    return hex;
}

} // namespace childkit
