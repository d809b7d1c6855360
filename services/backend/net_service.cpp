/*
 * Sends requests to a back-end server as JSON text over a WebSocket and hands each reply to the
 * callback waiting under its id. A call is encoded on the caller's thread, then posted to one
 * network thread, which owns the waiting calls, the connection and the timers; that is why those
 * carry no locks. A connection resolves, connects and shakes hands, then reports opening, messages
 * and loss to its owner, which matches replies, moves to another server or fails the calls. The
 * blocking call is the asynchronous one plus a future, so it has to come from a different thread.
 */
#include "services/backend/net_service.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/net/tls.h"

namespace backend {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Both the status and the error name must match, so a "503" that a server sends with another error
// name is not taken for a lost connection.
bool isNoConnection(const Reply& r) {
    return !r.ok() && r.status == kNoConnectionStatus && r.error == kNoConnectionError;
}

namespace {

Reply noConnection(std::string why) {
    return Reply::fail(kNoConnectionStatus, std::move(why), kNoConnectionError);
}

// Nesting deeper than any call needs is refused before parsing: deep nesting costs stack in whatever
// walks the value afterwards.
constexpr int kMaxDepth = 64;

// Counts open braces and brackets in one pass without recursion, leaving out those inside strings,
// so a text value such as "[[[" adds nothing. With the limit at 64, the 64th open level passes and
// the 65th returns true.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is: an escaped quote does
            // not end the string, and a doubled backslash does not escape the quote behind it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return true;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return false;
}

// The text as a JSON object, or null with `error` set.
std::optional<Json> parseObject(std::string_view text, std::string& error) {
    if (tooDeep(text)) {
        error = "message nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    // The false turns parse exceptions off: malformed text gives a discarded value, tested below,
    // instead of a throw.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "message is not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "message is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// The id must be a JSON integer, so 7 passes while 7.0, "7" and -1 do not. Reading it as signed
// first also refuses values from 2^63 up, which turn negative in that type.
std::optional<std::uint64_t> idOf(const Json& j) {
    auto it = j.find("id");
    if (it == j.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) return std::nullopt;
    return it->get<std::uint64_t>();
}

// A missing or null member reads as empty text and is no error; another type clears ok. The flag
// is never set back to true, so a caller can pass one flag through several reads and test it once
// at the end.
std::string textMember(const Json& j, const char* key, bool& ok) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) {
        ok = false;
        return {};
    }
    return it->get<std::string>();
}

} // namespace

