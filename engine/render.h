// What a renderer needs and tests read: materials, cameras, particle systems and drawing hints.
// Nothing is drawn here.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace eng {

class World;

// Material properties by name ("_Color", "_MainTex", "_EmissionColor", "_BaseMap").
struct Material {
    std::string name;
    Color color = Color::white();
    std::string mainTexture;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::string, std::less<>> textures;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vec2, std::less<>> offsets;

    void setColor(std::string_view prop, Color c);
    Color getColor(std::string_view prop) const; // white when never set
    bool hasColor(std::string_view prop) const;
    void setTexture(std::string_view prop, std::string tex);
    std::string getTexture(std::string_view prop) const;
    void setFloat(std::string_view prop, float v) { floats[std::string(prop)] = v; }
    float getFloat(std::string_view prop) const;
    void setTextureOffset(std::string_view prop, Vec2 o) { offsets[std::string(prop)] = o; }
};

// A mesh renderer (also a skinned one): a mesh name and material slots. A slot may be empty (no
// material: an unnamed Material with hidden set).
class Renderer : public Component {
  public:
    Renderer() = default;
    Renderer(const Renderer&) = default;
    std::string mesh;
    std::vector<Material> materials{Material{}};
    bool visible = true;
    // Slot 0, made when missing.
    Material& material();
    Material& material(size_t slot); // grows the slot list when needed
};

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    Vec3 at(float d) const { return origin + direction * d; }
};

// A camera at its object's transform. Screen points in pixels, origin bottom left.
class Camera : public Component {
  public:
    Camera() = default;
    Camera(const Camera&) = default;
    float fieldOfView = 60; // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units
    float nearClip = 0.3f, farClip = 1000;
    // The screen area it draws to, normalised (a preview window's camera draws into part of it).
    float viewX = 0, viewY = 0, viewW = 1, viewH = 1;
    int depth = 0;
    // A small scene of its own (a preview inside a popup): when set, this camera sees only this
    // subtree, and no other camera sees it. A CameraView (engine/ui.h) shows it on the screen.
    ObjectRef scene;

    Ray screenPointToRay(Vec2 screen) const;
    // x, y in pixels; z the distance in front of the camera (negative: behind).
    Vec3 worldToScreenPoint(Vec3 world) const;
    float aspect() const;

    // The camera tagged "MainCamera" that is active, else the first active camera; nullptr if none.
    // Cameras with a scene of their own are left out.
    static Camera* main(World& w);

    void remapRefs(const CloneMap& m) override;
};

// Particle effects: play/stop and how many particles it would emit.
class ParticleSystem : public Component {
  public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;
    bool playOnEnable = true;
    bool loop = false;
    float duration = 1;
    // One burst at time 0 of this many particles (0: none).
    int burstCount = 0;
    // Emission shape from a mesh (a skinned mesh renderer's object), by object.
    ObjectRef shapeMesh;

    void play();
    void stop();
    void emit(int count) { emitted += count; }
    bool isPlaying() const;
    int playCount = 0;
    int emitted = 0;

    void enabled() override;
    void remapRefs(const CloneMap& m) override;

  private:
    bool playing_ = false;
    double endsAt_ = 0;
};

// A drawing hint for the front end: what to draw for an object when no art exists.
enum class ShapeKind { None, Box, Sphere, Capsule, Quad, Tile, Sprite, Bar, Label };

class Shape : public Component {
  public:
    Shape() = default;
    Shape(ShapeKind k, Color c, std::string text = {}) : kind(k), color(c), label(std::move(text)) {}
    Shape(const Shape&) = default;
    ShapeKind kind = ShapeKind::Box;
    Color color = Color::white();
    std::string label;
    Vec3 size{1, 1, 1};
    float barFraction = -1; // 0..1 for a bar; -1 none
    int order = 0;          // draw order among equals
};

} // namespace eng
