#include "services/rooms/relay_server.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/container/small_vector.hpp>

#include "services/net/gather_stream.h"
#include "services/net/listener.h"
#include "services/net/relay_ticket.h"
#include "services/net/signing.h"
#include "services/net/tls.h"
#include "services/net/ws_session.h"
#include "services/rooms/protocol.h"
#include "services/rooms/redis_directory.h"
#include "services/rooms/relay_wire.h"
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

class OutboundPool;

// One encoded message, shared by all its recipients. Its place in each recipient's line is taken under
// the room lock (so both players of a room see the same order); its text is written after the lock is
// released (a relayed call's bytes with the sender stamped, or a message the rules made encoded), and
// a recipient writes nothing past a message whose text is not ready yet. Once its last recipient has
// written it, it goes back to the pool with its text's room for the next one.
struct Outbound {
    std::string text;
    std::atomic<bool> ready{false};
    std::atomic<int> refs{0};
    OutboundPool* pool = nullptr;
};

class OutboundPool {
  public:
    OutboundPool() = default;
    OutboundPool(const OutboundPool&) = delete;
    OutboundPool& operator=(const OutboundPool&) = delete;
    ~OutboundPool() {
        for (Outbound* o : free_)
            delete o;
    }
    Outbound* take() {
        {
            std::lock_guard g(lock_);
            if (!free_.empty()) {
                Outbound* o = free_.back();
                free_.pop_back();
                return o;
            }
        }
        auto* o = new Outbound;
        o->pool = this;
        return o;
    }
    void give(Outbound* o) {
        o->pool = this;
        o->ready.store(false, std::memory_order_relaxed);
        // A burst's worth is kept; an odd large text is not kept at its size.
        if (o->text.capacity() > kKeepBytes) std::string().swap(o->text);
        {
            std::lock_guard g(lock_);
            if (free_.size() < kKeep) {
                free_.push_back(o);
                return;
            }
        }
        delete o;
    }

  private:
    static constexpr std::size_t kKeep = 4096, kKeepBytes = 2 * kMaxMessageBytes;
    std::mutex lock_;
    std::vector<Outbound*> free_;
};

// The pool of the loop this thread runs (none on other threads). Each loop takes its messages from its
// own pool and gives back to it what it lets go of, so the loops never contend for one pool's lock.
thread_local OutboundPool* tLoopPool = nullptr;

// A counted hold on a pooled message (the recipients' lines and write queues hold these).
class OutRef {
  public:
    OutRef() = default;
    explicit OutRef(Outbound* o) : o_(o) { o_->refs.fetch_add(1, std::memory_order_relaxed); }
    OutRef(const OutRef& r) : o_(r.o_) {
        if (o_) o_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    OutRef(OutRef&& r) noexcept : o_(std::exchange(r.o_, nullptr)) {}
    OutRef& operator=(OutRef r) noexcept {
        std::swap(o_, r.o_);
        return *this;
    }
    ~OutRef() {
        if (o_ && o_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            (tLoopPool ? tLoopPool : o_->pool)->give(o_);
    }
    Outbound* operator->() const { return o_; }
    explicit operator bool() const { return o_ != nullptr; }

  private:
    Outbound* o_ = nullptr;
};

// What the write queue sends of one (found by the shared session through argument lookup).
std::string_view textOf(const OutRef& r) {
    return r->text;
}

// One thread's event loop. Its work can be dropped (handlers destroyed, I/O objects let go) while
// every loop still exists, since a connection that moved between loops leaves handlers on one that
// refer to another.
//
// The connections that have messages to send are flushed in batches while the loop is busy: once per
// turn of the loop, for all of them, instead of one handler a message. A loop that had nothing else to
// do when its work came writes at once instead.
class Loop : public asio::io_context {
  public:
    Loop() : asio::io_context(1) {}
    void dropWork() {
        shutdown();
        toFlush_.clear();
    }
    // Has `s` flushed on this loop: from its own thread at once when the loop is quiet, else with the
    // loop's batch; from another thread posted.
    void flushSoon(std::shared_ptr<Session> s);
    // This loop's thread only: the work it runs next came to a loop that had nothing else to do.
    void setQuiet() { quiet_ = true; }
    // This loop's thread only: runs what is ready, up to kBusyTurn handlers (the look at the sockets
    // that finds nothing new ends it sooner), then writes what they handed out. Returns the count run.
    std::size_t runBusy();

  private:
    // Handlers a busy turn runs before it writes: a client waits for at most this many others'
    // handlers (a few microseconds each) before its messages go out, however busy the loop.
    static constexpr std::size_t kBusyTurn = 64;
    void flushBatch();
    std::vector<std::shared_ptr<Session>> toFlush_, flushing_; // this loop's thread only
    bool quiet_ = false;                                       // this loop's thread only
};

} // namespace

int defaultThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0
                          ? CPU_COUNT(&set)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kDefaultLoops);
}

