#include "services/rooms/relay_server.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/container/small_vector.hpp>

#include "services/net/listener.h"
#include "services/net/relay_ticket.h"
#include "services/net/tls.h"
#include "services/net/ws_session.h"
#include "services/rooms/protocol.h"
#include "services/rooms/redis_directory.h"
#include "services/rooms/room_core.h"

namespace rooms {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

class Session;

// Messages per second of one client: a token bucket for the rate limit and a one-second window for the
// hard cap.
struct RateGate {
    double rate = 0, burst = 0, cap = 0;
    double tokens = 0;
    Clock::time_point last{}, windowStart{};
    long inWindow = 0;
    long droppedInWindow = 0;

    enum class Verdict { Pass, Drop, Close };
    Verdict admit(Clock::time_point now) {
        if (cap > 0) {
            if (now - windowStart >= std::chrono::seconds(1)) {
                windowStart = now;
                inWindow = 0;
                droppedInWindow = 0;
            }
            if (++inWindow > cap) return Verdict::Close;
        }
        if (rate > 0) {
            if (last == Clock::time_point{}) {
                last = now;
                tokens = burst;
            }
            tokens = std::min(burst, tokens + rate * std::chrono::duration<double>(now - last).count());
            last = now;
            if (tokens < 1) return Verdict::Drop;
            tokens -= 1;
        }
        return Verdict::Pass;
    }
};

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// One encoded message, shared by all its recipients. Its place in each recipient's line is taken under
// the room lock (so both players of a room see the same order); the text is written after the lock is
// released, and a recipient writes nothing past a message whose text is not ready yet.
struct Outbound {
    std::string text;
    std::atomic<bool> ready{false};
};

} // namespace

struct RelayServer::Impl {
    ServerSettings settings;
    ServerLog log;
    // One event loop per thread, each client's connection on one of them: the threads share no queue
    // (a shared one was their main point of contention) and a client needs no strand, since one thread
    // runs all its handlers. Only a message handed to a client on another loop crosses over.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::ssl::context> tls; // set: every connection is TLS
    tcp::acceptor acceptor;
    std::size_t nextLoop = 0; // the acceptor's loop only
    std::unique_ptr<netbase::AcceptLoop> accepting;
    netbase::ConnectionGate gate{settings.maxConnections, settings.maxPerAddress};
    std::vector<std::thread> threads;
    std::atomic<std::uint16_t> boundPort{0};
    std::atomic<bool> stopping{false};

    // The room rules and the session table, under one lock (sessions may run on several threads). Only
    // the rules and the places in the recipients' lines are taken under it: parsing the request before
    // and encoding what it sends out after run outside, in parallel on the server's threads.
    mutable std::mutex lock;
    RoomCore core{[this](std::span<const ClientId> to, const Message& m) { deliver(to, m); }};
    std::unordered_map<ClientId, std::weak_ptr<Session>> sessions;
    ClientId nextId = 1;
    std::unique_ptr<RedisDirectory> directory; // shared rooms; its own lock, taken inside `lock` too
    std::unique_ptr<asio::steady_timer> leaseTimer;

    // Messages the rules handed out under `lock`, to encode and send once it is released.
    struct Pending {
        std::shared_ptr<Outbound> out;
        Message message;
        boost::container::small_vector<std::shared_ptr<Session>, 2> to;
    };
    std::vector<Pending>* batch = nullptr; // under `lock`: where deliver() collects

    // Runs `f` on the rules under the lock, then encodes and sends what it handed out.
    template <class F> auto withCore(F&& f) {
        std::vector<Pending> out;
        struct Flush {
            Impl* impl;
            std::vector<Pending>& out;
            ~Flush() { impl->send(out); }
        } flush{this, out};
        // The rules take a microsecond or two per request: wait that long for a busy lock before
        // sleeping on it, since waking a sleeping thread costs far more and lines the others up.
        bool got = lock.try_lock();
        for (int i = 0; i < 2000 && !got; ++i) {
            spinPause();
            got = lock.try_lock();
        }
        if (!got) lock.lock();
        std::lock_guard g(lock, std::adopt_lock);
        batch = &out;
        struct Unset {
            std::vector<Pending>*& b;
            ~Unset() { b = nullptr; }
        } unset{batch};
        return f(core);
    }

