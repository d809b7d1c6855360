#pragma once
// The room service's rules, without any I/O: clients, the lobby, matching by property, rooms of at most
// two players, relaying in received order with the sender's player number stamped, scene following and
// closing empty rooms. The network server and the in-process hub both drive one RoomCore; it is not
// thread-safe (each caller serialises access).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/net/match_seal.h"
#include "services/rooms/protocol.h"
#include "services/rooms/room_directory.h"
#include "services/rooms/room_record.h"

namespace rooms {

using ClientId = std::uint64_t;

class RoomCore {
  public:
    // Hands one message to the listed clients (one encoding serves them all).
    using Deliver = std::function<void(std::span<const ClientId> to, const Message& m)>;

    explicit RoomCore(Deliver deliver);
    ~RoomCore();

    void addClient(ClientId id);
    // The connection ended (left, closed for a fault, or vanished): the client leaves its room first.
    void removeClient(ClientId id);
    // One request from a client. Relayed kinds get the sender's player number stamped here, whatever
    // the client wrote into the message. False when the kind is not a request (a service-side kind).
    // Only the master may hide or close its room, and an endpoint changes hands only when its owner
    // gives it (the master owns the endpoints nobody was given) to a player in the room: anything else
    // is dropped, not relayed.
    bool handle(ClientId id, Message&& m);

    // Shares the rooms with other processes through `directory` (it must outlive the core). Without
    // one, rooms are this process's alone.
    void useDirectory(RoomDirectory* directory) { directory_ = directory; }
    // Keeps a record of each pairing in its rooms (room_record.h), sealed with `key` and given to
    // `handOver` as the pairing ends (called from within handle() or removeClient(): it should only
    // queue the record). `origin` makes the records' ids unique among relay processes and restarts.
    void keepRecords(const netbase::SealKey& key, std::string origin, RecordHandOver handOver);

    // The rooms this core holds that the directory lists (to keep their listings alive).
    std::vector<std::string> listedRooms() const;

    // Another player in `id`'s room (0 when it is in none or alone there).
    ClientId roommate(ClientId id) const;

    std::size_t roomCount() const { return rooms_.size(); }
    std::size_t clientCount() const { return clients_.size(); }

    // Endpoints a room keeps owners for; a claim on one more is refused (a room of the game has a few).
    static constexpr std::size_t kMaxOwnedEndpoints = 256;

  private:
    struct Room;
    struct Client {
        std::string version;
        std::string id; // the player id said with hello (checked against a ticket where one is needed)
        bool hello = false;
        bool inLobby = false;
        Room* room = nullptr;
        int player = 0;
    };
    struct Member {
        ClientId id;
        int player;
    };
    struct Room {
        RoomState state;
        std::string version;
        std::vector<Member> members;
        int nextPlayer = 1;
        std::unordered_map<std::string, int> owners; // endpoint id -> the player given it last
        bool listed = false;                         // in the shared directory
        std::unique_ptr<RecordWriter> record;        // while two players are paired here
    };

    void fail(ClientId id, Kind kind, FailCode code, std::string text);
    void join(ClientId id, Client& c, Room& r);
    void leave(ClientId id, Client& c);
    void relay(ClientId id, Client& c, Message&& m, bool includeSender);
    void tell(ClientId id, Message m);
    void tellRoom(Room& r, const Message& m, ClientId except = 0);
    bool matches(const Room& r, const Client& c, const Props& filter, int maxPlayers) const;
    void syncState(Room& r);
    bool present(const Room& r, int player) const;
    bool mayGive(const Room& r, int sender, const std::string& endpoint, int to) const;
    RoomListing listing(const Room& r) const;
    bool takeSeat(Room& r, const std::string& ticket);
    bool redirect(ClientId id, const Client& c, const Props& filter, int maxPlayers,
                  const std::string& named);

    void endRecord(Room& r, int leaving);

    Deliver deliver_;
    struct Recording {
        netbase::SealKey key;
        std::string origin;
        RecordHandOver handOver;
        std::uint64_t serial = 0;
    };
    std::unique_ptr<Recording> recording_;
    RoomDirectory* directory_ = nullptr;
    std::unordered_map<ClientId, Client> clients_;
    std::vector<std::unique_ptr<Room>> rooms_; // creation order: random joins take the oldest match
    std::uint64_t roomSerial_ = 0;
    std::vector<ClientId> scratch_;
};

} // namespace rooms
