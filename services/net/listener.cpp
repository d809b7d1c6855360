/*
 * Sets up a listening socket, keeps accepting on it, and counts the places its connections take.
 * The accept loop is a chain of single asynchronous steps: an accepted socket goes to the callback
 * and the next accept starts, while a failure goes through a timer first. The gate hands out
 * tickets whose bookkeeping sits in one state shared by gate and tickets, guarded by its mutex. A
 * ticket gives its place back on release, or loses it earlier to a newcomer, so ticket calls look
 * their number up again under the lock.
 */
#include "services/net/listener.h"

#include <algorithm>
#include <stdexcept>

namespace netbase {

std::uint16_t listen(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port) {
    boost::system::error_code ec;
    auto a = asio::ip::make_address(address, ec);
    if (ec) throw std::runtime_error("bad listen address \"" + address + "\": " + ec.message());
    tcp::endpoint ep(a, port);
    // Each step runs only if the one before succeeded, so the first error is the one reported
    // below. Address reuse must be set before bind to have an effect on it.
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                                 ec.message());
    // Asked of the socket rather than returned from `port`, since with port 0 the system chose the
    // number.
    return acceptor.local_endpoint().port();
}

AcceptLoop::AcceptLoop(tcp::acceptor& acceptor, ServerLog log, OnSocket onSocket, NextExecutor next)
    : acceptor_(acceptor), log_(std::move(log)), onSocket_(std::move(onSocket)),
      nextExecutor_(std::move(next)), retry_(acceptor.get_executor()) {}

void AcceptLoop::start() {
    stopped_ = false;
    next();
}

void AcceptLoop::stop() {
    stopped_ = true;
    retry_.cancel();
}

// Keeps one accept outstanding at a time. The handlers capture `this`, so the loop must outlive
// them, and `stopped_` is tested again here because a retry or a socket callback may get this far
// after stop().
void AcceptLoop::next() {
    if (stopped_ || !acceptor_.is_open()) return;
    auto handler = [this](const boost::system::error_code& ec, tcp::socket sock) {
        if (stopped_ || ec == asio::error::operation_aborted) return;
        if (ec) {
            failed(ec);
            return;
        }
        // One success ends the backoff, so the next failure starts again from the shortest wait.
        backoff_ = std::chrono::milliseconds(0);
        onSocket_(std::move(sock));
        next();
    };
    if (nextExecutor_)
        acceptor_.async_accept(nextExecutor_(), std::move(handler));
    else
        acceptor_.async_accept(std::move(handler));
}

void AcceptLoop::failed(const boost::system::error_code& ec) {
    ++failures_;
    ++unlogged_;
    const auto now = std::chrono::steady_clock::now();
    // A zero `lastLogged_` means nothing was reported yet, so the first failure is logged at once.
    // With the default limits and accepts that fail immediately, the next report comes after about
    // 10.3 s and counts 17 failures.
    if (lastLogged_ == std::chrono::steady_clock::time_point{} || now - lastLogged_ >= logInterval) {
        if (log_)
            log_("accept failed: " + ec.message() +
                 (unlogged_ > 1 ? " (" + std::to_string(unlogged_) + " times since the last report)"
                                : std::string()) +
                 "; trying again shortly");
        lastLogged_ = now;
        unlogged_ = 0;
    }
    // From 0 the waits run 5, 10, 20, up to 640 ms, then 1000 with the default limit. `maxBackoff`
    // must not be below 5 ms, as clamp needs its bounds in order.
    backoff_ = std::clamp(backoff_ * 2, std::chrono::milliseconds(5), maxBackoff);
    retry_.expires_after(backoff_);
    retry_.async_wait([this](const boost::system::error_code& e) {
        if (!e) next();
    });
}

ConnectionGate::ConnectionGate(std::size_t maxTotal, std::size_t maxPerAddress, std::size_t reserveForNew)
    : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress), reserveForNew_(std::min(reserveForNew, maxTotal)) {
    // Without a reserve nothing asks who is new, so nothing is remembered.
    state_->remember = reserveForNew_ > 0;
}

