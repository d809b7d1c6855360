#pragma once
// Matthew, the knight who leaves afterimages.

#include "abilities/unit_behaviour.h"

namespace tt {

class MatthewToy : public SliderToy {};

} // namespace tt
