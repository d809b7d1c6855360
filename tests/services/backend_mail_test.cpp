// Mail: the store's outbox goes out over SMTP to a throwaway server on loopback (aiosmtpd, started by
// the test so it can also take it away), and what the server got is read back from its mail folder.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <boost/asio.hpp>
#include <fstream>
#include <thread>

#include "services/backend/mail.h"
#include "services/backend_fixture.h"

extern char** environ;

using namespace betest;
using namespace std::chrono_literals;

namespace {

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

class Mail : public BackendTest {
  protected:
    void SetUp() override {
        if (!ThrowawaySmtp::available())
            GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps.sh)";
        BackendTest::SetUp();
        smtp = std::make_unique<ThrowawaySmtp>(dir / "mail");
        settings.url = smtp->url();
        settings.from = "noreply@toytactics.test";
        settings.timeout = 3000ms;
        ASSERT_TRUE(smtp->start());
    }
    void TearDown() override {
        smtp.reset();
        BackendTest::TearDown();
    }
    int deliver() {
        return service->deliverMail([this](const backend::OutgoingMail& m, std::string& error) {
            return backend::sendSmtp(settings, m.to, m.subject, m.body, error);
        });
    }
    // A player with an ID and an address who asked for a reset code.
    void askForCode(const char* id, const char* email) {
        auto c = newClient();
        ASSERT_TRUE(c->customSignUp(id, "first-pass").ok());
        ASSERT_TRUE(c->updateEmail(email).ok());
        ASSERT_TRUE(raw(backend::op::kResetPassword, "", {{"id", id}, {"email", email}}).ok());
    }
    static std::string codeIn(const std::string& mail) {
        const auto at = mail.find("30 minutes): ");
        if (at == std::string::npos) return {};
        const auto start = at + 13;
        return mail.substr(start, mail.find_first_of("\r\n", start) - start);
    }
    std::unique_ptr<ThrowawaySmtp> smtp;
    backend::SmtpSettings settings;
};

} // namespace

TEST_F(Mail, AResetCodeArrivesAndResetsThePassword) {
    askForCode("mara", "mara@example.com");
    EXPECT_EQ(deliver(), 1);
    EXPECT_TRUE(service->outbox().empty()); // sent: it leaves the queue
    const auto got = smtp->delivered();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("To: <mara@example.com>"), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("Subject: Password reset"), std::string::npos);
    const std::string code = codeIn(got[0]);
    ASSERT_EQ(code.size(), 12u) << got[0];
    ASSERT_TRUE(raw(backend::op::kConfirmPasswordReset, "",
                    {{"id", "mara"}, {"code", code}, {"password", "new-pass-1"}})
                    .ok());
    EXPECT_TRUE(raw(backend::op::kCustomLogin, "", {{"id", "mara"}, {"password", "new-pass-1"}}).ok());
    for (const auto& line : serverLog)
        EXPECT_EQ(line.find("mara@"), std::string::npos) << "an address in the log: " << line;
}

// With the server away a mail stays queued, logged, and waits longer after each failure; once the
// server is back it is delivered.
TEST_F(Mail, AMailStaysQueuedWhileTheServerIsDownAndGoesWhenItIsBack) {
    smtp->stop();
    askForCode("nils", "nils@example.com");
    EXPECT_EQ(deliver(), 0);
    ASSERT_EQ(service->outbox().size(), 1u);
    EXPECT_EQ(service->outbox()[0]["attempts"], 1);
    bool logged = false;
    for (const auto& line : serverLog)
        logged = logged || line.find("stays queued") != std::string::npos;
    EXPECT_TRUE(logged);
    ASSERT_TRUE(smtp->start());
    EXPECT_EQ(deliver(), 0) << "tried again before its wait is over";
    now += 11s;
    EXPECT_EQ(deliver(), 1);
    EXPECT_TRUE(service->outbox().empty());
    ASSERT_EQ(smtp->delivered().size(), 1u);
    EXPECT_FALSE(codeIn(smtp->delivered()[0]).empty());
}

// A line break in an address would add headers or recipients of the sender's choosing.
TEST_F(Mail, HeaderValuesWithLineBreaksAreRefusedUnsent) {
    for (const char* to : {"a@example.com\r\nBcc: b@example.com", "a@example.com>\nRCPT TO:<b@example.com"}) {
        SCOPED_TRACE(to);
        std::string error;
        EXPECT_FALSE(backend::sendSmtp(settings, to, "Your ID", "text", error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(smtp->delivered().empty());
}
