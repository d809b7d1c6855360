#pragma once
// Fitting the game's phone-portrait screen into a window of any shape: the whole screen is shown,
// scaled uniformly and centred, with bars on the sides that are left over.

#include <algorithm>

namespace front {

struct CanvasFit {
    float scale = 1;                // window pixels per screen unit
    float offsetX = 0, offsetY = 0; // window position of the screen's top-left corner
    float screenW = 0, screenH = 0; // the game's screen size in its own units

    float toWindowX(float x) const { return offsetX + x * scale; }
    float toWindowY(float y) const { return offsetY + y * scale; }
    float toScreenX(float wx) const { return (wx - offsetX) / scale; }
    float toScreenY(float wy) const { return (wy - offsetY) / scale; }
    bool insideScreen(float wx, float wy) const {
        float x = toScreenX(wx), y = toScreenY(wy);
        return x >= 0 && y >= 0 && x < screenW && y < screenH;
    }
};

inline CanvasFit fitCanvas(float screenW, float screenH, int windowW, int windowH) {
    CanvasFit f;
    f.screenW = std::max(1.f, screenW);
    f.screenH = std::max(1.f, screenH);
    f.scale = std::max(
        1e-3f, std::min(float(std::max(1, windowW)) / f.screenW, float(std::max(1, windowH)) / f.screenH));
    f.offsetX = (windowW - f.screenW * f.scale) / 2;
    f.offsetY = (windowH - f.screenH * f.scale) / 2;
    return f;
}

} // namespace front
