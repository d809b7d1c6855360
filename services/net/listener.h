#pragma once
// The listening side both network servers share: binding, the accept loop, and the count of
// connections per server and per address.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio.hpp>

#include "services/net/ws_session.h"

namespace netbase {

using tcp = asio::ip::tcp;

// Opens, binds and listens on address:port (port 0 = any free one). Returns the bound port; throws
// std::runtime_error with the reason.
std::uint16_t listen(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port);

// Accepts connections until stopped. A failed accept (out of file descriptors above all, where trying
// again at once fails again at once) waits before the next try, from a few milliseconds doubling up to
// `maxBackoff`, and is logged at most once per `logInterval` with the count of failures since.
class AcceptLoop {
  public:
    using OnSocket = std::function<void(tcp::socket)>;
    // Where the next connection's socket lives (the relay spreads them over its loops).
    using NextExecutor = std::function<asio::any_io_executor()>;

    AcceptLoop(tcp::acceptor& acceptor, ServerLog log, OnSocket onSocket, NextExecutor next = {});

    std::chrono::milliseconds maxBackoff{1000};
    std::chrono::milliseconds logInterval{10000};

    // On the acceptor's loop.
    void start();
    // On the acceptor's loop: no further accept or retry (close the acceptor too).
    void stop();

    long failures() const { return failures_; }

  private:
    void next();
    void failed(const boost::system::error_code& ec);

    tcp::acceptor& acceptor_;
    ServerLog log_;
    OnSocket onSocket_;
    NextExecutor nextExecutor_;
    asio::steady_timer retry_;
    std::chrono::milliseconds backoff_{0};
    std::chrono::steady_clock::time_point lastLogged_{};
    long failures_ = 0, unlogged_ = 0;
    bool stopped_ = false;
};

// Places for connections: at most `maxTotal` at once and `maxPerAddress` from one address (0 = no
// limit). A ticket holds one place until it is destroyed; thread-safe.
class ConnectionGate {
    struct State {
        std::mutex lock;
        std::size_t total = 0;
        std::map<asio::ip::address, std::size_t> perAddress;
    };

  public:
    // The last `reserveForNew` places of `maxTotal` go only to addresses that hold none yet, so hosts
    // that filled the rest leave room for everybody else.
    ConnectionGate(std::size_t maxTotal, std::size_t maxPerAddress, std::size_t reserveForNew = 0);

    class Ticket {
      public:
        Ticket() = default;
        Ticket(Ticket&& o) noexcept : state_(std::move(o.state_)), address_(o.address_) {}
        Ticket& operator=(Ticket&& o) noexcept;
        ~Ticket() { release(); }
        explicit operator bool() const { return state_ != nullptr; }

      private:
        friend class ConnectionGate;
        void release();
        std::shared_ptr<State> state_;
        asio::ip::address address_;
    };

    // A place for a connection from `from`, or an empty ticket with the reason in `why`.
    Ticket admit(const asio::ip::address& from, std::string& why);
    // A place for a just-accepted socket. Refused (no peer address, or no place left): the socket is
    // closed, `say` told why, and the ticket is empty. Admitted: the socket is set to send at once.
    Ticket admitSocket(asio::ip::tcp::socket& sock, const std::function<void(const std::string&)>& say);
    std::size_t count() const;

  private:
    std::size_t maxTotal_, maxPerAddress_, reserveForNew_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace netbase