ConnectionGate::Ticket& ConnectionGate::Ticket::operator=(Ticket&& o) noexcept {
    if (this != &o) {
        // The place held so far goes back first. The source is left without a state, which makes
        // its old number meaningless and its release a no-op.
        release();
        state_ = std::move(o.state_);
        number_ = o.number_;
        now_ = std::move(o.now_);
    }
    return *this;
}

void ConnectionGate::State::forgetQuiet(Clock::time_point now) {
    // Entries join or rejoin at the back with the same lifetime, so the front is the one due first
    // and the loop can stop there.
    while (!quiet.empty() && (quiet.front().second <= now || quiet.size() > kQuietAddresses)) {
        quietAt.erase(quiet.front().first);
        quiet.pop_front();
    }
}

// `h` refers into the entry, so the erase has to come last. Addresses with no connection left are
// dropped from `perAddress`, which keeps that map no larger than the places held.
void ConnectionGate::State::giveBack(std::map<std::uint64_t, Held>::iterator it, Clock::time_point now) {
    const Held& h = it->second;
    --total;
    auto at = perAddress.find(h.address);
    if (at != perAddress.end() && --at->second == 0) perAddress.erase(at);
    if (remember && !h.settled) {
        if (auto q = quietAt.find(h.address); q != quietAt.end()) {
            // Splicing moves the node without invalidating its iterator, so `quietAt` stays right
            // while the address's time starts afresh.
            quiet.splice(quiet.end(), quiet, q->second);
            q->second->second = now + kQuietMemory;
        } else {
            quietAt[h.address] = quiet.insert(quiet.end(), {h.address, now + kQuietMemory});
        }
        forgetQuiet(now);
    }
    held.erase(it);
}

void ConnectionGate::Ticket::release() {
    if (!state_) return;
    const Clock::time_point now = state_->remember ? (now_ ? now_() : Clock::now()) : Clock::time_point{};
    std::lock_guard g(state_->lock);
    // Not found: a newcomer took the place already.
    if (auto it = state_->held.find(number_); it != state_->held.end()) state_->giveBack(it, now);
    state_.reset();
}

void ConnectionGate::Ticket::settle() {
    if (!state_) return;
    std::lock_guard g(state_->lock);
    if (auto it = state_->held.find(number_); it != state_->held.end()) {
        it->second.settled = true;
        // Also lets go of whatever the closure captured.
        it->second.evict = nullptr;
    }
}

void ConnectionGate::Ticket::evictable(std::function<void()> close) {
    if (!state_) return;
    std::lock_guard g(state_->lock);
    if (auto it = state_->held.find(number_); it != state_->held.end() && !it->second.settled)
        it->second.evict = std::move(close);
}

ConnectionGate::Ticket ConnectionGate::admit(const asio::ip::address& from, std::string& why) {
    return admit(from, why, {});
}

ConnectionGate::Ticket ConnectionGate::admit(const asio::ip::address& from, std::string& why,
                                             std::function<Clock::time_point()> now) {
    // A host seen over IPv4 and over its IPv6-mapped form is one address.
    asio::ip::address a = from;
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    Ticket t;
    const Clock::time_point at = now ? now() : Clock::now();
    std::function<void()> closeSilent;
    {
        auto& st = *state_;
        std::lock_guard g(st.lock);
        auto it = st.perAddress.find(a);
        const std::size_t holds = it != st.perAddress.end() ? it->second : 0;
        const bool overOwn = maxPerAddress_ && holds >= maxPerAddress_;
        auto newcomer = [&] {
            st.forgetQuiet(at);
            return holds < kReservedEach && !st.quietAt.contains(a);
        };
        if (maxTotal_ && st.total >= maxTotal_) {
            // evictSilent comes last because it really takes a place away: it may run only once
            // the caller is known to be under its own limit and a newcomer.
            if (overOwn || !st.remember || !newcomer() || !(closeSilent = evictSilent(at))) {
                why = std::to_string(maxTotal_) + " clients already";
                return t;
            }
        } else if (overOwn) {
            why = std::to_string(maxPerAddress_) + " clients from " + a.to_string() + " already";
            // With 100 places and 10 reserved, totals of 90 to 99 admit newcomers only. The
            // subtraction cannot wrap, as the constructor caps the reserve at the total.
            return t;
        } else if (maxTotal_ && st.total >= maxTotal_ - reserveForNew_ && !newcomer()) {
            why = "the last " + std::to_string(reserveForNew_) + " places are kept for new addresses";
            return t;
        }
        // Looked up anew, since the eviction may have erased the entry `it` points to.
        ++st.perAddress[a];
        ++st.total;
        t.number_ = st.nextTicket++;
        st.held.emplace(t.number_, Held{a, at, false, {}});
        t.state_ = state_;
        t.now_ = std::move(now);
    }
    // Called after the lock is let go: closing may destroy the victim's ticket, whose release
    // takes the same mutex.
    if (closeSilent) closeSilent();
    return t;
}

