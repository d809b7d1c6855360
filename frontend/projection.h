#pragma once
// Seeing the scene through a camera: world points to screen points (top-left origin, y down, in the
// World's screen pixels). The same mapping as eng::Camera::worldToScreenPoint (so what is drawn
// is what a tap picks), with the camera's pose read once per frame instead of once per point.

#include "engine/math.h"

#include <optional>

namespace eng {
class Camera;
}

namespace front {

struct ScreenPoint {
    float x = 0, y = 0; // screen pixels, origin top left
    float depth = 0;    // distance along the camera's forward axis
};

struct ViewProjection {
    eng::Vec3 position;
    eng::Quat rotation;
    float fieldOfView = 60; // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;
    float nearClip = 0.3f;
    float screenW = 1080, screenH = 1920;
    float viewX = 0, viewY = 0, viewW = 1, viewH = 1; // normalised viewport, origin bottom left

    static ViewProjection of(const eng::Camera& camera);

    // Where a world point appears; nothing when it lies behind the near plane.
    std::optional<ScreenPoint> project(eng::Vec3 world) const;
    // Screen pixels per world unit at a depth.
    float pixelsPerUnit(float depth) const;
    eng::Vec3 forward() const { return rotation * eng::Vec3::forward(); }
};

} // namespace front
