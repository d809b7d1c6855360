#pragma once
// Building blocks of the preview templates, built in code: the stage root (board, camera, script
// host), the actors and the small run-time templates the stage creates (footprints, banners, the
// tomb puff), sharing the battle's damage number and death effects.

#include <string>

#include "engine/math.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class ControllerCam;
class ToyCam;

// The templates every preview needs, once per World (a second call adds nothing). The battle's unit
// pack supplies "Load/damageBox" and the death effects; the rest is added only where missing, so a
// World that also runs a battle keeps the battle's own.
void registerStageTemplates(eng::World& w);

// The stage on `root`: ControllerCam, the 9 x 8 tiles under "tilePot" and the camera "PreviewCamera"
// that sees only this stage, looking down on the board from behind the red rows.
ControllerCam& buildStage(eng::World& w, eng::Object& root);

struct ActorSpec {
    std::string name; // the object name the script recognises
    std::string look; // the toy whose picture it wears
    int x = 0, z = 0; // its tile
    int side = 1;     // +1 red, -1 blue
    int lives = 100;
    int damage = 10;
    int moveDistance = 1;
};
// An actor, inactive, standing on its tile: ToyCam, the toy's animator (hit frame "animAttack", death
// clip ending in "deathEffect"), its picture, and its move object with the health bar.
eng::Object& addActor(eng::World& w, eng::Object& root, const ActorSpec& actor);

// A prop on a tile (a tomb): a picture that is hidden until the script shows it.
eng::Object& addProp(eng::World& w, eng::Object& root, const std::string& name, const std::string& look,
                     eng::Vec3 at);

} // namespace tt
