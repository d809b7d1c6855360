/*
 * Runs the room service inside the process: one RoomCore, with an inbox per client, behind a
 * single lock. A HubTransport hands each sent message straight to the core, whose callback queues
 * the outgoing copies in the receivers' inboxes, and poll() takes them out once the receiver's
 * world has reached the frame they are due. The transports share ownership of this state, and
 * every call into the core here is made with the lock held.
 */
#include "services/rooms/local_hub.h"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/world.h"
#include "services/net/signing.h"
#include "services/rooms/room_core.h"
#include "services/rooms/transport.h"

namespace rooms {

struct LocalHub::Impl {
    struct Inbox {
        const eng::World* world;
        std::deque<std::pair<long, Message>> queue; // (frame from which it may be taken, message)
    };

    std::mutex lock;
    int latency = 0;
    std::unordered_map<ClientId, Inbox> inboxes;
    ClientId nextId = 1;
    // Runs inside calls into the core, so the lock is already held; std::mutex is not recursive,
    // and locking it here again would deadlock.
    RoomCore core{[this](std::span<const ClientId> to, const Message& m) {
        for (ClientId id : to) {
            auto it = inboxes.find(id);
            if (it == inboxes.end()) continue;
            // Never in the receiver's current frame: on its next one, or `latency` frames after that.
            it->second.queue.emplace_back(it->second.world->frameCount() + 1 + latency, m);
        }
    }};
};

LocalHub::LocalHub(int latencyFrames) : impl_(std::make_shared<Impl>()) {
    setLatencyFrames(latencyFrames);
}
LocalHub::~LocalHub() = default;

void LocalHub::setLatencyFrames(int frames) {
    std::lock_guard g(impl_->lock);
    impl_->latency = frames < 0 ? 0 : frames;
}

int LocalHub::latencyFrames() const {
    std::lock_guard g(impl_->lock);
    return impl_->latency;
}

std::size_t LocalHub::roomCount() const {
    std::lock_guard g(impl_->lock);
    return impl_->core.roomCount();
}

std::size_t LocalHub::clientCount() const {
    std::lock_guard g(impl_->lock);
    return impl_->core.clientCount();
}

void LocalHub::keepRecords(const netbase::SealKey& key, RecordHandOver handOver) {
    std::lock_guard g(impl_->lock);
    impl_->core.keepRecords(key, "local-" + netbase::randomHex(8), std::move(handOver));
}

namespace {

class HubTransport : public Transport {
  public:
    HubTransport(std::shared_ptr<LocalHub::Impl> hub, const eng::World& world)
        : hub_(std::move(hub)), world_(world) {}
    ~HubTransport() override { close(); }

    void open(const std::string& gameVersion, const RelayPass& pass) override {
        close();
        std::lock_guard g(hub_->lock);
        id_ = hub_->nextId++;
        // The inbox comes before the core learns of the client, since the callback drops messages
        // for an id without one.
        hub_->inboxes[id_] = {&world_, {}};
        hub_->core.addClient(id_);
        Message hello;
        hello.kind = Kind::Hello;
        hello.text = gameVersion;
        hello.name = pass.player;
        hub_->core.handle(id_, std::move(hello));
    }

    void send(Message&& m, std::string&&) override {
        if (!id_) return;
        std::lock_guard g(hub_->lock);
        hub_->core.handle(id_, std::move(m));
    }

    void poll(std::vector<Message>& out) override {
        if (!id_) return;
        std::lock_guard g(hub_->lock);
        auto& q = hub_->inboxes[id_].queue;
        long now = world_.frameCount();
        // Stops at the first message not yet due. With latency 2, one queued at frame 10 is due at
        // 13; if latency then drops to 0, later messages still wait behind it, which keeps their
        // order.
        while (!q.empty() && q.front().first <= now) {
            out.push_back(std::move(q.front().second));
            q.pop_front();
        }
    }

    void close() override {
        if (!id_) return;
        std::lock_guard g(hub_->lock);
        // With the inbox gone first, whatever the core sends this client while removing it is
        // dropped.
        hub_->inboxes.erase(id_);
        hub_->core.removeClient(id_);
        id_ = 0;
    }

  private:
    std::shared_ptr<LocalHub::Impl> hub_;
    const eng::World& world_;
    ClientId id_ = 0;
};

} // namespace

std::unique_ptr<Transport> makeHubTransport(LocalHub& hub, const eng::World& world) {
    return std::make_unique<HubTransport>(hub.shared(), world);
}

} // namespace rooms
