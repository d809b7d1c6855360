// Mail: the store's outbox goes out over SMTP to a throwaway server on loopback (aiosmtpd, started by
// the test so it can also take it away), and what the server got is read back from its mail folder.
#include "services/backend/mail.h"
#include "services/backend_fixture.h"
#include "tests/services/throwaway_smtp.h"

using namespace betest;
using namespace std::chrono_literals;
using servertest::resetCodeIn;
using servertest::ThrowawaySmtp;

namespace {

class Mail : public BackendTest {
  protected:
    void SetUp() override {
        TT_NEED_SMTP();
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
    const std::string code = resetCodeIn(got[0]);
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
    EXPECT_FALSE(resetCodeIn(smtp->delivered()[0]).empty());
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
