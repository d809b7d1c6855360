/*
 * Stores material properties, converts between screen pixels and world space for cameras, and
 * tracks particle playback by the world clock without simulating particles. The two camera
 * conversions are inverses that pass through the same stages (pixels, viewport fraction, -1 to 1,
 * camera space), so a change to one needs the matching change in the other. Both read the screen
 * size on each call.
 */
#include "engine/render.h"

#include <cmath>

#include "engine/world.h"

namespace eng {

void Material::setColor(std::string_view prop, Color c) {
    // The main color lives in the field and in the map: getColor reads the field, hasColor only
    // the map, so both are written.
    if (prop == "_Color" || prop.empty()) color = c;
    colors[std::string(prop.empty() ? "_Color" : prop)] = c;
}

Color Material::getColor(std::string_view prop) const {
    if (prop == "_Color" || prop.empty()) return color;
    auto it = colors.find(prop);
    return it == colors.end() ? Color::white() : it->second;
}

bool Material::hasColor(std::string_view prop) const {
    return colors.find(prop) != colors.end();
}

void Material::setTexture(std::string_view prop, std::string tex) {
    if (prop == "_MainTex" || prop.empty()) mainTexture = tex;
    textures[std::string(prop.empty() ? "_MainTex" : prop)] = std::move(tex);
}

std::string Material::getTexture(std::string_view prop) const {
    if (prop == "_MainTex" || prop.empty()) return mainTexture;
    auto it = textures.find(prop);
    return it == textures.end() ? std::string() : it->second;
}

float Material::getFloat(std::string_view prop) const {
    auto it = floats.find(prop);
    return it == floats.end() ? 0.f : it->second;
}

Material& Renderer::material() {
    return material(0);
}

Material& Renderer::material(size_t slot) {
    // Growing the list can move the materials, so a reference from an earlier call may dangle
    // afterwards.
    if (materials.size() <= slot) materials.resize(slot + 1);
    return materials[slot];
}

float Camera::aspect() const {
    const auto& d = world().device();
    float w = static_cast<float>(d.screenWidth) * viewW, h = static_cast<float>(d.screenHeight) * viewH;
    return h > 0 ? w / h : 1;
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    const auto& d = world().device();
    float sw = static_cast<float>(d.screenWidth), sh = static_cast<float>(d.screenHeight);
    // Pixels become a fraction of the camera's viewport. On an 800 pixel wide screen with viewX
    // 0.5 and viewW 0.5, x 600 gives (600 - 400) / 400 = 0.5, the viewport's middle.
    float px = (screen.x - viewX * sw) / (viewW * sw), py = (screen.y - viewY * sh) / (viewH * sh);
    float nx = px * 2 - 1, ny = py * 2 - 1;
    const Transform& t = transform();
    Quat r = t.rotation();
    if (orthographic) {
        Vec3 o = t.position() + r * Vec3{nx * orthographicSize * aspect(), ny * orthographicSize, 0};
        return {o, (r * Vec3::forward()).normalized()};
    }
    float th = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    Vec3 dir = (r * Vec3{nx * th * aspect(), ny * th, 1}).normalized();
    return {t.position(), dir};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    const auto& d = world().device();
    float sw = static_cast<float>(d.screenWidth), sh = static_cast<float>(d.screenHeight);
    const Transform& t = transform();
    Vec3 local = t.rotation().inverse() * (p - t.position());
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * aspect());
        ny = local.y / orthographicSize;
    } else {
        float th = std::tan(fieldOfView * 0.5f * kDeg2Rad);
        // A point level with the camera has no perspective projection; x and y are then only
        // placeholders, so check z first.
        if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};
        nx = local.x / (local.z * th * aspect());
        ny = local.y / (local.z * th);
    }
    float x = (viewX + (nx + 1) * 0.5f * viewW) * sw, y = (viewY + (ny + 1) * 0.5f * viewH) * sh;
    return {x, y, local.z};
}

void Camera::remapRefs(const CloneMap& m) {
    scene = m.map(scene);
}

Camera* Camera::main(World& w) {
    Camera* first = nullptr;
    for (Camera* c : w.findComponents<Camera>()) {
        // A camera of a small scene of its own (a preview in a popup) is never the main one.
        if (!c->isActiveAndEnabled() || c->scene.get()) continue;
        if (c->object().tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

void ParticleSystem::play() {
    playing_ = true;
    // Playing again while still running restarts the duration and counts another burst.
    ++playCount;
    endsAt_ = world().timeExact() + duration;
    emitted += burstCount;
}

void ParticleSystem::remapRefs(const CloneMap& m) {
    shapeMesh = m.map(shapeMesh);
}

void ParticleSystem::stop() {
    playing_ = false;
}

bool ParticleSystem::isPlaying() const {
    // The flag stays set when the time runs out, so the end is worked out here on each query.
    return playing_ && (loop || world().timeExact() < endsAt_);
}

void ParticleSystem::enabled() {
    if (playOnEnable) play();
}

} // namespace eng