namespace wire {

std::string encodeRequest(std::uint64_t id, const Request& r) {
    Json j(Json::value_t::object);
    j.emplace("id", id);
    j.emplace("op", r.op);
    j.emplace("session", r.session);
    j.emplace("args", r.args);
    // The replace handler substitutes invalid UTF-8, where the default one would throw; -1 keeps
    // the text on one line.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Request> decodeRequest(std::string_view text, std::optional<std::uint64_t>& id,
                                     std::string& error) {
    // Cleared first, so that an id left from an earlier message cannot pass for this one's.
    id.reset();
    auto j = parseObject(text, error);
    if (!j) return std::nullopt;
    // Set before the shape checks: a failure further down still leaves the caller an id to answer
    // to.
    id = idOf(*j);
    if (!id) {
        error = "request without a whole-number id";
        return std::nullopt;
    }
    bool ok = true;
    Request r;
    r.op = textMember(*j, "op", ok);
    r.session = textMember(*j, "session", ok);
    // A missing op arrives here as empty text and is refused, while a missing session passes as
    // empty.
    if (!ok || r.op.empty() || r.op.size() > 64) {
        error = "bad request: op must be a text of 1 to 64 bytes, session a text";
        return std::nullopt;
    }
    if (auto a = j->find("args"); a != j->end() && !a->is_null()) {
        if (!a->is_object()) {
            error = "bad request: args must be an object";
            return std::nullopt;
        }
        r.args = std::move(*a);
    }
    return r;
}

std::string encodeReply(std::uint64_t id, const Reply& r) {
    Json j(Json::value_t::object);
    j.emplace("id", id);
    j.emplace("success", r.success);
    j.emplace("status", r.status);
    j.emplace("error", r.error);
    j.emplace("message", r.message);
    j.emplace("json", r.json);
    // The member is written when either token is present, so replies without tokens carry no empty
    // pair. The encoded text then holds the tokens readable and must stay out of logs.
    if (!r.tokens.session.empty() || !r.tokens.refresh.empty())
        j.emplace("tokens",
                  Json{{"session", r.tokens.session.reveal()}, {"refresh", r.tokens.refresh.reveal()}});
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The id is written only once the reply has a usable id and a boolean success flag. A wrong type
// found after that still returns nullopt, but with the id set.
std::optional<Reply> decodeReply(std::string_view text, std::uint64_t& id, std::string& error) {
    auto j = parseObject(text, error);
    if (!j) return std::nullopt;
    auto i = idOf(*j);
    auto success = j->find("success");
    if (!i || success == j->end() || !success->is_boolean()) {
        error = "reply without an id or a success flag";
        return std::nullopt;
    }
    id = *i;
    bool ok = true;
    Reply r;
    r.success = success->get<bool>();
    r.status = textMember(*j, "status", ok);
    r.error = textMember(*j, "error", ok);
    r.message = textMember(*j, "message", ok);
    if (auto b = j->find("json"); b != j->end()) r.json = std::move(*b);
    // Absent tokens are normal, but a present member must be an object: null is refused here,
    // unlike in the text members.
    if (auto t = j->find("tokens"); t != j->end()) {
        if (!t->is_object())
            ok = false;
        else {
            r.tokens.session = Secret(textMember(*t, "session", ok));
            r.tokens.refresh = Secret(textMember(*t, "refresh", ok));
        }
    }
    if (!ok) {
        error = "reply with a field of the wrong type";
        return std::nullopt;
    }
    return r;
}

} // namespace wire

namespace {

// What a connection reports to the service; all on the network thread.
struct LinkEvents {
    virtual ~LinkEvents() = default;
    // The pointer serves as an identity to compare, so that the receiver can ignore events from a
    // link it has already let go.
    virtual void linkOpen(const void* link) = 0;
    virtual void linkMessage(const void* link, std::string_view text) = 0;
    virtual void linkGone(const void* link, std::string why) = 0;
};

// Hides the TLS choice from the owner, which holds one pointer for either kind. close() ends a
// link silently; a failure the link finds itself is reported through linkGone().
class LinkBase {
  public:
    virtual ~LinkBase() = default;
    virtual void start(const tcp::resolver::results_type& results) = 0;
    virtual void send(std::string text) = 0; // queued until the connection is open
    virtual void close() = 0;
};

// One WebSocket connection, over TLS or not. Handlers keep the link alive; the events object outlives
// every link (the network thread is joined first).
template <bool Tls> class Link : public LinkBase, public std::enable_shared_from_this<Link<Tls>> {
    using Next = netbase::Stream<Tls>;

  public:
    // The settings and the events object are held by reference and must outlive the link. The
    // address is a copy of its own, since the owner may move on to another server while this
    // link's handlers still run.
    Link(asio::io_context& ioc, ssl::context* tls, const NetworkServiceSettings& s, ServerAddress to,
         LinkEvents& events)
        : ws_(makeStream(ioc, tls)), settings_(s), to_(std::move(to)), events_(events) {}

    void start(const tcp::resolver::results_type& results) override {
        auto& tcpStream = beast::get_lowest_layer(ws_);
        // One deadline for the whole opening: TCP, TLS and the WebSocket handshake.
        tcpStream.expires_after(settings_.connectTimeout);
        tcpStream.async_connect(
            results, [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                if (ec)
                    return self->fail("cannot reach the back-end service at " + self->where() + ": " +
                                      ec.message());
                beast::error_code ignored;
                // Lets a short request go out at once instead of being held back to be joined with
                // later ones. The connection works without the option, so an error is ignored.
                beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
                netbase::clientHandshakeTls(self->ws_, self->to_.host, [self](beast::error_code e) {
                    if (e)
                        return self->fail("TLS handshake with the back-end service failed: " + e.message());
                    self->handshake();
                });
            });
    }

    void send(std::string text) override {
        if (done_) return;
        outbox_.push_back(std::move(text));
        // A WebSocket stream allows one write at a time. Size 1 means the outbox was empty and no
        // write is under way; at 2 or more, the handler of the running write gets to this text in
        // its turn.
        if (open_ && outbox_.size() == 1) write();
    }

    void close() override {
        if (done_) return;
        // Set before the socket closes: the operations this aborts complete with an error, and
        // fail() then returns without reporting a loss the owner asked for.
        done_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

  private:
    static websocket::stream<Next> makeStream(asio::io_context& ioc, ssl::context* tls) {
        if constexpr (Tls)
            return websocket::stream<Next>(ioc, *tls);
        else
            return websocket::stream<Next>(ioc);
    }

    std::string where() const { return to_.host + ":" + std::to_string(to_.port); }

    void handshake() {
        ws_.async_handshake(where(), "/", [self = this->shared_from_this()](beast::error_code ec) {
            if (ec) return self->fail("back-end service handshake failed: " + ec.message());
            // The opening deadline would otherwise stay armed and cut the connection while in use.
            // From here on the WebSocket layer's own timeouts apply.
            beast::get_lowest_layer(self->ws_).expires_never();
            self->ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            // A bigger message ends the read with an error and is then handled like a lost
            // connection.
            self->ws_.read_message_max(self->settings_.maxReplyBytes);
            self->ws_.text(true);
            // Must come before linkOpen(): the owner sends its waiting calls from there, and
            // send() starts a write only on an open link.
            self->open_ = true;
            if (!self->outbox_.empty()) self->write();
            self->events_.linkOpen(self.get()); // may send: after the write above, never beside it
            self->read();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::closed) {
                    auto reason = self->ws_.reason();
                    return self->fail("closed by the back-end service" +
                                      (reason.reason.empty()
                                           ? std::string()
                                           : ": " + std::string(reason.reason.data(), reason.reason.size())));
                }
                return self->fail("connection to the back-end service lost: " + ec.message());
            }
            auto data = self->buffer_.cdata();
            if (self->done_) return;
            // The view points into buffer_, so it is valid only during this call; the buffer is
            // consumed right after.
            self->events_.linkMessage(self.get(),
                                      std::string_view(static_cast<const char*>(data.data()), data.size()));
            self->buffer_.consume(self->buffer_.size());
            // A bad reply closes the link from inside linkMessage(), so the flag is looked at
            // again before the next read.
            if (!self->done_) self->read();
        });
    }

