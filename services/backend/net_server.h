#pragma once
// The network back-end server: serves one back-end Service (the SQLite one in toytactics-backend) to
// NetworkService clients over WebSocket, one JSON request per text message and one reply per request
// (the messages of net_service.h). Each connection is one client: the calls of a connection are answered
// in the order they came, and when it goes away the player's chat membership it made is dropped, as the
// client itself does when it goes away.
//
// A message over the size cap, a binary message, text that is not a JSON object, or a request without
// an id closes that connection with a logged reason; a request with an id but a bad shape is answered
// "400". A client that leaves more replies unread than its limits is cut off. Everybody else goes on. The
// server never logs a request's arguments, a session or a reply body. It listens on loopback only, unless TLS
// is configured.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/backend/net_service.h"
#include "services/backend/service.h"

namespace backend {

struct NetworkServerSettings {
    std::string address = "127.0.0.1"; // an address off loopback needs tlsCert and tlsKey
    std::uint16_t port = 27616;        // 0 = any free port (start() returns it)
    std::size_t maxRequestBytes = kMaxRequestBytes;
    // A silent client is pinged after half of this and closed when nothing came back after all of it.
    std::chrono::milliseconds idleTimeout{60000};
    // Threads that run the service's calls, apart from the one that does the network, so that a slow
    // call (password hashing takes a good fraction of a second) holds up no other client's messages.
    int workers = 2;
    // Threads of their own for the service's slow calls (Service::slow: password hashing), so that a
    // flood of sign-ups and logins waits among itself.
    int slowWorkers = 2;
    // Threads beside those for logins of IDs that signed in before from the same address alone: such
    // a login starts hashing as soon as it comes, however long the sign-ups' queue.
    int knownLoginWorkers = 1;
    // Slow calls waiting for those threads, in all and from one address; past either, a call is
    // answered "429" at once. 64 waiting at a fraction of a second each is a few seconds' wait, well
    // inside a client's timeout; an address has a few devices, not a queue of its own.
    std::size_t maxSlowQueued = 64;
    std::size_t maxSlowQueuedPerAddress = 4;
    // What a sign-in refused for a full queue is told to wait: the queue moves on by a few turns in
    // that time, and a client that waits it does not find it full again at once.
    std::chrono::milliseconds slowQueueRetryAfter{2000};
    // Per client: more calls waiting to run, or more replies waiting to be read, closes it (a game
    // client has a few calls out at a time).
    std::size_t maxQueuedCalls = 64;
    // Bytes of replies waiting for one client: past this it is not reading them and is cut off. Far
    // above what a game client leaves unread (it reads each reply as it comes).
    std::size_t maxQueuedReplyBytes = 64 * 1024 * 1024;
    std::size_t maxConnections = 1000;
    // Connections from one address at once (0 = no limit): one host cannot take every place.
    std::size_t maxPerAddress = 64;
    // Of maxConnections, the last places taken only by addresses with none yet: a few hosts that fill
    // the rest leave room for every other player.
    std::size_t reserveForNewAddresses = 200;
    // From the connection's accept to an open WebSocket (TLS included): a game client needs well under
    // a second on a bad line; one that says nothing is closed after this.
    std::chrono::milliseconds handshakeTimeout{3000};
    // PEM files of the server's certificate (chain) and private key: both set = TLS on every connection.
    std::string tlsCert, tlsKey;

    // Threads that hash passwords at once (the store's hashing slots must allow as many), and threads
    // that run calls in all (the store's connections).
    int hashingThreads() const { return std::max(1, slowWorkers) + std::max(0, knownLoginWorkers); }
    int callThreads() const { return std::max(1, workers) + hashingThreads(); }
};

// Called from the server's threads (the network one and the workers), one line at a time per call.
using NetworkServerLog = std::function<void(const std::string& line)>;

class NetworkServer {
  public:
    // `service` must outlive the server.
    NetworkServer(Service& service, NetworkServerSettings settings, NetworkServerLog log = {});
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    // Binds and listens, then serves on threads of its own. Returns the port (useful with port 0).
    // Throws std::runtime_error when the address cannot be bound, the TLS files cannot be loaded, or
    // the address is off loopback without TLS (session tokens would cross the network in the clear).
    std::uint16_t start();
    // Closes every connection (dropping their chat memberships), lets the calls under way finish and
    // joins the threads. Also done by the destructor.
    void stop();

    std::uint16_t port() const;
    std::size_t connections() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace backend
