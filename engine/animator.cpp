#include "engine/world.h"

namespace eng::detail {

void runAnimators(World&) {}

} // namespace eng::detail