    void write() {
        // The buffer refers to the text in the outbox without copying it, so the front stays there
        // until the handler pops it. Texts pushed meanwhile do not move it, as push_back on a
        // deque leaves its elements in place.
        ws_.async_write(asio::buffer(outbox_.front()),
                        [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec)
                                return self->fail("sending to the back-end service failed: " + ec.message());
                            self->outbox_.pop_front();
                            if (!self->outbox_.empty() && !self->done_) self->write();
                        });
    }

    // A read and a write can both fail on one broken connection. The first sets done_ through
    // close() and reports; the second finds it set and returns, so the owner hears of it once.
    void fail(std::string why) {
        if (done_) return;
        close();
        events_.linkGone(this, std::move(why));
    }

    websocket::stream<Next> ws_;
    const NetworkServiceSettings& settings_;
    const ServerAddress to_;
    LinkEvents& events_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    bool open_ = false, done_ = false;
};

} // namespace

struct NetworkService::Impl : LinkEvents {
    NetworkServiceSettings settings;
    // The hint of 1 says that one thread runs it. It is declared ahead of the timers, resolver and
    // link made on it, so that they are destroyed first.
    asio::io_context ioc{1};
    std::optional<ssl::context> tls;
    // Keeps run() from returning while nothing is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
    std::thread thread;
    // Atomic because callers on several threads take ids from it. The first id is 1 and each is
    // used once, so a late reply or timer cannot hit a newer call.
    std::atomic<std::uint64_t> lastId{0};
    std::atomic<bool> isOpen{false};
    std::atomic<bool> isReconnecting{false};

