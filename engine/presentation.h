// Presentation state: animation, audio, particles, renderers, cameras, physics and drawing hints.
#pragma once

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/render.h"
