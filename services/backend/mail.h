// The back end's outgoing mail (ID reminders, reset codes) over SMTP. The store's outbox stays the
// durable queue: a MailSender takes the mails that are due from it, hands each to the SMTP server and
// removes it once the server has taken it; a mail the server refuses or cannot be reached for stays
// queued, is logged, and is tried again later, each time after a longer wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace backend {

class SqliteService;

struct SmtpSettings {
    // smtp://host:port (STARTTLS whenever the server offers it) or smtps://host:port (TLS from the start).
    std::string url;
    std::string from; // the sender address
    // Sign-in to the server, read from a file (never from the command line, never logged); both empty =
    // none.
    std::string user, password;
    std::chrono::milliseconds timeout{15000}; // one mail's whole exchange
};

// "user" on the first line and "password" on the second; throws std::runtime_error naming the file
// (never its content) when it cannot be read or lacks either line.
void loadSmtpCredentials(const std::string& file, SmtpSettings& into);

// One mail out; false with `error` set (never holding the password) when the server did not take it.
bool sendSmtp(const SmtpSettings& smtp, const std::string& to, const std::string& subject,
              const std::string& body, std::string& error);

// A mail taken from the outbox to be sent.
struct OutgoingMail {
    std::int64_t id = 0;
    std::string to, subject, body;
    std::int64_t attempts = 0;
};
using MailTransport = std::function<bool(const OutgoingMail&, std::string& error)>;

// Sends the store's due mails on a thread of its own, every `poll` and at once after start.
class MailSender {
  public:
    MailSender(SqliteService& store, MailTransport transport,
               std::chrono::milliseconds poll = std::chrono::seconds(2));
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;
    void start();
    void stop();

  private:
    SqliteService& store_;
    MailTransport transport_;
    std::chrono::milliseconds poll_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace backend
