// The back-end service reached over the network: every Request goes as one WebSocket text message to
// a toytactics-backend server (net_server.h), which answers with the Reply. Use it in place of the
// embedded SqliteService, one per World (each connection is one client to the server):
//     backend::NetworkService net({.host = "127.0.0.1", .port = 27616});
//     backend::attach(world, net);
//
// Synchronous calls wait for their reply, at most `callTimeout`. The client's asynchronous calls go
// through callAsync(), so the World's frame never waits on the network. A server that cannot be
// reached, a lost connection or a reply that does not come in time answers a failed Reply with status
// kNoConnectionStatus and error kNoConnectionError; nothing hangs and nothing throws.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/client.h"
#include "services/backend/service.h"

namespace backend {

// A call that got no answer from the service: it could not be reached, the connection went away or
// the reply did not come in time. Callers treat it as a server error; the message says which case it
// was (a call that timed out may still have been done by the service).
inline constexpr const char* kNoConnectionStatus = "503";
inline constexpr const char* kNoConnectionError = "ServiceUnavailableException";
bool isNoConnection(const Reply& r);

// Requests bigger than this are refused before they are sent (and by the server before it parses
// them): the largest row the service stores (400 KB) with room for the request around it.
inline constexpr std::size_t kMaxRequestBytes = 400 * 1024 + 16 * 1024;

// The messages on the wire. A request: {"id": n, "op": "...", "session": "...", "args": {...}}; its
// reply: {"id": n, "success", "status", "error", "message", "json"} plus "tokens": {"session",
// "refresh"} after a login or sign-up. The id pairs replies with requests; the server answers the
// requests of one connection in the order they came.
namespace wire {
std::string encodeRequest(std::uint64_t id, const Request& r);
// Parses a request; on failure returns nullopt with `error` set. `id` is set whenever the text had a
// usable id, so that a request with a bad shape can still be answered.
std::optional<Request> decodeRequest(std::string_view text, std::optional<std::uint64_t>& id,
                                     std::string& error);
std::string encodeReply(std::uint64_t id, const Reply& r);
std::optional<Reply> decodeReply(std::string_view text, std::uint64_t& id, std::string& error);
} // namespace wire

struct ServerAddress {
    std::string host;
    std::uint16_t port = 0;
};

struct NetworkServiceSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 27616;
    // Other servers on the same store, in the order they are tried when the connection in use is lost
    // or cannot be made. Calls that were already sent on a lost connection still fail (the server may
    // have done them); calls still waiting for a connection go to the next server, and after a loss the
    // next one is connected to at once, so the player's next call finds it ready.
    std::vector<ServerAddress> fallbacks;
    // After a loss, rounds over the servers go on this long (a round every retryDelay) before the
    // service gives up and calls fail at once: a failover or a quick restart of the servers never
    // looks like an outage to the player.
    std::chrono::milliseconds reconnectFor{15000};
    // TLS: required to talk to a server that listens off loopback. The server's certificate is checked
    // against `caFile` (a PEM file; empty = the system's trusted roots) and the host name.
    bool tls = false;
    std::string caFile;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds callTimeout{15000}; // per call, from when it is handed over
    // After a failed connection, calls fail at once for this long instead of trying again each time.
    std::chrono::milliseconds retryDelay{1000};
    std::size_t maxReplyBytes = 64 * 1024 * 1024; // a public table read can be large
    std::function<void(const std::string&)> log;  // connection events (never a token or a body)
};

class NetworkService : public Service, public AsyncService {
  public:
    explicit NetworkService(NetworkServiceSettings settings);
    ~NetworkService() override; // fails the calls still waiting, closes the connection
    NetworkService(const NetworkService&) = delete;
    NetworkService& operator=(const NetworkService&) = delete;

    // Any thread but the service's own (a completion must not make a synchronous call).
    Reply call(const Request& request) override;
    // `done` runs on the service's network thread, once, with the reply or the failure.
    void callAsync(Request request, std::function<void(Reply)> done) override;

    bool connected() const;
    // An open connection was lost and the service is trying the other servers: from the loss until
    // one of them answers, or until reconnectFor has passed in vain.
    bool reconnecting() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace backend
