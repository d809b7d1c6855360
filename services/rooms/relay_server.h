#pragma once
// The network room service: a WebSocket relay speaking the JSON messages of protocol.h. It matches
// clients by room property into rooms of two, relays calls in the order it receives them with the
// sender's player number stamped, pings idle clients and closes empty rooms. A client whose message is
// over the size cap, is not JSON, or has an unknown kind or a wrong shape is closed with a logged reason,
// and so is one that leaves more unread than its output limits; everybody else goes on. The executable
// toytactics-rooms runs one of these; tests start one in-process.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/net/match_seal.h"
#include "services/rooms/room_record.h"
#include "services/rooms/room_types.h"

namespace rooms {

struct ServerSettings {
    std::string address = "127.0.0.1"; // an address off loopback needs tlsCert and tlsKey
    std::uint16_t port = 27615;        // 0 = any free port (start() returns it)
    std::size_t maxMessageBytes = kMaxMessageBytes;
    // Per client. The game's worst burst is a few calls per frame (the deck exchange and the ready
    // handshake repeat every frame, the obstacle layout is a few dozen calls at battle start), so these
    // sit far above it. Over the rate, messages are dropped (logged); over the hard cap within one second
    // the client is closed. 0 turns either off (the benchmark does).
    double rateLimitPerSecond = 2000;
    double rateBurst = 4000;
    double hardCapPerSecond = 10000;
    // What may wait for one client that reads slowly: a game client reads every frame and has a few
    // messages waiting at most, so past these it is not reading and is cut off (one that never reads
    // would otherwise hold a copy of everything its room says). 0 turns a limit off.
    std::size_t maxQueuedMessages = 2048;
    std::size_t maxQueuedBytes = 1024 * 1024;
    // Connections at once, and from one address. A mobile carrier's address translation puts many of
    // its subscribers behind one public address, hundreds of them playing at a busy hour, and each
    // needs a connection of their own; the per-address limit is there so that one host cannot take
    // every place on its own, so it sits at a quarter of the server's places. 0 turns either off.
    std::size_t maxConnections = 4000;
    std::size_t maxPerAddress = 1000;
    // A silent client is pinged after half of this and closed when nothing came back after all of it.
    std::chrono::milliseconds idleTimeout{30000};
    // Each thread runs its own event loop with a share of the connections (both players of a room on
    // one, so a relayed call never crosses threads), so a thread that cannot get a core holds up its
    // clients. 0: defaultThreads().
    int threads = 0;
    // After its last piece of work a thread keeps polling up to this long before it sleeps until the
    // network wakes it: the next call of a lively room then costs no wake-up, and an idle server holds
    // no core. A thread polls only while its work has lately come back within this (for up to twice
    // its mean wait), so one whose work comes far apart sleeps at once. 0 sleeps at once.
    std::chrono::microseconds spin{50};
    // Each thread polls instead of ever sleeping: lower latency again, for a whole core per thread. For
    // a host that runs nothing else.
    bool busyPoll = false;
    // Several relay processes share one room directory in Redis at this host:port (empty: this process's
    // rooms are its own). Players are sent to `publicAddress` (host:port; default the listen address
    // and port) for this process's rooms; keys go under `redisPrefix`. A room listing lapses `lease`
    // after its owner last refreshed it (done every third of it), so a dead process's rooms vanish.
    std::string redis;
    std::string redisPrefix = "tt:";
    std::string publicAddress;
    std::chrono::milliseconds lease{15000};
    // PEM files of the server's certificate (chain) and private key: both set = TLS on every connection.
    std::string tlsCert, tlsKey;
    // The back end's relay-ticket public key (64 hex digits). Set: a client is let in only when its
    // hello carries a valid, unexpired ticket for the player it names (a back-end sign-in); any other
    // is closed with the reason logged. Empty: anyone may play.
    std::string sessionKey;
    // With `recordKey` the relay keeps a record of each room's pairing (room_record.h) and gives it,
    // sealed, to `handOver` when the pairing ends. It is called on the server's threads while the rooms
    // are locked: it should only queue the record. Needs `sessionKey`, since a record names its players
    // by the ids their tickets prove.
    std::shared_ptr<const netbase::SealKey> recordKey;
    RecordHandOver handOver;
};

using ServerLog = std::function<void(const std::string& line)>;

// The threads a server with `threads` 0 runs: this many, fewer when this process may run on fewer cores
// (its affinity mask, so a server started under taskset or in a limited container takes its share).
// Two by measurement: a loop its clients do not keep busy looks at its sockets and wakes more often for
// the same deliveries, so each loop past two costs CPU per delivery, while two cost no more than one
// and deliver about twice as much (figures in docs/performance.md).
inline constexpr int kDefaultLoops = 2;
int defaultThreads();

class RelayServer {
  public:
    explicit RelayServer(ServerSettings settings, ServerLog log = {});
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds and listens, then serves on threads of its own. Returns the port (useful with port 0).
    // Throws std::runtime_error when the address cannot be bound, the TLS files cannot be loaded, or
    // the address is off loopback without TLS, or the session key is not a key.
    std::uint16_t start();
    // Closes every connection and joins the threads (call it from outside the server's threads). Also
    // done by the destructor.
    void stop();

    std::uint16_t port() const;
    std::size_t connections() const;
    std::size_t rooms() const;
    // Rooms whose two players' connections are on different threads' loops, so their calls cross
    // threads. A player joining one on another loop moves over, so this drops back to 0 once the moves
    // are done.
    std::size_t splitRooms() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rooms
