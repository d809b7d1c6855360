// A World the size of the reference phone screen (1080 x 1920) with one stretched canvas, so a kit
// piece placed on it is laid out in screen pixels.
#pragma once

#include "engine/ui.h"
#include "engine/world.h"

struct ReferenceCanvas {
    eng::World w{[] {
        eng::WorldOptions o;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        return o;
    }()};
    eng::Object& canvas = w.createObject("Canvas");

    ReferenceCanvas() {
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>().stretch();
    }
};
