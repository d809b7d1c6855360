/*
 * Snapshots a camera's pose, lens and viewport, then maps world points through camera space and a
 * -1 to 1 viewport range to pixels; later camera or screen changes need a new snapshot.
 */
#include "frontend/projection.h"

#include "engine/presentation.h"
#include "engine/world.h"

#include <cmath>

namespace front {

ViewProjection ViewProjection::of(const eng::Camera& c) {
    ViewProjection v;
    v.position = c.transform().position();
    v.rotation = c.transform().rotation();
    v.fieldOfView = c.fieldOfView;
    v.orthographic = c.orthographic;
    v.orthographicSize = c.orthographicSize;
    v.nearClip = c.nearClip;
    const auto& d = c.world().device();
    v.screenW = float(d.screenWidth);
    v.screenH = float(d.screenHeight);
    v.viewX = c.viewX;
    v.viewY = c.viewY;
    v.viewW = c.viewW;
    v.viewH = c.viewH;
    return v;
}

std::optional<ScreenPoint> ViewProjection::project(eng::Vec3 world) const {
    eng::Vec3 local = rotation.inverse() * (world - position); // camera space: x right, y up, z forward
    // With a positive nearClip this also keeps zero and negative depths out of the perspective
    // division below; a point exactly on the plane passes.
    if (local.z < nearClip) return std::nullopt;
    float h = screenH * viewH;
    float aspect = h > 0 ? (screenW * viewW) / h : 1;
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * aspect);
        ny = local.y / orthographicSize;
    } else {
        float th = std::tan(fieldOfView * 0.5f * eng::kDeg2Rad);
        nx = local.x / (local.z * th * aspect);
        ny = local.y / (local.z * th);
    }
    float x = (viewX + (nx + 1) * 0.5f * viewW) * screenW;
    float y = (viewY + (ny + 1) * 0.5f * viewH) * screenH;
    return ScreenPoint{x, screenH - y, local.z};
}

float ViewProjection::pixelsPerUnit(float depth) const {
    // Half the visible height in world units; orthographic views ignore depth. Size 5 on a full
    // 1920-pixel-high view gives 960 / 5 = 192 pixels per unit.
    float half = orthographic ? orthographicSize : depth * std::tan(fieldOfView * 0.5f * eng::kDeg2Rad);
    return half > 1e-6f ? screenH * viewH * 0.5f / half : 0;
}

} // namespace front