struct RelayServer::Impl {
    // First, so they outlive every message still held by the sessions the loops destroy. One per loop.
    std::vector<std::unique_ptr<OutboundPool>> pools;
    ServerSettings settings;
    ServerLog log;
    // One event loop per thread, each client's connection on one of them: the threads share no queue
    // (a shared one was their main point of contention) and a client needs no strand, since one thread
    // runs all its handlers. Only a message handed to a client on another loop crosses over.
    std::vector<std::unique_ptr<Loop>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::ssl::context> tls; // set: every connection is TLS
    tcp::acceptor acceptor;
    std::size_t nextLoop = 0; // the acceptor's loop only
    int acceptedLoop = 0;     // the loop of the connection being accepted (the acceptor's loop only)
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
    // Under `lock`, while the rules handle a call or animator message taken the short way: its bytes,
    // which deliver() passes on with the sender stamped instead of encoding the message.
    std::string_view wire;
    std::unique_ptr<RedisDirectory> directory; // shared rooms; its own lock, taken inside `lock` too
    // Ids of the tickets let in, until they expire, when no Redis is shared (see firstShowing).
    std::mutex ticketsLock;
    std::unordered_map<std::string, netbase::WallClock::time_point> ticketsShown;
    std::size_t pruneShownAt = 1024;
    std::unique_ptr<asio::steady_timer> leaseTimer;

    // Messages the rules handed out under `lock`, to stamp or encode and send once it is released.
    struct Pending {
        OutRef out;
        Message message; // to encode, unless taken the short way
        // Taken the short way: the call's bytes (alive until withCore returns) and its sender to stamp.
        std::string_view wire;
        int player = 0;
        boost::container::small_vector<std::shared_ptr<Session>, 2> to;
    };
    std::vector<Pending>* batch = nullptr; // under `lock`: where deliver() collects