    static std::vector<std::unique_ptr<asio::io_context>> makeLoops(int threads) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, threads); ++i)
            out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }

    Impl(ServerSettings s, ServerLog l)
        : settings(std::move(s)), log(std::move(l)), loops(makeLoops(settings.threads)),
          acceptor(*loops.front()) {}

    void say(const std::string& line) {
        if (log) log(line);
    }

    // Why a hello is refused: with a session key, it needs a valid ticket for the player it names.
    std::string refusal(const Message& hello) const {
        if (settings.sessionKey.empty()) return {};
        return netbase::ticketRefusal(netbase::checkRelayTicket(hello.ticket, settings.sessionKey, hello.name,
                                                                netbase::WallClock::now()));
    }

    void deliver(std::span<const ClientId> to, const Message& m); // called under `lock`
    void send(std::vector<Pending>& out);                         // called after `lock` is released
    void accept();
    void closeAll();
    void openDirectory();
    void renewLeases();
};

namespace {

// A client as the server's tables and deliveries see it, whichever stream it is on.
class Session {
  public:
    virtual ~Session() = default;
    virtual void reserve(std::shared_ptr<Outbound> out) = 0;
    virtual void kick() = 0;
    virtual void shutdown() = 0;
};

template <bool Tls> using SessionBase = netbase::WsSession<netbase::Stream<Tls>, std::shared_ptr<Outbound>>;

template <bool Tls> class Link final : public Session, public SessionBase<Tls> {
    using Base = SessionBase<Tls>;
    using Base::close;
    using Base::closing;
    using Base::configure;
    using Base::drop;
    using Base::gone;
    using Base::name;
    using Base::push;
    using Base::say;
    using Base::ws_;

  public:
    // `tls`: the server's TLS context, for a TLS stream.
    template <class... TlsContext>
    Link(tcp::socket socket, RelayServer::Impl* server, ClientId id, netbase::ConnectionGate::Ticket ticket,
         TlsContext&... tls)
        : Base("client " + std::to_string(id), server->log,
               {server->settings.maxQueuedMessages, server->settings.maxQueuedBytes}, std::move(socket),
               tls...),
          server_(server), id_(id), ticket_(std::move(ticket)) {
        const auto& s = server_->settings;
        gate_.rate = s.rateLimitPerSecond;
        gate_.burst = std::max(s.rateBurst, s.rateLimitPerSecond);
        gate_.cap = s.hardCapPerSecond;
    }

    ClientId id() const { return id_; }

    void start() {
        this->handshakeTls([self = me()] { self->accept(); });
    }

    // Under the server's lock: takes this message's place in the client's line.
    void reserve(std::shared_ptr<Outbound> out) override {
        std::lock_guard g(lineLock_);
        line_.push_back(std::move(out));
    }

    // Any thread, after a reserved message got its text: has the client's loop send whatever is ready. One
    // flush at a time is posted; it takes every ready message at once.
    void kick() override {
        {
            std::lock_guard g(lineLock_);
            if (flushPosted_) return;
            flushPosted_ = true;
        }
        asio::post(ws_.get_executor(), [self = me()] { self->flush(); });
    }

    void shutdown() override { Base::shutdown(); }

  private:
    std::shared_ptr<Link> me() { return std::static_pointer_cast<Link>(this->shared_from_this()); }

    void accept() {
        auto self = me();
        configure(server_->settings.maxMessageBytes, server_->settings.idleTimeout, "toytactics-rooms");
        ws_.async_accept([self](beast::error_code ec) {
            if (ec) {
                self->say(self->name() + ": handshake failed: " + ec.message());
                self->drop();
                return;
            }
            self->server_->withCore([&](RoomCore& core) {
                self->server_->sessions[self->id_] = self;
                core.addClient(self->id_);
            });
            self->read();
        });
    }

    void read() {
        ws_.async_read(buffer_, [self = me()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec) {
            std::string why =
                ec == websocket::error::message_too_big
                    ? "message over " + std::to_string(server_->settings.maxMessageBytes) + " bytes"
                : ec == websocket::error::closed ? "closed by the client"
                                                 : "connection lost: " + ec.message();
            if (ec == websocket::error::message_too_big)
                close(why);
            else
                gone(why);
            return;
        }
        if (closing()) return;
        auto verdict = gate_.admit(Clock::now());
        if (verdict == RateGate::Verdict::Close) {
            close("over the hard cap of " + std::to_string(static_cast<long>(gate_.cap)) +
                  " messages per second");
            return;
        }
        if (verdict == RateGate::Verdict::Drop) {
            if (gate_.droppedInWindow++ == 0) say(name() + ": over the rate limit, dropping messages");
            buffer_.consume(buffer_.size());
            read();
            return;
        }
        auto data = buffer_.cdata();
        std::string_view text(static_cast<const char*>(data.data()), data.size());
        std::string error;
        auto m = decode(text, error);
        buffer_.consume(buffer_.size());
        if (!m) {
            close(error);
            return;
        }
        if (m->kind == Kind::Hello) {
            if (auto why = server_->refusal(*m); !why.empty()) {
                close("refused: " + why);
                return;
            }
        }
        bool ok = server_->withCore([&](RoomCore& core) { return core.handle(id_, std::move(*m)); });
        if (!ok) {
            close(std::string("unexpected message kind \"") + kindWord(m->kind) + "\"");
            return;
        }
        read();
    }

    // On the client's loop: moves the ready front of the line to the write queue.
    void flush() {
        std::deque<std::shared_ptr<Outbound>> ready;
        {
            std::lock_guard g(lineLock_);
            flushPosted_ = false;
            while (!line_.empty() && line_.front()->ready.load(std::memory_order_acquire)) {
                ready.push_back(std::move(line_.front()));
                line_.pop_front();
            }
        }
        for (auto& out : ready)
            if (!push(std::move(out))) break;
    }

    // Leaves the room service (the other player sees the count drop).
    void forgotten() override {
        server_->withCore([&](RoomCore& core) {
            core.removeClient(id_);
            server_->sessions.erase(id_);
        });
        std::lock_guard g(lineLock_);
        line_.clear();
    }

    RelayServer::Impl* server_; // outlives every session: its threads are joined first
    ClientId id_;
    netbase::ConnectionGate::Ticket ticket_;
    beast::flat_buffer buffer_;
    std::mutex lineLock_;
    std::deque<std::shared_ptr<Outbound>> line_; // in the order handed out; the ready front moves on
    bool flushPosted_ = false;
    RateGate gate_;
};

} // namespace

void RelayServer::Impl::deliver(std::span<const ClientId> to, const Message& m) {
    Pending p;
    for (ClientId id : to) {
        auto it = sessions.find(id);
        if (it == sessions.end()) continue;
        if (auto s = it->second.lock()) p.to.push_back(std::move(s));
    }
    if (p.to.empty()) return;
    p.out = std::make_shared<Outbound>();
    for (auto& s : p.to)
        s->reserve(p.out);
    p.message = m;
    batch->push_back(std::move(p));
}

void RelayServer::Impl::send(std::vector<Pending>& out) {
    for (auto& p : out) {
        p.out->text = encode(p.message);
        p.out->ready.store(true, std::memory_order_release);
        for (auto& s : p.to)
            s->kick();
    }
}

void RelayServer::Impl::accept() {
    accepting = std::make_unique<netbase::AcceptLoop>(
        acceptor, log,
        [this](tcp::socket sock) {
            if (stopping) return;
            netbase::ConnectionGate::Ticket ticket =
                gate.admitSocket(sock, [this](const std::string& m) { say(m); });
            if (!ticket) return;
            ClientId id;
            {
                std::lock_guard g(lock);
                id = nextId++;
            }
            auto ex = sock.get_executor();
            if (tls)
                asio::post(ex, [s = std::make_shared<Link<true>>(std::move(sock), this, id, std::move(ticket),
                                                                 *tls)] { s->start(); });
            else
                asio::post(ex, [s = std::make_shared<Link<false>>(std::move(sock), this, id,
                                                                  std::move(ticket))] { s->start(); });
        },
        [this]() -> asio::any_io_executor { return loops[nextLoop++ % loops.size()]->get_executor(); });
    accepting->start();
}

void RelayServer::Impl::openDirectory() {
    RedisSettings r;
    if (!parseHostPort(settings.redis, r.host, r.port))
        throw std::runtime_error("the Redis address \"" + settings.redis + "\" is not host:port");
    r.prefix = settings.redisPrefix;
    r.self = settings.publicAddress.empty() ? settings.address + ":" + std::to_string(boundPort.load())
                                            : settings.publicAddress;
    r.lease = settings.lease;
    directory = std::make_unique<RedisDirectory>(r);
    std::lock_guard g(lock);
    core.useDirectory(directory.get());
    say("sharing rooms through Redis at " + settings.redis + " as " + r.self);
}

// Refreshes the listings of this process's rooms a few times per lease, outside the rules' lock.
void RelayServer::Impl::renewLeases() {
    leaseTimer->expires_after(std::max(std::chrono::milliseconds(50), settings.lease / 3));
    leaseTimer->async_wait([this](beast::error_code ec) {
        if (ec || stopping) return;
        std::vector<std::string> names;
        {
            std::lock_guard g(lock);
            names = core.listedRooms();
        }
        directory->refresh(names);
        renewLeases();
    });
}

void RelayServer::Impl::closeAll() {
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard g(lock);
        for (auto& [id, w] : sessions)
            if (auto s = w.lock()) live.push_back(s);
    }
    for (auto& s : live)
        s->shutdown();
}

