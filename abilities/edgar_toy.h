#pragma once
// Edgar, the disguising queen.

#include "abilities/unit_behaviour.h"

namespace tt {

class EdgarToy : public SliderToy {};

} // namespace tt
