// Helpers for tests: reach UI elements by path, tap scene objects through the ray picker, read texts,
// fills and the logs. Paths are "Root/Child/Leaf"; an active object is preferred, else an inactive one
// of that path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"

namespace eng::testkit {

// The object at a path ("Canvas/Panel/Ok"), active first; nullptr when none.
Object* objectAt(World& w, std::string_view path);

// Clicks the Button at path as a player would, if it is active, enabled and interactable. Returns
// whether its event ran. Runs no frame.
bool pressButton(World& w, std::string_view path);

// A real tap through the pointer: press at the element's centre this frame, release the next (steps
// two frames). Backdrops and other elements on top get the tap instead, as for a player.
void tapUi(World& w, std::string_view path, float dt = 1.f / 60);
void tapScreen(World& w, Vec2 screen, float dt = 1.f / 60);
// A real drag through the pointer: press at `from`, hold still for `hold` seconds, move to `to` in
// `steps` even moves (a frame after each), release there and step one more frame.
void dragScreen(World& w, Vec2 from, Vec2 to, float hold = 0, int steps = 8, float dt = 1.f / 60);
// The same from the centre of one element to the centre of another, as they are drawn.
void dragUi(World& w, std::string_view fromPath, std::string_view toPath, float hold = 0, int steps = 8,
            float dt = 1.f / 60);

// Taps a scene object through the camera's ray picker: press at the screen point of its collider (or
// its position), release a frame later (steps two frames). Returns the screen point used.
Vec2 tapObject(World& w, const Camera& cam, const Object& target, float dt = 1.f / 60);

// Text at a path: a Text, WorldText or InputField on that object (or its first descendant that has
// one). "(no text at <path>)" when there is none.
std::string textAt(World& w, std::string_view path);
// Fill amount of the Image at path; -1 when there is none.
float fillAt(World& w, std::string_view path);
// Colour of the Image or Text at path (white when none).
Color colorAt(World& w, std::string_view path);
bool activeAt(World& w, std::string_view path);

// Logs.
std::vector<std::string> logMessages(World& w, LogKind kind);
int errorCount(World& w); // errors, assertions and exceptions
int audioPlays(World& w, std::string_view clip = {});

} // namespace eng::testkit
