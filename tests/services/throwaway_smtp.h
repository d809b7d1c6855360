// A throwaway SMTP server on loopback for tests: Debian's aiosmtpd, run as a child process the test
// can stop and start again, keeping every mail it takes as a file.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace servertest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An SMTP server on a loopback port that keeps every mail it takes as a file in `folder`/new.
class ThrowawaySmtp {
  public:
    explicit ThrowawaySmtp(fs::path folder) : folder_(std::move(folder)) {
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port_ = a.local_endpoint().port();
    }
    ~ThrowawaySmtp() { stop(); }
    // Debian's python3-aiosmtpd belongs to the system's Python, whatever else is first on the PATH.
    static constexpr const char* kPython = "/usr/bin/python3";
    static bool available() {
        return std::system((std::string(kPython) + " -c 'import aiosmtpd' 2>/dev/null").c_str()) == 0;
    }
    bool start() {
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        const std::string dir = folder_.string();
        const char* argv[] = {"python3",   "-m",           "aiosmtpd", "-n",
                              "-l",        listen.c_str(), "-c",       "aiosmtpd.handlers.Mailbox",
                              dir.c_str(), nullptr};
        if (posix_spawn(&pid_, kPython, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return false;
        for (int i = 0; i < 200; ++i) { // until it answers
            boost::asio::io_context ioc;
            boost::asio::ip::tcp::socket s(ioc);
            boost::system::error_code ec;
            s.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
            if (!ec) return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
    // Every mail the server has taken, as received.
    std::vector<std::string> delivered() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_ / "new", ec)) {
            std::ifstream in(e.path());
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
        }
        return out;
    }

  private:
    fs::path folder_;
    std::uint16_t port_ = 0;
    pid_t pid_ = 0;
};

// Why a mail test cannot run, or empty when it can: aiosmtpd is missing. scripts/test.sh requires it
// (TT_TEST_SMTP_REQUIRED), so there a missing one fails the test instead of skipping it.
inline std::string smtpMissing(bool& required) {
    required = std::getenv("TT_TEST_SMTP_REQUIRED") != nullptr;
    return ThrowawaySmtp::available() ? std::string{} : "python3-aiosmtpd is not installed (scripts/deps.sh)";
}
#define TT_NEED_SMTP()                                                                                       \
    do {                                                                                                     \
        bool required_ = false;                                                                              \
        if (const std::string why_ = servertest::smtpMissing(required_); !why_.empty()) {                    \
            if (required_) FAIL() << why_;                                                                   \
            GTEST_SKIP() << why_;                                                                            \
        }                                                                                                    \
    } while (0)

// The reset code in a delivered reset mail; empty when there is none.
inline std::string resetCodeIn(const std::string& mail) {
    const std::string mark = "30 minutes): ";
    const auto at = mail.find(mark);
    if (at == std::string::npos) return {};
    const auto start = at + mark.size();
    return mail.substr(start, mail.find_first_of("\r\n", start) - start);
}

} // namespace servertest
