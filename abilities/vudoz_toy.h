#pragma once
// Vudoz, the plain pawn: the walker handlers as they stand (melee strike at the hit frame, the path
// walk, every target worth the same, a destination worth his damage less 10 per enemy beside it).

#include "abilities/unit_behaviour.h"

namespace tt {

class VudozToy : public WalkerToy {};

} // namespace tt
