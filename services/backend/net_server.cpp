#include "services/backend/net_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "services/net/listener.h"
#include "services/net/tls.h"
#include "services/net/ws_session.h"

namespace backend {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

class Connection;

std::string idText(std::uint64_t id) {
    return "client " + std::to_string(id);
}

} // namespace

// The slow calls (password hashing) wait here for the few threads that run them. Addresses take turns,
// one call each, so a flood from many addresses gets its share of the threads and never all of them;
// a login of an ID that signed in before from the same address goes ahead of them all. The queue is
// bounded, overall and per address: past it a call is refused at once instead of waiting longer than
// the client would.
class SlowQueue {
  public:
    using Task = std::function<void()>;
    SlowQueue(std::size_t maxQueued, std::size_t maxPerAddress)
        : max_(maxQueued), maxPerAddress_(maxPerAddress) {}
    ~SlowQueue() { join(); }

    // `threads` serve everybody, known logins first; `knownThreads` serve known logins alone, so that
    // such a login waits for no sign-up's hash already under way, only for its own.
    void start(int threads, int knownThreads) {
        for (int i = 0; i < std::max(1, threads); ++i)
            threads_.emplace_back([this] { run(false); });
        for (int i = 0; i < knownThreads; ++i)
            threads_.emplace_back([this] { run(true); });
    }
    // Runs every task queued so far, then stops the threads.
    void join() {
        {
            std::lock_guard g(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        wakeKnown_.notify_all();
        for (auto& t : threads_)
            t.join();
        threads_.clear();
    }
    // False (and `task` dropped) when the queue has no room for it.
    bool push(const std::string& address, bool known, Task task) {
        {
            std::lock_guard g(lock_);
            // A known login finds room however many others wait: a flood fills the bound, and the
            // logins that go first have one of their own.
            if (known) {
                if (first_.size() >= max_) return false;
                first_.push_back(std::move(task));
            } else {
                if (queued_ >= max_) return false;
                auto& mine = byAddress_[address];
                if (mine.size() >= maxPerAddress_) return false;
                if (mine.empty()) turns_.push_back(address);
                mine.push_back(std::move(task));
            }
            ++queued_;
        }
        // Whichever comes first takes it; the other finds nothing and waits again.
        if (known) wakeKnown_.notify_one();
        wake_.notify_one();
        return true;
    }
    // An address and ID that signed in: its next logins go first. Only the newest are remembered.
    void remember(const std::string& key) {
        std::lock_guard g(lock_);
        if (known_.insert(key).second) order_.push_back(key);
        while (order_.size() > kRemembered) {
            known_.erase(order_.front());
            order_.pop_front();
        }
    }
    bool knows(const std::string& key) const {
        std::lock_guard g(lock_);
        return known_.count(key) != 0;
    }

  private:
    static constexpr std::size_t kRemembered = 100000;

    void run(bool knownOnly) {
        for (;;) {
            Task task;
            {
                std::unique_lock g(lock_);
                if (knownOnly) {
                    wakeKnown_.wait(g, [&] { return !first_.empty() || stopping_; });
                    if (first_.empty()) return;
                } else {
                    wake_.wait(g, [&] { return queued_ > 0 || stopping_; });
                    if (queued_ == 0) return;
                }
                if (!first_.empty()) {
                    task = std::move(first_.front());
                    first_.pop_front();
                } else {
                    const std::string address = std::move(turns_.front());
                    turns_.pop_front();
                    auto it = byAddress_.find(address);
                    task = std::move(it->second.front());
                    it->second.pop_front();
                    if (it->second.empty())
                        byAddress_.erase(it);
                    else
                        turns_.push_back(address); // its next call waits for every other address
                }
                --queued_;
            }
            task();
        }
    }

    const std::size_t max_, maxPerAddress_;
    mutable std::mutex lock_;
    std::condition_variable wake_, wakeKnown_;
    std::deque<Task> first_;
    std::deque<std::string> turns_;
    std::unordered_map<std::string, std::deque<Task>> byAddress_;
    std::size_t queued_ = 0;
    bool stopping_ = false;
    std::unordered_set<std::string> known_;
    std::deque<std::string> order_;
    std::vector<std::thread> threads_;
};

struct NetworkServer::Impl {
    Service& service;
    NetworkServerSettings settings;
    NetworkServerLog log;
    // Before the loop, so that it outlives it: the loop's last handlers, destroyed with it, hand their
    // connections' places back to the gate.
    netbase::ConnectionGate gate{settings.maxConnections, settings.maxPerAddress,
                                 settings.reserveForNewAddresses};
    // The network runs on one thread (so a connection's handlers need no strand); the service's calls
    // on the worker pool. The pool is declared after the loop so that it goes first.
    asio::io_context ioc{1};
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor{ioc};
    std::unique_ptr<netbase::AcceptLoop> accepting;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::thread_pool> pool;
    SlowQueue slowQueue{settings.maxSlowQueued, settings.maxSlowQueuedPerAddress};
    std::thread thread;
    std::atomic<std::uint16_t> boundPort{0};
    std::atomic<bool> stopping{false};

    mutable std::mutex lock;
    std::uint64_t nextId = 1;
    std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> live;
    Impl(Service& s, NetworkServerSettings st, NetworkServerLog l)
        : service(s), settings(std::move(st)), log(std::move(l)) {}

    void say(const std::string& line) const {
        if (log) log(line);
    }

    // A call that cannot throw: a service fault answers "500" and is logged by operation name only.
    Reply call(std::uint64_t client, const Request& r) {
        try {
            return service.call(r);
        } catch (const std::exception& e) {
            say(idText(client) + ": " + r.op + " failed: " + e.what());
        } catch (...) {
            say(idText(client) + ": " + r.op + " failed");
        }
        return Reply::fail("500", "server error");
    }

    void accept();
    void closeAll();
};

namespace {

// The service side of a connection: its calls, run one at a time in arrival order on the worker pool,
// and the chat membership it made. Apart from the I/O, which the stream-specific subclass does on the
// network thread.
class Connection {
  public:
    Connection(NetworkServer::Impl* server, std::uint64_t id) : server_(server), id_(id) {}
    virtual ~Connection() = default;

    std::uint64_t id() const { return id_; }
    virtual void start() = 0;
    virtual void stopNow() = 0; // any thread: closes it with "server stopping"
    // The owner of this connection, to keep it alive while a worker runs its calls.
    virtual std::shared_ptr<Connection> keepAlive() = 0;

  protected:
    // Network thread. False when the client has too many calls waiting.
    bool enqueue(std::uint64_t callId, Request r) {
        r.peerAddress = peer_;
        r.connection = id_;
        bool slow = false;
        {
            std::lock_guard g(lock_);
            if (closing_) return true;
            if (queue_.size() >= server_->settings.maxQueuedCalls) return false;
            queue_.push_back(Call{callId, std::move(r)});
            if (busy_) return true;
            busy_ = true;
            slow = server_->service.slow(queue_.front().request);
        }
        post(slow);
        return true;
    }

    // Network thread, once: the client is gone (or being closed). Calls not started yet are dropped;
    // the membership goes once the call under way, if any, is done.
    void markGone() {
        {
            std::lock_guard g(lock_);
            if (closing_) return;
            closing_ = true;
            if (busy_) return;
            busy_ = true;
        }
        post(false);
    }

    // Any thread: sends a reply text (dropped once the client is closed).
    virtual void deliver(std::string text) = 0;
    // Any thread: the client was answered "429" with this wait; its next messages are read after it.
    void holdReads(std::chrono::milliseconds wait) {
        const auto until =
            (std::chrono::steady_clock::now() + std::min(wait, server_->settings.slowQueueRetryAfter))
                .time_since_epoch()
                .count();
        auto held = readsHeldUntil_.load();
        while (held < until && !readsHeldUntil_.compare_exchange_weak(held, until)) {
        }
    }
    // Until when (steady clock ticks) no message of this client is read.
    std::atomic<std::chrono::steady_clock::rep> readsHeldUntil_{0};

    NetworkServer::Impl* server_; // outlives every connection: its threads are joined first
    const std::uint64_t id_;
    std::string peer_; // the client's address, set once the WebSocket is open

  private:
    struct Call {
        std::uint64_t id;
        Request request;
    };

    // Slow calls wait in the slow queue, the others run on the main pool, so a flood of sign-ups holds
    // up no other client's calls.
    void post(bool slow) {
        auto job = [self = keepAlive(), slow] {
            try {
                self->work(slow);
            } catch (const std::exception& e) { // the service's own faults are answered in call()
                self->server_->say(idText(self->id_) + ": " + e.what());
            }
        };
        if (!slow) {
            asio::post(*server_->pool, std::move(job));
            return;
        }
        bool known = false;
        {
            std::lock_guard g(lock_);
            if (!queue_.empty()) known = server_->slowQueue.knows(deviceKey(queue_.front().request));
        }
        if (server_->slowQueue.push(peer_, known, std::move(job))) return;
        // No room: the call is answered at once and the connection goes on with its next one.
        std::optional<Call> refused;
        {
            std::lock_guard g(lock_);
            if (!queue_.empty()) {
                refused = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        if (refused) {
            holdReads(server_->settings.slowQueueRetryAfter);
            deliver(wire::encodeReply(refused->id, Reply::tooMany("server busy: too many sign-ins waiting",
                                                                  server_->settings.slowQueueRetryAfter)));
        }
        asio::post(*server_->pool, [self = keepAlive()] { self->work(false); });
    }

    // Who signs in: the address and ID of a login or sign-up (empty for other calls).
    static std::string deviceKey(const Request& q) {
        if ((q.op != op::kCustomLogin && q.op != op::kCustomSignUp) || !q.args.is_object()) return {};
        auto id = q.args.find("id");
        if (id == q.args.end() || !id->is_string()) return {};
        return q.peerAddress + '\n' + id->get<std::string>();
    }

    // Worker thread: runs the waiting calls until none is left, then leaves chat if the client is gone.
    void work(bool onSlow) {
        for (;;) {
            std::optional<Call> next;
            bool leave = false, hop = false;
            {
                std::lock_guard g(lock_);
                if (closing_) {
                    queue_.clear();
                    leave = !left_;
                    left_ = true;
                    busy_ = false;
                } else if (queue_.empty()) {
                    busy_ = false;
                } else if (server_->service.slow(queue_.front().request) != onSlow) {
                    hop = true; // still busy: the other pool goes on in order
                } else {
                    next = std::move(queue_.front());
                    queue_.pop_front();
                }
            }
            if (hop) {
                post(!onSlow);
                return;
            }
            if (leave) leaveChat();
            if (!next) return;
            Reply r = server_->call(id_, next->request);
            if (r.status == "429")
                holdReads(std::chrono::milliseconds(r.json.value("retryAfterMs", std::int64_t{0})));
            track(next->request, r);
            deliver(wire::encodeReply(next->id, r));
        }
    }

    // Worker thread (one at a time per connection): notes the session this client joined chat with.
    // Whose membership it is lives in the store (the server and connection that made it), which all
    // servers sharing the database see.
    void track(const Request& q, const Reply& r) {
        if (!r.ok()) return;
        if (const std::string key = deviceKey(q); !key.empty()) server_->slowQueue.remember(key);
        if (q.op == op::kChatJoin)
            chatSession_ = q.session;
        else if ((q.op == op::kChatLeave || q.op == op::kLogout) && q.session == chatSession_)
            chatSession_.clear();
    }

    void leaveChat() {
        if (chatSession_.empty()) return;
        Request q{op::kChatLeave, chatSession_, Json{{"connectionGone", true}}};
        q.peerAddress = peer_;
        q.connection = id_;
        Reply r = server_->call(id_, q);
        chatSession_.clear();
        if (!r.ok()) return;
        if (r.json.value("kept", false))
            // The player joined again on a newer connection (here or on another server).
            server_->say(idText(id_) + ": chat membership kept (made again elsewhere)");
        else if (!r.json.value("channel", std::string()).empty())
            server_->say(idText(id_) + ": left its chat channel");
    }

    std::mutex lock_;
    std::deque<Call> queue_;
    bool busy_ = false;    // a worker runs (or is about to run) this connection's calls
    bool closing_ = false; // no more calls; the next worker run leaves chat
    bool left_ = false;
    std::string chatSession_; // worker side only
};

template <bool Tls> using LinkBase = netbase::WsSession<netbase::Stream<Tls>, std::string>;

template <bool Tls> class Link : public Connection, public LinkBase<Tls> {
    using Base = LinkBase<Tls>;
    using Base::close;
    using Base::closing;
    using Base::drop;
    using Base::gone;
    using Base::push;
    using Base::say;
    using Base::ws_;

  public:
    Link(tcp::socket socket, NetworkServer::Impl* server, std::uint64_t id,
         netbase::ConnectionGate::Ticket ticket)
        : Link(std::move(socket), server, id, std::move(ticket), std::bool_constant<Tls>{}) {}

    void start() override {
        // While it is silent a newcomer may take its place: it is closed as if its time were up.
        ticket_.evictable([weak = std::weak_ptr<Link>(self())] {
            if (auto link = weak.lock())
                asio::post(link->ws_.get_executor(), [link] {
                    if (!link->closing()) link->drop();
                });
        });
        this->handshakeTls([self = self()] { self->accept(); }, server_->settings.handshakeTimeout);
    }

    void stopNow() override { Base::shutdown(); }
    std::shared_ptr<Connection> keepAlive() override { return std::shared_ptr<Connection>(self(), this); }

  private:
    Link(tcp::socket socket, NetworkServer::Impl* server, std::uint64_t id,
         netbase::ConnectionGate::Ticket ticket, std::true_type)
        : Connection(server, id),
          Base(idText(id), server->log, limits(server), std::move(socket), *server->tls),
          ticket_(std::move(ticket)) {}
    Link(tcp::socket socket, NetworkServer::Impl* server, std::uint64_t id,
         netbase::ConnectionGate::Ticket ticket, std::false_type)
        : Connection(server, id), Base(idText(id), server->log, limits(server), std::move(socket)),
          ticket_(std::move(ticket)) {}

    // A client that sends calls but reads no replies would have them pile up.
    static netbase::OutputLimits limits(const NetworkServer::Impl* server) {
        return {server->settings.maxQueuedCalls + 1, server->settings.maxQueuedReplyBytes};
    }

    std::shared_ptr<Link> self() { return std::static_pointer_cast<Link>(this->shared_from_this()); }

    void accept() {
        const auto& s = server_->settings;
        // Until the WebSocket is open a client gets a short time: a connection that says nothing
        // holds a place somebody else could use.
        const auto started = std::chrono::steady_clock::now() - opened_;
        const auto left = std::max<std::chrono::milliseconds>(
            std::chrono::milliseconds(1),
            s.handshakeTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(started));
        this->configure(s.maxRequestBytes, s.idleTimeout, "toytactics-backend", left);
        ws_.async_accept([self = self()](beast::error_code ec) {
            if (ec) {
                // A flood's silent sockets fail by the thousand: one line per address now and then.
                long unlogged = 0;
                if (self->server_->gate.logNow(self->from_, unlogged))
                    self->say(idText(self->id_) + " from " + self->from_.to_string() +
                              ": handshake failed: " + ec.message() +
                              (unlogged > 0 ? " (and " + std::to_string(unlogged) +
                                                  " more refused or failed from there since the last report)"
                                            : std::string()));
                self->drop();
                return;
            }
            self->ticket_.settle();
            {
                std::lock_guard g(self->server_->lock);
                self->server_->live[self->id_] = self->keepAlive();
            }
            beast::error_code e;
            const auto from = beast::get_lowest_layer(self->ws_).socket().remote_endpoint(e);
            self->peer_ = e ? "unknown" : from.address().to_string();
            self->say(idText(self->id_) + " connected" +
                      (e ? std::string() : " from " + from.address().to_string()));
            self->read();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = self()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                close("message over " + std::to_string(server_->settings.maxRequestBytes) + " bytes");
            else
                gone(ec == websocket::error::closed ? "closed by the client"
                                                    : "connection lost: " + ec.message());
            return;
        }
        if (closing()) return;
        // A client told to wait and asking again at once (a flood does, thousands of times a second)
        // has its message taken up, and its next one read, once its wait is over: meanwhile it costs
        // the server nothing.
        const auto held = std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(readsHeldUntil_.load()));
        if (held > std::chrono::steady_clock::now()) {
            if (!pause_) pause_.emplace(ws_.get_executor());
            pause_->expires_at(held);
            pause_->async_wait([self = self()](beast::error_code e) {
                if (!e && !self->closing()) self->onRead({});
            });
            return;
        }
        if (!ws_.got_text()) {
            close("binary message");
            return;
        }
        auto data = buffer_.cdata();
        std::optional<std::uint64_t> callId;
        std::string error;
        auto request = wire::decodeRequest(
            std::string_view(static_cast<const char*>(data.data()), data.size()), callId, error);
        buffer_.consume(buffer_.size());
        if (!request) {
            if (!callId) {
                close(error);
                return;
            }
            // Answerable: the id pairs the refusal with the call.
            if (!push(wire::encodeReply(*callId, Reply::fail("400", error)))) return;
        } else if (!enqueue(*callId, std::move(*request))) {
            close("over " + std::to_string(server_->settings.maxQueuedCalls) + " calls waiting");
            return;
        }
        read();
    }

    void deliver(std::string text) override {
        asio::post(ws_.get_executor(),
                   [self = self(), text = std::move(text)]() mutable { self->push(std::move(text)); });
    }

    void forgotten() override {
        {
            std::lock_guard g(server_->lock);
            server_->live.erase(id_);
        }
        markGone();
    }

    std::optional<asio::steady_timer> pause_; // while its reads are held
    netbase::ConnectionGate::Ticket ticket_;
    // Known before the handshake, for the log of one that fails.
    const asio::ip::address from_ = [this] {
        beast::error_code ec;
        const auto at = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        return ec ? asio::ip::address{} : at.address();
    }();
    beast::flat_buffer buffer_;
    const std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
};

} // namespace

void NetworkServer::Impl::accept() {
    accepting = std::make_unique<netbase::AcceptLoop>(acceptor, log, [this](tcp::socket sock) {
        if (stopping) return;
        netbase::ConnectionGate::Ticket ticket =
            gate.admitSocket(sock, [this](const std::string& m) { say(m); });
        if (!ticket) return;
        std::uint64_t id = 0;
        {
            std::lock_guard g(lock);
            id = nextId++;
        }
        std::shared_ptr<Connection> c;
        if (tls)
            c = std::make_shared<Link<true>>(std::move(sock), this, id, std::move(ticket))->keepAlive();
        else
            c = std::make_shared<Link<false>>(std::move(sock), this, id, std::move(ticket))->keepAlive();
        c->start();
    });
    accepting->start();
}

void NetworkServer::Impl::closeAll() {
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard g(lock);
        for (auto& [id, w] : live)
            if (auto c = w.lock()) all.push_back(std::move(c));
    }
    for (auto& c : all)
        c->stopNow();
}

NetworkServer::NetworkServer(Service& service, NetworkServerSettings settings, NetworkServerLog log)
    : impl_(std::make_unique<Impl>(service, std::move(settings), std::move(log))) {}

NetworkServer::~NetworkServer() {
    stop();
}

std::uint16_t NetworkServer::start() {
    auto& s = impl_->settings;
    impl_->tls = netbase::serverTls(s.address, s.tlsCert, s.tlsKey, "session tokens");
    const bool tls = impl_->tls.has_value();
    impl_->boundPort = netbase::listen(impl_->acceptor, s.address, s.port);
    impl_->pool.emplace(static_cast<std::size_t>(std::max(1, s.workers)));
    impl_->slowQueue.start(s.slowWorkers, s.knownLoginWorkers);
    impl_->work.emplace(asio::make_work_guard(impl_->ioc));
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] {
        for (;;) {
            try {
                impl->ioc.run();
                return;
            } catch (const std::exception& e) { // one connection's fault stops no other
                impl->say(std::string("network thread: ") + e.what());
            }
        }
    });
    impl_->say("listening on " + s.address + ":" + std::to_string(impl_->boundPort.load()) +
               (tls ? " (TLS)" : ""));
    return impl_->boundPort;
}

void NetworkServer::stop() {
    if (!impl_ || !impl_->thread.joinable()) return;
    impl_->stopping = true;
    // Stop accepting and close every client; wait until the network thread has done it.
    std::promise<void> closed;
    asio::post(impl_->ioc, [impl = impl_.get(), &closed] {
        if (impl->accepting) impl->accepting->stop();
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->closeAll();
        asio::post(impl->ioc, [&closed] { closed.set_value(); });
    });
    closed.get_future().wait();
    // The calls under way and the chat leaves of the closed clients.
    impl_->pool->join();
    impl_->slowQueue.join();
    impl_->work.reset();
    // Give the close frames a moment, then stop whatever is left.
    auto timer = std::make_shared<asio::steady_timer>(impl_->ioc, std::chrono::milliseconds(100));
    timer->async_wait([impl = impl_.get(), timer](beast::error_code) { impl->ioc.stop(); });
    impl_->thread.join();
    impl_->say("stopped");
}

std::uint16_t NetworkServer::port() const {
    return impl_->boundPort;
}

std::size_t NetworkServer::connections() const {
    std::lock_guard g(impl_->lock);
    return impl_->live.size();
}

} // namespace backend
