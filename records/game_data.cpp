/*
 * Sends a change of the record either to the registered owner or through a load, the change and a
 * save. The owner and its key sit in a slot kept as a service of the World, so the registration
 * belongs to that World.
 */
#include "records/game_data.h"

#include "engine/world.h"
#include "records/saver.h"

namespace Vaultmere {

namespace {
struct GameDataOwnerSlot {
    const void* key = nullptr;
    GameDataOwner owner;
};
} // namespace

void setGameDataOwner(eng::World& world, const void* key, GameDataOwner owner) {
    auto& slot = world.service<GameDataOwnerSlot>();
    slot.key = key;
    slot.owner = std::move(owner);
}

void clearGameDataOwner(eng::World& world, const void* key) {
    if (!world.hasService<GameDataOwnerSlot>()) return;
    auto& slot = world.service<GameDataOwnerSlot>();
    // A late call from a former owner changes nothing once another key has registered.
    if (slot.key != key) return;
    slot.key = nullptr;
    slot.owner = nullptr;
}

bool hasGameDataOwner(eng::World& world) {
    return world.hasService<GameDataOwnerSlot>() && world.service<GameDataOwnerSlot>().owner != nullptr;
}

bool editGameData(eng::World& world, const GameDataEdit& change) {
    if (hasGameDataOwner(world)) {
        // A copy: the owner may step down while it runs the change.
        GameDataOwner owner = world.service<GameDataOwnerSlot>().owner;
        // The owner's failure is returned as it is, with no second try through the file.
        return owner(change);
    }
    Saver& s = Saver::of(world);
    s.InitializeDefault();
    GameSd record = s.Load<GameSd>("gameData");
    change(record);
    return s.Save(record, "gameData");
}

} // namespace Vaultmere
