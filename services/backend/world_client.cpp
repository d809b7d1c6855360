#include "services/backend/world_client.h"

#include <stdexcept>

#include "engine/world.h"

namespace backend {

namespace {

// The World's device settings seen as the client's key-value store.
class DeviceSettings : public KeyValueStore {
  public:
    explicit DeviceSettings(eng::World& w) : world_(w) {}
    std::optional<std::string> get(std::string_view key) const override {
        auto& s = world_.device().settings();
        if (!s.has(key)) return std::nullopt;
        return s.getString(key);
    }
    void set(std::string_view key, std::string value) override {
        world_.device().settings().setString(key, std::move(value));
    }
    void erase(std::string_view key) override { world_.device().settings().remove(key); }

  private:
    eng::World& world_;
};

} // namespace

// Per-World holder of the client (a World service), so that nothing here is process-wide.
struct ClientSlot {
    std::unique_ptr<DeviceSettings> settings;
    std::unique_ptr<Client> client;
    bool hooked = false;
};

Client& attach(eng::World& world, Service& service) {
    ClientSlot& slot = world.service<ClientSlot>();
    slot.settings = std::make_unique<DeviceSettings>(world);
    ClientOptions o;
    o.settings = slot.settings.get();
    o.frameClock = [&world] { return world.frameCount(); };
    o.log = [&world](const std::string& line) { world.log().warning(line); };
    slot.client = std::make_unique<Client>(service, std::move(o));
    if (!slot.hooked) {
        slot.hooked = true;
        // Completions run at the start of each frame, before anything else of the frame.
        world.frameStartSystems().push_back([&world, &slot] {
            if (!slot.client) return;
            try {
                slot.client->pump();
            } catch (const std::exception& e) {
                world.log().exception(std::string("back-end completion: ") + e.what());
            }
        });
    }
    return *slot.client;
}

Client& client(eng::World& world) {
    if (!world.hasService<ClientSlot>() || !world.service<ClientSlot>().client)
        throw std::logic_error("no back-end client attached to this World");
    return *world.service<ClientSlot>().client;
}

bool hasClient(eng::World& world) {
    return world.hasService<ClientSlot>() && world.service<ClientSlot>().client;
}

} // namespace backend
