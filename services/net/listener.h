#pragma once
// The listening side both network servers share: binding, the accept loop, and the count of
// connections per server and per address.

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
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
  public:
    using Clock = std::chrono::steady_clock;

    // How long an address whose connection went away before it was settled (a client that opened a
    // socket and never finished its handshake) stays out of the reserve: longer than a flood's
    // reconnect, short enough that a player on a bad line is soon an ordinary newcomer again.
    static constexpr std::chrono::seconds kQuietMemory{60};
    // At most this many such addresses are remembered, the oldest forgotten first: the gate's memory
    // stays bounded however many addresses a flood comes from.
    static constexpr std::size_t kQuietAddresses = 4096;
    // A newcomer may take this many reserved places: one, and a second for a client whose next
    // connection opens while the server is still closing its last.
    static constexpr std::size_t kReservedEach = 2;
    // With every place taken, a newcomer's connection takes the place of an unsettled one at least
    // this old: a game client is through its handshake in a few milliseconds even on a bad line, so
    // what is still silent after this is a socket held open for nothing. Before the server's own
    // handshake timeout closes it, which would leave the newcomers out for that long.
    static constexpr std::chrono::milliseconds kSilentGrace{500};
    // Refusals are logged once per address per this interval, with the count of those not logged.
    static constexpr std::chrono::seconds kRefusalLogInterval{10};

  private:
    struct Held {
        asio::ip::address address;
        Clock::time_point opened;
        bool settled = false;
        // Closes the connection (set by its owner; empty = it cannot be made to give its place).
        std::function<void()> evict;
    };
    struct Refusals {
        Clock::time_point logged;
        long unlogged = 0;
    };
    struct State {
        std::mutex lock;
        std::size_t total = 0;
        std::map<asio::ip::address, std::size_t> perAddress;
        // Every place held, by ticket number: the oldest first.
        std::map<std::uint64_t, Held> held;
        std::uint64_t nextTicket = 1;
        // Addresses that left unsettled, oldest first, with when each is forgotten.
        std::list<std::pair<asio::ip::address, Clock::time_point>> quiet;
        std::map<asio::ip::address, std::list<std::pair<asio::ip::address, Clock::time_point>>::iterator>
            quietAt;
        std::map<asio::ip::address, Refusals> refusals; // at most kQuietAddresses
        bool remember = false;
        void forgetQuiet(Clock::time_point now);
        // Gives back the place of ticket `it` (lock held).
        void giveBack(std::map<std::uint64_t, Held>::iterator it, Clock::time_point now);
    };

  public:
    // The last `reserveForNew` places of `maxTotal` go only to newcomers: addresses that hold fewer
    // than kReservedEach and have not lately left a connection unsettled. Hosts that fill the rest, and that
    // get their places back as the server closes their silent sockets, cannot take those too, so everybody
    // else has room. With every place taken, a newcomer takes the place of the oldest silent
    // connection (see kSilentGrace) of the address that holds the most.
    ConnectionGate(std::size_t maxTotal, std::size_t maxPerAddress, std::size_t reserveForNew = 0);

    class Ticket {
      public:
        Ticket() = default;
        Ticket(Ticket&& o) noexcept
            : state_(std::move(o.state_)), number_(o.number_), now_(std::move(o.now_)) {}
        Ticket& operator=(Ticket&& o) noexcept;
        ~Ticket() { release(); }
        explicit operator bool() const { return state_ != nullptr; }
        // The client got through its handshake: its leaving later says nothing against its address, and
        // its place is its own.
        void settle();
        // Until settled, a newcomer may take this place: the gate gives it back at once and calls `close`
        // (on the newcomer's thread, after the gate's lock is let go), which must close the connection.
        void evictable(std::function<void()> close);

      private:
        friend class ConnectionGate;
        void release();
        std::shared_ptr<State> state_;
        std::uint64_t number_ = 0;
        // The gate's clock for this ticket (tests give one; empty = the steady clock).
        std::function<Clock::time_point()> now_;
    };

    // A place for a connection from `from`, or an empty ticket with the reason in `why`.
    Ticket admit(const asio::ip::address& from, std::string& why);
    // The same on a clock of the caller's (its tickets read it again when they are given back).
    Ticket admit(const asio::ip::address& from, std::string& why, std::function<Clock::time_point()> now);
    // A place for a just-accepted socket. Refused (no peer address, or no place left): the socket is
    // closed, `say` told why (once per address per kRefusalLogInterval), and the ticket is empty.
    // Admitted: the socket is set to send at once.
    Ticket admitSocket(asio::ip::tcp::socket& sock, const std::function<void(const std::string&)>& say);
    // Whether a line about a refused or failed connection from `from` is logged now: once per address
    // per kRefusalLogInterval. `unlogged` is set to the count of those not logged since the last.
    bool logNow(const asio::ip::address& from, long& unlogged);
    bool logNow(const asio::ip::address& from, Clock::time_point now, long& unlogged);
    std::size_t count() const;
    // Addresses remembered for leaving unsettled (at most kQuietAddresses).
    std::size_t quietCount() const;

  private:
    // With every place taken: gives back the place of the oldest silent connection of the address that
    // holds the most, and returns what closes it (empty when none may go). Lock held.
    std::function<void()> evictSilent(Clock::time_point now);
    std::size_t maxTotal_, maxPerAddress_, reserveForNew_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace netbase
