// The guild island: founding it once in the back end's "guildPublic" table, its four resources'
// storage and production over time, and collecting the mine. The local save "GuildData" mirrors the
// island's row; the row is addressed by the id the back end gave it at founding, never by its name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/world.h"
#include "records/records.h"
#include "services/backend/client.h"
#include "services/backend/island_rules.h"

namespace social {

enum class Resource { Mine = 0, Grain = 1, House = 2, Gas = 3 };
using backend::kMaxIslandName;
using backend::kResourceNames;
using backend::kResourceTuning;
using backend::kTribes;
using backend::resourceCapacity;
using backend::resourceProduced;
using backend::ResourceTuning;

bool validIslandName(std::string_view name);
bool validTribe(std::string_view tribe);

// The island's record service over the back end and the local save.
class Island {
  public:
    Island(eng::World& world, backend::Client& client);

    const Vaultmere::GuildSd& record() const { return record_; }
    bool founded() const { return record_.islandInit; }
    bool busy() const { return busy_; }

    // Loads the local save and, for a founded island, copies the server's row over it.
    void load();
    // Founds the island: refused (false) with a bad name or tribe, an island that exists or a
    // founding under way. `done` runs when the back end answered (true: founded).
    bool found(const std::string& name, const std::string& tribe, std::function<void(bool)> done = {});

    // What a resource holds now: stock, capacity and what has been produced since its start.
    int stock(Resource r) const;
    int capacity(Resource r) const;
    int produced(Resource r, std::int64_t nowMs) const;
    // Collects the mine: stock + produced (up to capacity) and a new production start, both in one
    // conditional update of the row, so a second tap of the same harvest credits nothing. True when the
    // server took it.
    bool collectMine(std::int64_t nowMs);
    // The server's clock, in milliseconds (nullopt when it cannot be read).
    std::optional<std::int64_t> serverNow();

  private:
    void save();
    bool sync();

    eng::World& world_;
    backend::Client& client_;
    Vaultmere::GuildSd record_;
    bool busy_ = false;
};

} // namespace social
