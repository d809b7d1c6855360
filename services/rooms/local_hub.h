#pragma once
// The in-process room service: several Worlds of one process share one hub, which the test or the game
// passes explicitly to each World's client (rooms::roomClient(world).useHub(hub)). It matches and relays
// exactly as the network server does (both run RoomCore); a message reaches the receiving World on its
// next frame, or `latencyFrames` frames later. The Worlds sharing a hub are stepped on one thread (the
// hub reads the receiving World's frame count when it queues a message).

#include <cstddef>
#include <memory>

#include "services/net/match_seal.h"
#include "services/rooms/room_record.h"

namespace rooms {

class LocalHub {
  public:
    explicit LocalHub(int latencyFrames = 0);
    ~LocalHub();
    LocalHub(const LocalHub&) = delete;
    LocalHub& operator=(const LocalHub&) = delete;

    void setLatencyFrames(int frames);
    int latencyFrames() const;
    std::size_t roomCount() const;
    std::size_t clientCount() const;
    // Keeps a sealed record of each room's pairing, as a relay does (room_record.h), and gives it to
    // `handOver` when the pairing ends (on the thread that steps the Worlds, within a client's call).
    void keepRecords(const netbase::SealKey& key, RecordHandOver handOver);

    struct Impl;
    // Transports keep the hub's state alive, so a client may outlive the hub object.
    std::shared_ptr<Impl> shared() const { return impl_; }

  private:
    std::shared_ptr<Impl> impl_;
};

} // namespace rooms
