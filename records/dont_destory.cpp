/*
 * Asks the world to keep a root object across loads; a child is left unmarked.
 */
#include "records/dont_destory.h"

namespace Vaultmere {

void DontDestory::created() {
    if (object().parent()) {
        world().log().warning("DontDestory on \"" + object().name() + "\": only a root object can be kept");
        return;
    }
    world().keepOnLoad(object());
}

} // namespace Vaultmere
