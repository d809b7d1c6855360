#include "services/net/listener.h"

#include <algorithm>
#include <stdexcept>

namespace netbase {

std::uint16_t listen(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port) {
    boost::system::error_code ec;
    auto a = asio::ip::make_address(address, ec);
    if (ec) throw std::runtime_error("bad listen address \"" + address + "\": " + ec.message());
    tcp::endpoint ep(a, port);
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                                 ec.message());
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

void AcceptLoop::next() {
    if (stopped_ || !acceptor_.is_open()) return;
    auto handler = [this](const boost::system::error_code& ec, tcp::socket sock) {
        if (stopped_ || ec == asio::error::operation_aborted) return;
        if (ec) {
            failed(ec);
            return;
        }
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
    if (lastLogged_ == std::chrono::steady_clock::time_point{} || now - lastLogged_ >= logInterval) {
        if (log_)
            log_("accept failed: " + ec.message() +
                 (unlogged_ > 1 ? " (" + std::to_string(unlogged_) + " times since the last report)"
                                : std::string()) +
                 "; trying again shortly");
        lastLogged_ = now;
        unlogged_ = 0;
    }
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
        release();
        state_ = std::move(o.state_);
        address_ = o.address_;
        settled_ = o.settled_;
        now_ = std::move(o.now_);
    }
    return *this;
}

void ConnectionGate::State::forgetQuiet(Clock::time_point now) {
    while (!quiet.empty() && (quiet.front().second <= now || quiet.size() > kQuietAddresses)) {
        quietAt.erase(quiet.front().first);
        quiet.pop_front();
    }
}

void ConnectionGate::Ticket::release() {
    if (!state_) return;
    const Clock::time_point now =
        state_->remember && !settled_ ? (now_ ? now_() : Clock::now()) : Clock::time_point{};
    std::lock_guard g(state_->lock);
    --state_->total;
    auto it = state_->perAddress.find(address_);
    if (it != state_->perAddress.end() && --it->second == 0) state_->perAddress.erase(it);
    if (state_->remember && !settled_) {
        auto& quiet = state_->quiet;
        if (auto at = state_->quietAt.find(address_); at != state_->quietAt.end()) {
            quiet.splice(quiet.end(), quiet, at->second);
            at->second->second = now + kQuietMemory;
        } else {
            state_->quietAt[address_] = quiet.insert(quiet.end(), {address_, now + kQuietMemory});
        }
        state_->forgetQuiet(now);
    }
    state_.reset();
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
    std::lock_guard g(state_->lock);
    if (maxTotal_ && state_->total >= maxTotal_) {
        why = std::to_string(maxTotal_) + " clients already";
        return t;
    }
    auto it = state_->perAddress.find(a);
    if (maxPerAddress_ && it != state_->perAddress.end() && it->second >= maxPerAddress_) {
        why = std::to_string(maxPerAddress_) + " clients from " + a.to_string() + " already";
        return t;
    }
    if (maxTotal_ && state_->total >= maxTotal_ - reserveForNew_) {
        state_->forgetQuiet(at);
        const bool holds = it != state_->perAddress.end() && it->second >= kReservedEach;
        if (holds || state_->quietAt.contains(a)) {
            why = "the last " + std::to_string(reserveForNew_) + " places are kept for new addresses";
            return t;
        }
    }
    ++state_->perAddress[a];
    ++state_->total;
    t.state_ = state_;
    t.address_ = a;
    t.now_ = std::move(now);
    return t;
}

std::size_t ConnectionGate::count() const {
    std::lock_guard g(state_->lock);
    return state_->total;
}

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
        say("refusing a connection: " + why);
        sock.close(ec);
        return ticket;
    }
    sock.set_option(asio::ip::tcp::no_delay(true), ec);
    return ticket;
}

} // namespace netbase
