// Who changes "gameData" in a World. Outside the lobby a change is a load, the change and a save of the
// file. While the lobby runs, its state service owns the record: it registers here, and every writer
// (the counter service's grants, the reward ledger, the tutorial) hands it the change, so the change is
// made to the current record and the lobby's readings follow at once, and no copy held elsewhere can
// save over it.
//
//   editGameData(world, [](GameSd& g) { g.AdamCo += 2; });
#pragma once

#include <functional>

#include "records/records.h"

namespace eng {
class World;
}

namespace Vaultmere {

using GameDataEdit = std::function<void(GameSd&)>;
// Applies the change to the current record and saves it; false when the save failed.
using GameDataOwner = std::function<bool(const GameDataEdit&)>;

// `key` names the owner, so that only it can step down.
void setGameDataOwner(eng::World& world, const void* key, GameDataOwner owner);
void clearGameDataOwner(eng::World& world, const void* key);
bool hasGameDataOwner(eng::World& world);

// Through the owner when there is one, else load, change and save "gameData".
bool editGameData(eng::World& world, const GameDataEdit& change);

} // namespace Vaultmere
