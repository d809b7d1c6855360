#pragma once
// The room directory kept in Redis. Every change that decides a seat runs as one Lua script, so it is
// atomic against every other process. Keys, under the prefix P (one per deployment; tests use one each):
//   P room:<name>   hash: owner (host:port), ver, max, open, vis, mem (players seated), lp:<key> = value
//   P held:<name>   sorted set: tickets of seats held for players on their way, scored by when they lapse
//   P open          sorted set: room names in creation order (a random join takes the oldest match)
//   P serial        counter for the order above and for unique room names
//   P once:<key>    a one-time key claimed by a process (a relay ticket's id), until it lapses
// A room's hash lapses after the lease unless its owner refreshes it; names of lapsed rooms are
// dropped from P open by the next search that meets them.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/rooms/room_directory.h"

struct redisContext;

namespace rooms {

struct RedisSettings {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string prefix = "tt:";
    std::string self;                        // host:port players are sent to for this process's rooms
    std::chrono::milliseconds lease{15000};  // a listing lapses this long after its last refresh
    std::chrono::milliseconds ticket{10000}; // a held seat lapses when its player is not there by then
    std::chrono::milliseconds timeout{2000}; // per command
};

class RedisDirectory : public RoomDirectory {
  public:
    // Connects at once; throws std::runtime_error when Redis cannot be reached. Later outages are
    // logged through the calls' results (a search finds nothing, a new room stays local) and the
    // connection is made again on the next call.
    explicit RedisDirectory(RedisSettings settings);
    ~RedisDirectory() override;

    std::string uniqueName() override;
    Publish publish(const RoomListing& room) override;
    bool takeSeat(const std::string& room) override;
    std::optional<HeldSeat> holdSeat(const std::string& version, const Props& filter, int maxPlayers,
                                     const std::string& named) override;
    bool redeem(const std::string& room, const std::string& ticket) override;
    void update(const RoomListing& room) override;
    void remove(const std::string& room) override;
    void refresh(const std::vector<std::string>& rooms) override;

    // Claims `key` for `lasting` (at least a millisecond): true the first time any process claims it,
    // false after; nothing when Redis cannot be reached.
    std::optional<bool> claimOnce(const std::string& key, std::chrono::milliseconds lasting);

    // Whether the directory lists the room (for tests and operators).
    bool listed(const std::string& room);
    // The last error talking to Redis, empty when the last call went through.
    std::string lastError() const;

  private:
    struct Reply;
    Reply run(const std::vector<std::string>& args);
    bool connect();

    RedisSettings settings_;
    mutable std::mutex lock_; // one connection, one command at a time
    redisContext* ctx_ = nullptr;
    std::string error_;
};

} // namespace rooms
