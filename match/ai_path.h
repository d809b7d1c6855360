#pragma once
// The route search moved below the scene so the battle state's computer opponent shares it.
#include "rules/computer/ai_path.h"