    // Network thread only.
    std::vector<ServerAddress> servers; // host:port first, then the fallbacks
    std::size_t current = 0;            // the server the link is to
    std::size_t untried = 0;            // servers still to try before calls fail for want of one
    std::shared_ptr<LinkBase> link;
    std::shared_ptr<tcp::resolver> resolver;
    Clock::time_point retryAfter{};
    Clock::time_point reconnectUntil{}; // while reconnecting: when to give up
    std::unique_ptr<asio::steady_timer> nextRound;
    std::string lastFailure;
    bool stopping = false;
    struct Waiting {
        std::function<void(Reply)> done;
        std::unique_ptr<asio::steady_timer> timer;
        std::string text; // kept while it may go to another server: until a connection takes it
    };
    std::map<std::uint64_t, Waiting> waiting;

    explicit Impl(NetworkServiceSettings s) : settings(std::move(s)) {
        if (settings.tls) tls.emplace(netbase::clientTls(settings.caFile));
        // At least one server exists from here on, so servers[current] and size() - 1 hold without
        // fallbacks too.
        servers.push_back({settings.host, settings.port});
        servers.insert(servers.end(), settings.fallbacks.begin(), settings.fallbacks.end());
    }

    std::string where() const { return servers[current].host + ":" + std::to_string(servers[current].port); }

    void say(const std::string& line) const {
        if (settings.log) settings.log("backend network: " + line);
    }

    // The entry is erased before the callback runs. If a reply and a timeout both come, the second
    // finds no entry and returns, so done runs once.
    void finish(std::uint64_t id, Reply r) {
        auto it = waiting.find(id);
        if (it == waiting.end()) return;
        auto done = std::move(it->second.done);
        waiting.erase(it);
        if (done) done(std::move(r));
    }

    void failAll(const std::string& why) {
        // The entries are moved out before the callbacks run, so the loop does not walk the live
        // map. Their timers are destroyed with them, and the aborted timer handlers return on the
        // error.
        auto all = std::move(waiting);
        waiting.clear();
        for (auto& [id, w] : all)
            if (w.done) w.done(noConnection(why));
    }

    void submit(std::uint64_t id, std::string text, std::function<void(Reply)> done) {
        if (stopping) {
            done(noConnection("the back-end connection is closed"));
            return;
        }
        // Entry and timer come before any connecting, so the time spent on lookups and on trying
        // servers counts towards the call's timeout.
        auto& w = waiting[id];
        w.done = std::move(done);
        w.timer = std::make_unique<asio::steady_timer>(ioc, settings.callTimeout);
        // Captures the id and not w, since the entry may be gone when the timer fires.
        w.timer->async_wait([this, id](beast::error_code ec) {
            if (ec) return;
            finish(id, noConnection("no reply from the back-end service within " +
                                    std::to_string(settings.callTimeout.count()) +
                                    " ms (the call may still have been done)"));
        });
        if (!link) {
            // Shortly after a failed round the call gets that round's last error without a new
            // attempt. finish() erases the entry w refers to, so w must not be used after it.
            if (Clock::now() < retryAfter) {
                finish(id, noConnection(lastFailure));
                return;
            }
            // connect() takes the current server itself, so with three servers two are left to
            // try.
            untried = servers.size() - 1;
            connect();
        }
        if (isOpen)
            link->send(std::move(text));
        else
            w.text = std::move(text); // sent once the link opens, to whichever server it reaches
    }