std::function<void()> ConnectionGate::evictSilent(Clock::time_point now) {
    auto& st = *state_;
    auto victim = st.held.end();
    std::size_t most = 0;
    // The oldest first: of equal holders, the one silent longest goes.
    for (auto it = st.held.begin(); it != st.held.end(); ++it) {
        const Held& h = it->second;
        if (h.settled || !h.evict || now - h.opened < kSilentGrace) continue;
        // Counts settled connections too, though only a silent one can be the victim.
        const std::size_t holds = st.perAddress[h.address];
        if (holds > most) {
            most = holds;
            victim = it;
        }
    }
    if (victim == st.held.end()) return {};
    // Moved out first, because giveBack erases the entry. It also remembers the victim's address
    // as quiet.
    std::function<void()> close = std::move(victim->second.evict);
    st.giveBack(victim, now);
    return close;
}

bool ConnectionGate::logNow(const asio::ip::address& from, long& unlogged) {
    return logNow(from, Clock::now(), unlogged);
}

// Refusals at 0, 3, 5 and 12 s give true, false, false, true, the last with `unlogged` at 2. On
// false `unlogged` is left untouched.
bool ConnectionGate::logNow(const asio::ip::address& from, Clock::time_point now, long& unlogged) {
    std::lock_guard g(state_->lock);
    auto& all = state_->refusals;
    if (all.size() >= kQuietAddresses && !all.contains(from)) {
        // Bounded however many addresses are refused: those not refused for an interval go first.
        std::erase_if(all, [&](const auto& r) { return now - r.second.logged >= kRefusalLogInterval; });
        if (all.size() >= kQuietAddresses) all.clear();
    }
    auto [it, first] = all.try_emplace(from);
    Refusals& r = it->second;
    if (!first && now - r.logged < kRefusalLogInterval) {
        ++r.unlogged;
        return false;
    }
    unlogged = r.unlogged;
    r.unlogged = 0;
    r.logged = now;
    return true;
}

std::size_t ConnectionGate::count() const {
    std::lock_guard g(state_->lock);
    return state_->total;
}

// May include addresses whose time is up, since they are dropped only when forgetQuiet next runs.
std::size_t ConnectionGate::quietCount() const {
    std::lock_guard g(state_->lock);
    return state_->quiet.size();
}

ConnectionGate::Ticket ConnectionGate::admitSocket(asio::ip::tcp::socket& sock,
                                                   const std::function<void(const std::string&)>& say) {
    boost::system::error_code ec;
    const auto from = sock.remote_endpoint(ec);
    std::string why = ec ? "no peer address" : std::string();
    Ticket ticket;
    if (!ec) ticket = admit(from.address(), why);
    if (!ticket) {
        // A flood is refused thousands of times a second: its address is named once in a while.
        long unlogged = 0;
        // Without a peer address there is nothing to count by, so that refusal is reported every
        // time.
        if (ec || logNow(from.address(), unlogged))
            say("refusing a connection: " + why +
                (unlogged > 0
                     ? " (and " + std::to_string(unlogged) + " more from there since the last report)"
                     : std::string()));
        sock.close(ec);
        return ticket;
    }
    sock.set_option(asio::ip::tcp::no_delay(true), ec);
    return ticket;
}

} // namespace netbase