RelayServer::RelayServer(ServerSettings settings, ServerLog log)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(log))) {}

RelayServer::~RelayServer() {
    stop();
}

std::uint16_t RelayServer::start() {
    auto& s = impl_->settings;
    impl_->tls = netbase::serverTls(s.address, s.tlsCert, s.tlsKey, "players' calls and tickets");
    if (!s.sessionKey.empty() && !netbase::publicKeyHexValid(s.sessionKey))
        throw std::runtime_error("the session key is not a public key of 64 hex digits");
    impl_->boundPort = netbase::listen(impl_->acceptor, s.address, s.port);
    if (!s.redis.empty()) {
        impl_->openDirectory();
        impl_->leaseTimer = std::make_unique<asio::steady_timer>(*impl_->loops.front());
        impl_->renewLeases();
    }
    for (auto& loop : impl_->loops)
        impl_->work.push_back(asio::make_work_guard(*loop));
    impl_->accept();
    for (auto& loop : impl_->loops)
        impl_->threads.emplace_back([impl = impl_.get(), loop = loop.get()] {
            if (!impl->settings.busyPoll) {
                loop->run();
                return;
            }
            while (!loop->stopped())
                loop->poll();
        });
    impl_->say("listening on " + s.address + ":" + std::to_string(impl_->boundPort.load()) +
               (impl_->tls ? " (TLS)" : ""));
    return impl_->boundPort;
}

void RelayServer::stop() {
    if (!impl_ || impl_->threads.empty()) return;
    if (!impl_->stopping.exchange(true)) {
        asio::post(*impl_->loops.front(), [impl = impl_.get()] {
            if (impl->leaseTimer) impl->leaseTimer->cancel();
            if (impl->accepting) impl->accepting->stop();
            beast::error_code ignored;
            impl->acceptor.close(ignored);
        });
        impl_->closeAll();
        impl_->work.clear();
        // Give the close frames a moment, then stop whatever is left.
        auto timer =
            std::make_shared<asio::steady_timer>(*impl_->loops.front(), std::chrono::milliseconds(300));
        timer->async_wait([impl = impl_.get(), timer](beast::error_code) {
            for (auto& loop : impl->loops)
                loop->stop();
        });
    }
    for (auto& t : impl_->threads)
        t.join();
    impl_->threads.clear();
}

std::uint16_t RelayServer::port() const {
    return impl_->boundPort;
}

std::size_t RelayServer::connections() const {
    std::lock_guard g(impl_->lock);
    return impl_->core.clientCount();
}

std::size_t RelayServer::rooms() const {
    std::lock_guard g(impl_->lock);
    return impl_->core.roomCount();
}

} // namespace rooms