    void connect() {
        const ServerAddress& to = servers[current];
        if (settings.tls)
            link = std::make_shared<Link<true>>(ioc, &*tls, settings, to, *this);
        else
            link = std::make_shared<Link<false>>(ioc, nullptr, settings, to, *this);
        resolver = std::make_shared<tcp::resolver>(ioc);
        // The handler holds the link and the resolver, which keeps both alive during the lookup.
        // If the owner has dropped the link by then, as shutdown() does, the two pointers differ
        // and the result is ignored.
        resolver->async_resolve(to.host, std::to_string(to.port),
                                [this, l = link, r = resolver,
                                 host = to.host](beast::error_code ec, tcp::resolver::results_type results) {
                                    if (l != link) return;
                                    if (ec)
                                        return linkGone(l.get(),
                                                        "cannot resolve " + host + ": " + ec.message());
                                    l->start(results);
                                });
    }

    void linkOpen(const void* l) override {
        if (l != link.get()) return;
        isOpen = true;
        isReconnecting = false;
        say("connected to " + where());
        // Map order sends the calls by rising id. Emptying the text as it is handed over marks the
        // call as sent, so it cannot go out a second time.
        for (auto& [id, w] : waiting)
            if (!w.text.empty()) link->send(std::exchange(w.text, {}));
    }

    void linkMessage(const void* l, std::string_view text) override {
        if (l != link.get()) return;
        std::uint64_t id = 0;
        std::string error;
        auto r = wire::decodeReply(text, id, error);
        if (!r) {
            // A server that speaks something else: nothing more from it can be trusted.
            link->close();
            // close() reports nothing, so the loss is handled here directly: the waiting calls
            // fail and, with fallbacks, the next server is tried.
            linkGone(l, "bad reply from the back-end service: " + error);
            return;
        }
        auto it = waiting.find(id);
        if (it == waiting.end()) return; // timed out already
        it->second.timer->cancel();
        finish(id, std::move(*r));
    }

    void linkGone(const void* l, std::string why) override {
        if (l != link.get()) return;
        // Whether the link had been open decides what follows: calls sent on it must fail, while
        // calls that never left can go to another server.
        const bool wasOpen = isOpen.exchange(false);
        link.reset();
        say(why);
        lastFailure = why;
        if (wasOpen) {
            // What was sent on it may have been done: those calls fail, and the caller decides. The next
            // server is connected to at once, so the player's next call does not wait for it.
            failAll(why);
            // With a single server nothing is reconnected here; retryAfter stays as it was, so the
            // loss itself does not hold the next call back from connecting.
            if (servers.size() > 1 && !stopping) {
                // Leaves out the lost server and the one connected to below: of three servers one
                // remains, of two none. The size check above keeps this from wrapping below zero.
                untried = servers.size() - 2;
                current = (current + 1) % servers.size();
                isReconnecting = true;
                reconnectUntil = Clock::now() + settings.reconnectFor;
                say("trying " + where());
                connect();
            }
            return;
        }
        // Never opened, so nothing waiting was sent yet: it goes to the next server, while one is left.
        if (untried > 0 && !stopping) {
            --untried;
            current = (current + 1) % servers.size();
            say("trying " + where());
            connect();
            return;
        }
        // The next round starts one past the server that just failed; with one server the index
        // comes back to 0.
        current = (current + 1) % servers.size();
        // Rounds never follow each other without a pause, whatever retryDelay says.
        const Clock::duration pause =
            std::max<Clock::duration>(settings.retryDelay, std::chrono::milliseconds(100));
        // Another round is planned only if its pause ends before the deadline. With the default
        // 1000 ms pause and 15000 ms limit, a round failing 13.9 s after the loss gets another,
        // one failing at 14 s does not.
        if (isReconnecting && !stopping && Clock::now() + pause < reconnectUntil) {
            // Another round after a pause; what waits keeps waiting, each call within its own timeout.
            nextRound = std::make_unique<asio::steady_timer>(ioc, pause);
            nextRound->async_wait([this](beast::error_code ec) {
                // A call handed over during the pause may have started a connection already; a
                // second one would replace its link.
                if (ec || stopping || link) return;
                untried = servers.size() - 1;
                connect();
            });
            return;
        }
        // No server could be reached: not tried again at once by every call.
        isReconnecting = false;
        // Until this time submit() answers new calls with lastFailure instead of connecting.
        retryAfter = Clock::now() + settings.retryDelay;
        failAll(why);
    }

