/*
 * Sends mail through libcurl and runs the thread that keeps the store's outbox moving. That thread
 * passes the transport to the store's deliverMail, then sleeps for the poll interval or until stop
 * wakes it. sendSmtp builds a whole message in memory, and libcurl pulls it out piecewise through
 * readUpload. The mutex guards only the stop flag and is not held during a delivery.
 */
#include "services/backend/mail.h"

#include <curl/curl.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "services/backend/sqlite_service.h"

namespace backend {

void loadSmtpCredentials(const std::string& file, SmtpSettings& into) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the SMTP credentials file " + file);
    std::string user, password;
    std::getline(in, user);
    std::getline(in, password);
    // getline leaves the '\r' of a CRLF file in place. Only line endings are cut, so spaces stay
    // part of the password.
    auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    };
    trim(user);
    trim(password);
    if (user.empty() || password.empty())
        throw std::runtime_error("the SMTP credentials file " + file +
                                 " needs the user on its first line and the password on its second");
    // Assigned after both checks, so a throw leaves the caller's settings as they were.
    into.user = std::move(user);
    into.password = std::move(password);
}

namespace {

// Header values come from the store (an address the player typed, our own subjects): a line break in
// one would start a header of its own.
bool oneLine(const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos;
}

struct Upload {
    std::string text;
    std::size_t at = 0;
};

// libcurl calls this until it returns 0, which ends the message: 100 bytes with room for 64 go out
// as 64, 36, then 0.
std::size_t readUpload(char* out, std::size_t size, std::size_t n, void* user) {
    auto* up = static_cast<Upload*>(user);
    const std::size_t room = size * n;
    const std::size_t left = up->text.size() - up->at;
    const std::size_t take = left < room ? left : room;
    std::memcpy(out, up->text.data() + up->at, take);
    up->at += take;
    return take;
}

// "<addr>" for the envelope; the address is checked to be one line and bracket-free first.
std::string angle(const std::string& a) {
    return "<" + a + ">";
}

} // namespace

bool sendSmtp(const SmtpSettings& smtp, const std::string& to, const std::string& subject,
              const std::string& body, std::string& error) {
    if (!oneLine(to) || !oneLine(subject) || !oneLine(smtp.from) ||
        to.find_first_of("<>") != std::string::npos) {
        error = "an address or the subject holds a line break or an angle bracket";
        return false;
    }
    // A function-local static is initialised once even with several threads calling; a failed
    // start is remembered and not retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) {
        error = "libcurl cannot start";
        return false;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "libcurl has no handle";
        return false;
    }
    Upload up;
    // Lines of the body: CRLF, and a lone "." doubled by libcurl itself.
    std::string text = "From: " + angle(smtp.from) + "\r\nTo: " + angle(to) + "\r\nSubject: " + subject +
                       "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    // Expects body lines ending in a plain '\n' and adds the '\r' that SMTP requires.
    for (char c : body) {
        if (c == '\n') text += '\r';
        text += c;
    }
    text += "\r\n";
    up.text = std::move(text);
    curl_slist* rcpt = curl_slist_append(nullptr, angle(to).c_str());
    // libcurl keeps a pointer to the recipient list instead of copying it, so the list must live
    // until the transfer is over. String options are copied, which is why temporaries will do for
    // them.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, curl_slist_free_all);
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, smtp.url.c_str());
    // A server that offers STARTTLS is spoken to over TLS, with its certificate checked.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, angle(smtp.from).c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    if (!smtp.user.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, smtp.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, smtp.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // curl_easy_setopt is variadic and reads numbers as long, hence the cast here and the 1L
    // values.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(smtp.timeout.count()));
    // Keeps libcurl from using signals for timeouts, which matters when sending from a thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) return true;
    // The buffer stays empty when libcurl has no detail to add; the general text for the code is
    // used then.
    error = detail[0] ? detail : curl_easy_strerror(rc);
    return false;
}

MailSender::MailSender(SqliteService& store, MailTransport transport, std::chrono::milliseconds poll)
    : store_(store), transport_(std::move(transport)), poll_(poll) {}

MailSender::~MailSender() {
    stop();
}

// Call once: assigning over a running thread terminates the program, and after stop the flag stays
// set, so a new thread would leave at once.
void MailSender::start() {
    thread_ = std::thread([this] {
        std::unique_lock l(lock_);
        while (!stopping_) {
            l.unlock();
            store_.deliverMail(transport_);
            l.lock();
            // The flag is tested before sleeping, so a stop made during a delivery is not missed.
            wake_.wait_for(l, poll_, [&] { return stopping_; });
        }
    });
}

void MailSender::stop() {
    {
        std::lock_guard g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a delivery in progress to finish. The joinable test allows stop without start, and
    // the destructor's second call after an explicit stop.
    if (thread_.joinable()) thread_.join();
}

} // namespace backend
