// The save store of a World: its folder is the World's persistent data folder, its failures go to the
// World's debug log as exceptions.
#include "engine/world.h"
#include "records/saver.h"

namespace Vaultmere {

Saver::Saver(eng::World& world) {
    configure(
        [&world] {
            return SaverFolders{world.device().dataDir(), {}, {}};
        },
        [&world](const std::string& m) { world.log().exception(m); });
}

Saver& Saver::of(eng::World& world) {
    return world.service<Saver>();
}

} // namespace Vaultmere