    void shutdown() {
        // Set first, so that a call handed over from one of the callbacks below is refused by
        // submit() and does not open a new connection.
        stopping = true;
        if (nextRound) nextRound->cancel();
        if (link) link->close();
        link.reset();
        isOpen = false;
        isReconnecting = false;
        failAll("the back-end connection is closed");
    }
};

NetworkService::NetworkService(NetworkServiceSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {
    impl_->thread = std::thread([impl = impl_.get()] {
        // run() can be entered again after a handler has thrown. It returns normally once the
        // destructor stops the context, and that ends the thread.
        for (;;) {
            try {
                impl->ioc.run();
                return;
            } catch (const std::exception& e) { // a fault in one handler stops no other call
                impl->say(std::string("network thread: ") + e.what());
            }
        }
    });
}

NetworkService::~NetworkService() {
    // Posted, because the state that shutdown() changes belongs to the network thread. The
    // destructor must not run in a completion: that thread would have to join itself.
    asio::post(impl_->ioc, [impl = impl_.get()] {
        impl->shutdown();
        impl->ioc.stop();
    });
    impl_->thread.join();
    // The handlers of what was just closed, so that the connection goes while everything it uses is
    // still here; a name lookup still running is simply dropped.
    impl_->resolver.reset();
    // A stopped context runs nothing until it is restarted. poll() then runs the handlers that are
    // ready and returns without waiting for others.
    impl_->ioc.restart();
    impl_->ioc.poll();
}

void NetworkService::callAsync(Request request, std::function<void(Reply)> done) {
    const std::uint64_t id = ++impl_->lastId;
    std::string text = wire::encodeRequest(id, request);
    // Measures the encoded text, so JSON escapes and the id count too: 425984 bytes still go out,
    // 425985 are answered "413".
    if (text.size() > kMaxRequestBytes) {
        // Never sent: the server would close the connection for it.
        Reply r = Reply::fail("413", "request of " + std::to_string(text.size()) +
                                         " bytes is over the limit of " + std::to_string(kMaxRequestBytes));
        // Posted and not called in place, so that done runs on the network thread here as well and
        // never inside callAsync().
        asio::post(impl_->ioc, [done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
        return;
    }
    asio::post(impl_->ioc,
               [impl = impl_.get(), id, text = std::move(text), done = std::move(done)]() mutable {
                   impl->submit(id, std::move(text), std::move(done));
               });
}

Reply NetworkService::call(const Request& request) {
    // Waiting here would block the very thread that has to deliver the reply.
    if (impl_->ioc.get_executor().running_in_this_thread())
        return noConnection("a synchronous back-end call from the network thread");
    // Shared with the callback, so that an answer coming after the wait below has given up still
    // has a promise to set.
    auto promise = std::make_shared<std::promise<Reply>>();
    auto reply = promise->get_future();
    callAsync(request, [promise](Reply r) { promise->set_value(std::move(r)); });
    // The network thread answers every call by its timeout; this bound only guards against a stuck thread.
    if (reply.wait_for(impl_->settings.callTimeout + std::chrono::seconds(5)) != std::future_status::ready)
        return noConnection("no reply from the back-end service in time");
    return reply.get();
}

bool NetworkService::connected() const {
    return impl_->isOpen;
}

bool NetworkService::reconnecting() const {
    return impl_->isReconnecting;
}

} // namespace backend
