#pragma once
// Presentation calls of the battle hub, castles, cells and chat that the units' looks helpers
// (battle/unit_looks.h) do not cover: music, camera field of view, anchored UI positions, textures and
// emission, input fields and buttons, and the touch input with its ray into the board. Each is safe on
// an object that lacks the component it would use: it does nothing (or reads a neutral value).

#include <string>

#include "engine/math.h"

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt::fx {

bool bgmOn(eng::World& w);
// The object's audio source takes the clip and plays it looped (music).
void playMusic(eng::Object& source, const std::string& clip);
void stopSound(eng::Object& source);

float fieldOfView(eng::Object* camera);
void setFieldOfView(eng::Object* camera, float degrees);

void setAnchoredPosition(eng::Object* ui, eng::Vec2 p);
void setTexture(eng::Object* renderer, const std::string& texture);
void setTextureOffset(eng::Object* renderer, eng::Vec2 offset);
void setEmission(eng::Object* renderer, const std::string& material, eng::Color c);
void setRichText(eng::Object* text, bool on);

std::string inputText(eng::Object* field);
void setInputText(eng::Object* field, const std::string& text);
void setInteractable(eng::Object* button, bool on);

// Pointer held or any touch down; the primary button went down this frame.
bool pressing(eng::World& w);
bool pressedThisFrame(eng::World& w);
// The first collider the ray from the camera through the pointer hits, with the hit point.
eng::Object* rayHit(eng::World& w, eng::Object* camera, eng::Vec3* point);

} // namespace tt::fx
