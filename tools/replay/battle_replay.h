#pragma once
// The headless replay lives in settlement/, where the game's embedded back end links it too.
#include "settlement/battle_replay.h"
