// The deck's warning boards and the race picker on the battle panel and the middle side; registered with
// the lobby.
#pragma once

#include "engine/world.h"

namespace tt {

void registerDeckScreens(eng::World& world);

} // namespace tt
