#pragma once
// Rudy, the dashing rook.

#include "abilities/unit_behaviour.h"

namespace tt {

class RudyToy : public SliderToy {};

} // namespace tt
