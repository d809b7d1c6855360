#pragma once
// Building blocks of the preview templates, built in code: the stage root (board, camera, script
// host), the actors and the small run-time templates the stage creates (footprints, banners, the
// tomb puff), sharing the battle's damage number and death effects.

#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/render.h"
#include "rules/toy_table.h"

namespace eng {
class World;
class Object;
} // namespace eng

namespace tt {

class ControllerCam;
class ToyCam;

// A toy's preview template, "Load/ToyCam/<toy>": the skill preview opens it by the toy's name.
inline std::string toyCamTemplate(std::string_view toy) {
    return "Load/ToyCam/" + std::string(toy);
}

// The templates every preview needs, once per World (a second call adds nothing). The battle's unit
// pack supplies kDamageBoxTemplate and the death effects; the rest is added only where missing, so a
// World that also runs a battle keeps the battle's own.
void registerStageTemplates(eng::World& w);

// The stage on `root`: ControllerCam, the 9 x 8 tiles under "tilePot" and the camera "PreviewCamera"
// that sees only this stage, looking down on the board from behind the red rows.
ControllerCam& buildStage(eng::World& w, eng::Object& root);

// The tile object (x, z) of a stage built by buildStage, for a walk's destination; nullptr off the board.
eng::Object* boardTile(eng::Object& root, int x, int z);

struct ActorSpec {
    std::string name; // the object name the script recognises
    std::string look; // the toy whose picture it wears
    int x = 0, z = 0; // its tile
    int side = 1;     // +1 red, -1 blue
    int lives = 100;
    int damage = 10;
    int moveDistance = 1;
    std::optional<ClipTimes> clips = std::nullopt; // its own clip timings; by default its toy's
};

// A blow that lands well inside the half second between the chained strikes of a preview, where the
// toy's own clip would land its blow after the next strike has begun.
inline constexpr ClipTimes kQuickStrike{0.8f, 0.3f, 0.6f, {0.15f, 0.45f}, 1.2f};
// A blow that lands at once, for attacks chained 0.2 s apart.
inline constexpr ClipTimes kSnapStrike{0.5f, 0.1f, 0.6f, {0.15f, 0.45f}, 1.2f};

// An actor, inactive, standing on its tile: ToyCam, the toy's animator (hit frame "animAttack", death
// clip ending in "deathEffect"), its picture, and its move object with the health bar.
eng::Object& addActor(eng::World& w, eng::Object& root, const ActorSpec& actor);

// The actor's launcher, its child "shooter": the battle's ranged shot, landing with "Hitted" on the
// stage root.
eng::Object& addLauncher(eng::World& w, eng::Object& root, eng::Object& actor);

// A plain marker of the story (an aim sign, a glow, an effect's stand-in): a shape under `parent`,
// hidden until the script shows it.
eng::Object& addMark(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec3 at, eng::Color c,
                     eng::ShapeKind kind = eng::ShapeKind::Sphere, float size = 0.5f);

// A prop on a tile (a tomb): a picture that is hidden until the script shows it.
eng::Object& addProp(eng::World& w, eng::Object& root, const std::string& name, const std::string& look,
                     eng::Vec3 at);

} // namespace tt
