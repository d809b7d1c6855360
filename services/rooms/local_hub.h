#pragma once
// The in-process room service: several Worlds of one process share one hub, which the test or the game
// passes explicitly to each World's client (rooms::roomClient(world).useHub(hub)). It matches and relays
// exactly as the network server does (both run RoomCore); a message reaches the receiving World on its
// next frame, or `latencyFrames` frames later. The Worlds sharing a hub are stepped on one thread (the
// hub reads the receiving World's frame count when it queues a message).

#include <cstddef>
#include <memory>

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

    struct Impl;
    // Transports keep the hub's state alive, so a client may outlive the hub object.
    std::shared_ptr<Impl> shared() const { return impl_; }

  private:
    std::shared_ptr<Impl> impl_;
};

} // namespace rooms