    // Runs `f` on the rules under the lock, then encodes and sends what it handed out. Each thread
    // reuses one list for this (a nested call, made when sending cuts a client off, gets its own).
    template <class F> auto withCore(F&& f) {
        thread_local std::vector<Pending> reused;
        thread_local int depth = 0;
        std::vector<Pending> nested;
        std::vector<Pending>& out = depth == 0 ? reused : nested;
        struct Flush {
            Impl* impl;
            std::vector<Pending>& out;
            int& depth;
            ~Flush() {
                impl->send(out);
                out.clear();
                --depth;
            }
        } flush{this, out, ++depth};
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

    static std::vector<std::unique_ptr<Loop>> makeLoops(int threads) {
        std::vector<std::unique_ptr<Loop>> out;
        const int n = threads > 0 ? threads : defaultThreads();
        for (int i = 0; i < n; ++i)
            out.push_back(std::make_unique<Loop>());
        return out;
    }

    // The loop a client's connection is on (-1 when it is gone). Under `lock`.
    int loopOf(ClientId id) const;
    // One thread's loop: work, a short spin of polling when there is none, then sleep.
    void runLoop(Loop& loop) const;

    Impl(ServerSettings s, ServerLog l)
        : settings(std::move(s)), log(std::move(l)), loops(makeLoops(settings.threads)),
          acceptor(*loops.front()) {
        for (std::size_t i = 0; i < loops.size(); ++i)
            pools.push_back(std::make_unique<OutboundPool>());
    }
    // A connection that moved may be held by work left on its first loop: every loop drops its work
    // before any is destroyed.
    ~Impl() {
        for (auto& loop : loops)
            loop->dropWork();
    }

    void say(const std::string& line) {
        if (log) log(line);
    }

    // Why a hello is refused: with a session key, it needs a valid ticket for the player it names, one
    // not shown here before.
    std::string refusal(const Message& hello) {
        if (settings.sessionKey.empty()) return {};
        const auto now = netbase::WallClock::now();
        netbase::TicketFacts facts;
        auto verdict = netbase::checkRelayTicket(hello.ticket, settings.sessionKey, hello.name, now, &facts);
        if (verdict != netbase::TicketVerdict::Valid) return netbase::ticketRefusal(verdict);
        const auto first = firstShowing(facts, now);
        if (!first) return "the ticket cannot be checked now: the shared room directory is away";
        return *first ? std::string() : netbase::ticketRefusal(netbase::TicketVerdict::Used);
    }

    // Whether a valid ticket is shown for the first time: its id is kept until the ticket expires (after
    // that it is refused as expired anyway), in Redis when the processes share one, so a ticket gets
    // into one of them once. Nothing when Redis cannot tell.
    std::optional<bool> firstShowing(const netbase::TicketFacts& t, netbase::WallClock::time_point now) {
        const auto lasting = std::chrono::duration_cast<std::chrono::milliseconds>(t.expires - now);
        if (directory) return directory->claimOnce("ticket:" + t.id, lasting);
        std::lock_guard g(ticketsLock);
        if (ticketsShown.size() >= pruneShownAt) {
            std::erase_if(ticketsShown, [&](const auto& e) { return e.second <= now; });
            pruneShownAt = std::max<std::size_t>(1024, 2 * ticketsShown.size());
        }
        return ticketsShown.emplace(t.id, t.expires).second;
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
    virtual void reserve(OutRef out) = 0;
    virtual void kick() = 0;
    // Any thread: closes the connection with "server stopping".
    virtual void stopSoon() = 0;
    // The loop this connection is on now (any thread).
    virtual int loop() const = 0;
    // On the connection's loop: sends what is ready of its line.
    virtual void flush() = 0;
};

void Loop::flushSoon(std::shared_ptr<Session> s) {
    if (!get_executor().running_in_this_thread()) {
        asio::post(*this, [s = std::move(s)] { s->flush(); });
        return;
    }
    // Nothing else was waiting when this work came: a batch would only hold the write back.
    if (quiet_) {
        s->flush();
        return;
    }
    // Busy: written once this turn of the loop is done (see runBusy), so a second message for the same
    // client that arrives meanwhile shares its send, which costs the kernel far more than the wait.
    toFlush_.push_back(std::move(s));
}

std::size_t Loop::runBusy() {
    quiet_ = false;
    std::size_t ran = 0;
    while (ran < kBusyTurn && poll_one() > 0)
        ++ran;
    flushBatch();
    return ran;
}

void Loop::flushBatch() {
    while (!toFlush_.empty()) { // a flush that hands out more makes a batch of its own
        flushing_.swap(toFlush_);
        for (auto& s : flushing_)
            s->flush();
        flushing_.clear();
    }
}

// A connection runs on the bare socket (no timers of its own; under TLS or not), so it can move to
// another loop: re-registering the socket there is all it takes. Over the socket, what is written can be
// gathered into one send. The socket is tied to its loop's own executor type: every operation on it then
// skips the type-erased executor's copies.
using LoopSocket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;
using Gather = netbase::GatherStream<LoopSocket>;
// The connection of `sock`, registered with `loop` instead. On failure `sock` may have let it go, and
// it is closed.
template <class Socket> LoopSocket onLoop(Socket& sock, asio::io_context& loop, beast::error_code& ec) {
    LoopSocket out(loop);
    const auto protocol = sock.local_endpoint(ec).protocol();
    if (ec) return out;
    const auto fd = sock.release(ec);
    if (ec) return out;
    out.assign(protocol, fd, ec);
    if (ec) ::close(fd);
    return out;
}

template <bool Tls> using LinkStream = std::conditional_t<Tls, beast::ssl_stream<Gather>, Gather>;
template <bool Tls> using SessionBase = netbase::WsSession<LinkStream<Tls>, OutRef>;

template <bool Tls> class Link final : public Session, public SessionBase<Tls> {
    using Base = SessionBase<Tls>;
    using Base::close;
    using Base::closing;
    using Base::configure;
    using Base::drop;
    using Base::gone;
    using Base::name;
    using Base::push;
    using Base::queuedMessages;
    using Base::say;
    using Base::ws_;

  public:
    // `tls`: the server's TLS context, for a TLS stream.
    template <class... TlsContext>
    Link(LoopSocket socket, RelayServer::Impl* server, ClientId id, int loop,
         netbase::ConnectionGate::Ticket ticket, TlsContext&... tls)
        : Base("client " + std::to_string(id), server->log,
               {server->settings.maxQueuedMessages, server->settings.maxQueuedBytes}, std::move(socket),
               tls...),
          server_(server), id_(id), ticket_(std::move(ticket)), loop_(loop),
          loopContext_(server->loops[static_cast<std::size_t>(loop)].get()) {
        const auto& s = server_->settings;
        gate_.rate = s.rateLimitPerSecond;
        gate_.burst = std::max(s.rateBurst, s.rateLimitPerSecond);
        gate_.cap = s.hardCapPerSecond;
    }

    ClientId id() const { return id_; }
    int loop() const override { return loop_.load(std::memory_order_acquire); }

    void start() {
        gather().setOwner(this->weak_from_this(), [weak = std::weak_ptr<Link>(me())] {
            if (auto self = weak.lock()) self->settle();
        });
        this->handshakeTls([self = me()] { self->accept(); });
    }

  private:
    void accept() {
        // The stream keeps only its handshake timeout (it bounds the WebSocket and the close
        // handshakes); the session pings an idle client itself, on whichever loop it is.
        configure(server_->settings.maxMessageBytes, std::chrono::milliseconds(0), "toytactics-rooms");
        ws_.control_callback([this](websocket::frame_type, beast::string_view) { heard_ = true; });
        ws_.async_accept([self = me()](beast::error_code ec) {
            if (ec) {
                self->say(self->name() + ": handshake failed: " + ec.message());
                self->drop();
                return;
            }
            self->server_->withCore([&](RoomCore& core) {
                self->server_->sessions[self->id_] = self;
                core.addClient(self->id_);
            });
            self->watchIdle();
            self->read();
        });
    }

  public:
    // Under the server's lock: takes this message's place in the client's line.
    void reserve(OutRef out) override {
        std::lock_guard g(lineLock_);
        line_.push_back(std::move(out));
    }

    // Any thread, after a reserved message got its text: has the client's loop send whatever is ready. One
    // flush at a time is asked for; it takes every ready message at once.
    void kick() override {
        Loop* loop;
        {
            std::lock_guard g(lineLock_);
            if (flushPosted_) return;
            flushPosted_ = true;
            loop = loopContext_;
        }
        loop->flushSoon(me());
    }

    void stopSoon() override {
        onOwnLoop([](Link& s) { s.close("server stopping"); });
    }

  private:
    std::shared_ptr<Link> me() { return std::static_pointer_cast<Link>(this->shared_from_this()); }
    Gather& gather() {
        if constexpr (Tls)
            return ws_.next_layer().next_layer();
        else
            return ws_.next_layer();
    }

    // Runs `f` on the connection's loop, following it if it moves meanwhile.
    template <class F> void onOwnLoop(F f) {
        Loop* loop;
        {
            std::lock_guard g(lineLock_);
            loop = loopContext_;
        }
        asio::post(*loop, [self = me(), f, loop] {
            if (!self->isOwnLoop(loop)) {
                self->onOwnLoop(f);
                return;
            }
            f(*self);
        });
    }
    bool isOwnLoop(const asio::io_context* loop) {
        std::lock_guard g(lineLock_);
        return loop == loopContext_;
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
        heard_ = true;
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
        // Calls and animator messages in their plain form go on as they came, with the sender stamped.
        // A relay that keeps records reads each call whole, to write it into the room's record.
        auto head = scanRelayed(text);
        if (head && head->kind == Kind::Call && server_->settings.recordKey) head.reset();
        if (head) {
            Message m;
            m.kind = head->kind;
            m.target = head->target;
            server_->withCore([&](RoomCore& core) {
                server_->wire = text;
                core.handle(id_, std::move(m));
                server_->wire = {};
            });
            buffer_.consume(buffer_.size());
            read();
            return;
        }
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
        const bool seating = m->kind == Kind::Join || m->kind == Kind::JoinRandom || m->kind == Kind::Create;
        int mateLoop = -1;
        bool ok = server_->withCore([&](RoomCore& core) {
            bool handled = core.handle(id_, std::move(*m));
            if (seating) mateLoop = server_->loopOf(core.roommate(id_));
            return handled;
        });
        if (!ok) {
            close(std::string("unexpected message kind \"") + kindWord(m->kind) + "\"");
            return;
        }
        // Joined a player on another loop: this connection moves there before it reads on, so the
        // room's calls never cross threads.
        if (mateLoop >= 0 && mateLoop != loop()) {
            moveTo_ = mateLoop;
            settle();
            return;
        }
        read();
    }

    // Moves the connection to loop `moveTo_` once nothing is under way on it (no read, write or ping),
    // then reads on there. Until then it does not read.
    void settle() {
        if (moveTo_ < 0 || closing() || queuedMessages() > 0 || pinging_ || !gather().idle()) return;
        const int to = std::exchange(moveTo_, -1);
        auto* target = server_->loops[static_cast<std::size_t>(to)].get();
        idle_.reset(); // its wait ends (cancelled) on the old loop; a new one starts on the new
        beast::error_code ec;
        auto& sock = beast::get_lowest_layer(ws_);
        LoopSocket moved = onLoop(sock, *target, ec);
        if (ec) {
            gone("connection lost: " + ec.message());
            return;
        }
        {
            std::lock_guard g(lineLock_);
            sock = std::move(moved);
            loopContext_ = target;
            loop_.store(to, std::memory_order_release);
        }
        asio::post(*target, [self = me()] {
            self->watchIdle();
            self->read();
            self->flush();
        });
    }
    void drained() override {
        gather().release();
        settle();
    }
    void beforeClose() override { gather().release(); }

    // Pings a client silent for half the idle timeout and lets it go when the other half passes
    // without a word (a pong counts).
    void watchIdle() {
        const auto timeout = server_->settings.idleTimeout;
        if (timeout.count() <= 0 || closing()) return;
        if (!idle_) idle_ = std::make_unique<asio::steady_timer>(*loopContext_);
        idle_->expires_after(timeout / 2);
        // A weak hold: a waiting timer keeps no closed connection (nor its place) alive.
        idle_->async_wait([weak = std::weak_ptr<Link>(me()), timer = idle_.get()](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->closing() || self->idle_.get() != timer) return;
            self->idleTick();
        });
    }
    void idleTick() {
        if (heard_) {
            heard_ = false;
            pinged_ = false;
        } else if (pinged_) {
            gone("connection lost: no answer to pings for " +
                 std::to_string(server_->settings.idleTimeout.count()) + " ms");
            return;
        } else if (!pinging_) {
            pinged_ = true;
            pinging_ = true;
            ws_.async_ping({}, [self = me()](beast::error_code ec) {
                self->pinging_ = false;
                if (ec) {
                    self->gone("connection lost: " + ec.message());
                    return;
                }
                self->settle();
            });
        }
        watchIdle();
    }

    // On the client's loop: moves the ready front of the line to the write queue.
    void flush() override {
        boost::container::small_vector<OutRef, 4> ready;
        {
            std::lock_guard g(lineLock_);
            // Posted to a loop the connection has left: the one it is on now flushes.
            if (!loopContext_->get_executor().running_in_this_thread()) {
                asio::post(*loopContext_, [self = me()] { self->flush(); });
                return;
            }
            flushPosted_ = false;
            while (!line_.empty() && line_.front()->ready.load(std::memory_order_acquire)) {
                ready.push_back(std::move(line_.front()));
                line_.pop_front();
            }
        }
        // Several messages to write: they go out in one send once the write queue has drained.
        if (ready.size() + queuedMessages() >= 2) gather().hold();
        for (auto& out : ready)
            if (!push(std::move(out))) break;
    }

    // Leaves the room service (the other player sees the count drop).
    void forgotten() override {
        if (idle_) idle_->cancel();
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
    std::deque<OutRef> line_; // in the order handed out; the ready front moves on
    bool flushPosted_ = false;
    RateGate gate_;
    std::atomic<int> loop_;
    Loop* loopContext_; // under lineLock_ (written on the connection's own loop only)
    int moveTo_ = -1;
    std::unique_ptr<asio::steady_timer> idle_; // on the connection's loop
    bool heard_ = false, pinged_ = false, pinging_ = false;
};

} // namespace

int RelayServer::Impl::loopOf(ClientId id) const {
    auto it = sessions.find(id);
    if (it == sessions.end()) return -1;
    auto s = it->second.lock();
    return s ? s->loop() : -1;
}

void RelayServer::Impl::runLoop(Loop& loop) const {
    // Work found right after other work runs busy (its writes batched per turn); work that came to a
    // loop that had nothing to do runs quiet (its writes go out at once).
    auto busy = [&] { return loop.runBusy() > 0; };
    if (settings.busyPoll) {
        while (!loop.stopped()) {
            if (busy()) continue;
            loop.setQuiet();
            while (!loop.stopped() && loop.poll() == 0)
                spinPause();
        }
        return;
    }
    // Polling costs the loop's core all the while it polls, a sleep costs it one wake-up (a few
    // microseconds of the kernel's time), so a loop polls only while its work is coming back sooner
    // than the spin: it keeps a running mean of how long it waited for its next work, polled or slept,
    // and after its last work polls for up to twice that (never longer than the spin) while the mean
    // is inside the spin. A lively room's next call then costs no wake-up, while a loop whose work
    // comes far apart (a busy server's many clients each waiting on their players, or an idle one)
    // sleeps at once instead of burning the spin every time.
    const auto full = std::chrono::duration_cast<Clock::duration>(settings.spin);
    auto waited = full / 2; // the running mean, an eighth of each new wait
    auto note = [&](Clock::duration w) { waited += (std::min(w, 4 * full) - waited) / 8; };
    while (!loop.stopped()) {
        if (busy()) continue;
        loop.setQuiet();
        const auto idle = Clock::now();
        if (waited < full) {
            const auto until = idle + std::min(full, 2 * waited);
            bool worked = false;
            while (!worked && Clock::now() < until) {
                spinPause();
                worked = loop.poll() > 0;
            }
            if (worked) {
                note(Clock::now() - idle);
                continue;
            }
        }
        if (loop.run_one() == 0) return; // stopped, or nothing left that could ever wake it
        if (full.count() > 0) note(Clock::now() - idle);
    }
}

void RelayServer::Impl::deliver(std::span<const ClientId> to, const Message& m) {
    Pending p;
    for (ClientId id : to) {
        auto it = sessions.find(id);
        if (it == sessions.end()) continue;
        if (auto s = it->second.lock()) p.to.push_back(std::move(s));
    }
    if (p.to.empty()) return;
    p.out = OutRef((tLoopPool ? tLoopPool : pools.front().get())->take());
    if (!wire.empty() && (m.kind == Kind::Call || m.kind == Kind::Anim)) {
        p.wire = wire;
        p.player = m.player;
    } else {
        p.message = m;
    }
    for (auto& s : p.to)
        s->reserve(p.out);
    batch->push_back(std::move(p));
}

void RelayServer::Impl::send(std::vector<Pending>& out) {
    for (auto& p : out) {
        if (p.wire.empty())
            p.out->text = encode(p.message);
        else
            stampSender(p.wire, p.player, p.out->text);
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
            auto& loop = *loops[static_cast<std::size_t>(acceptedLoop)];
            beast::error_code ec;
            LoopSocket own = onLoop(sock, loop, ec);
            if (ec) return;
            if (tls)
                asio::post(loop, [s = std::make_shared<Link<true>>(std::move(own), this, id, acceptedLoop,
                                                                   std::move(ticket), *tls)] { s->start(); });
            else
                asio::post(loop, [s = std::make_shared<Link<false>>(std::move(own), this, id, acceptedLoop,
                                                                    std::move(ticket))] { s->start(); });
        },
        [this]() -> asio::any_io_executor {
            acceptedLoop = static_cast<int>(nextLoop++ % loops.size());
            return loops[static_cast<std::size_t>(acceptedLoop)]->get_executor();
        });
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
        s->stopSoon();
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
    if (s.recordKey) {
        if (s.sessionKey.empty())
            throw std::runtime_error("sealed records need players signed in: give the session key too");
        // A random origin keeps the records' ids apart between relay processes and restarts.
        impl_->core.keepRecords(*s.recordKey, netbase::randomHex(8), s.handOver);
    }
    impl_->boundPort = netbase::listen(impl_->acceptor, s.address, s.port);
    if (!s.redis.empty()) {
        impl_->openDirectory();
        impl_->leaseTimer = std::make_unique<asio::steady_timer>(*impl_->loops.front());
        impl_->renewLeases();
    }
    for (auto& loop : impl_->loops)
        impl_->work.push_back(asio::make_work_guard(*loop));
    impl_->accept();
    for (std::size_t i = 0; i < impl_->loops.size(); ++i)
        impl_->threads.emplace_back([impl = impl_.get(), i] {
            tLoopPool = impl->pools[i].get();
            impl->runLoop(*impl->loops[i]);
            tLoopPool = nullptr;
        });
    impl_->say("serving on " + std::to_string(impl_->loops.size()) + " thread" +
               (impl_->loops.size() == 1 ? "" : "s"));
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
        // Give the close frames a moment, then stop whatever is left. The timer waits before the loops
        // are let go: a first loop with nothing left would otherwise end before it is set, and a loop
        // still waiting on a client (a close frame never answered) would then never be stopped.
        auto timer =
            std::make_shared<asio::steady_timer>(*impl_->loops.front(), std::chrono::milliseconds(300));
        timer->async_wait([impl = impl_.get(), timer](beast::error_code) {
            for (auto& loop : impl->loops)
                loop->stop();
        });
        impl_->work.clear();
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

std::size_t RelayServer::splitRooms() const {
    std::lock_guard g(impl_->lock);
    std::size_t n = 0;
    for (const auto& [id, weak] : impl_->sessions) {
        const ClientId mate = impl_->core.roommate(id);
        if (mate > id && impl_->loopOf(mate) != impl_->loopOf(id)) ++n;
    }
    return n;
}

} // namespace rooms
