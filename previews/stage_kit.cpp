/*
 * Builds the pieces the preview scenes are assembled from: effect and banner templates, the tiled
 * board with its camera, and the actors, marks, props and launchers placed on it. buildStage comes
 * first on a root, since addActor copies the root's ControllerCam into the actor and would
 * otherwise store null. addLauncher then takes an actor made by addActor. Actors, marks, props and
 * launchers are created inactive, so nothing but the board shows until a story turns them on.
 */
#include "previews/stage_kit.h"

#include "battle/ranged_shot.h"
#include "battle/toy_pack.h"
#include "battle/unit_clips.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "previews/preview_stage.h"
#include "rules/toy_table.h"

namespace tt {

namespace {

// The camera's place: behind and above the red rows, looking at the board's middle, so the whole
// 9 x 8 board fills a popup window of about 4 : 3.
constexpr eng::Vec3 kCameraAt{4, 6.8f, 11.2f};
// x 4 is the middle of columns 0 to 8, so the view is straight along the board. From the camera's
// place the line drops 6.8 over a run of 7.8, a downward tilt of about 41 degrees. Changing the
// board's size means moving both points.
constexpr eng::Vec3 kCameraLooksAt{4, 0, 3.4f};
constexpr float kCameraFov = 44;
constexpr float kPuffSeconds = 1.5f;   // the tomb puff and the death effects clear by then
constexpr float kNumberSeconds = 1.0f; // a damage number floats this long
constexpr float kSignSeconds = 30.f;   // a footprint left behind by a cut walk still goes in the end

eng::Object& child(eng::World& w, eng::Object& parent, const std::string& name, bool active = true) {
    return w.createObject(name, &parent, active);
}

// A plain actor (not one of the toys) moves on the clips of an ordinary unit.
constexpr ClipTimes kPlainClips{0.8f, 0.4f, 0.6f, {0.15f, 0.45f}, 1.0f};
constexpr float kArrowApex = 2.5f;

// A look found in the toy table gets that toy's own controller; another look gets a unit animator
// with the plain clip times above.
std::shared_ptr<const eng::AnimatorController> controllerFor(const std::string& look) {
    if (const ToyEntry* e = findToy(look)) return unitController(*e);
    return unitAnimator(look, kPlainClips);
}

} // namespace

// The has() test before each add makes a repeated call harmless and keeps a template that is
// already registered under the same path.
void registerStageTemplates(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    // The battle's floating number and its timed remover; the battle's own templates win where a
    // battle has registered them in this World.
    if (!t.has(kDamageBoxTemplate))
        t.add(kDamageBoxTemplate, [](eng::World& world, eng::Object& root) {
            root.setActive(false);
            root.addComponent<damageBox>();
            child(world, root, "damageNum").addComponent<eng::WorldText>().color =
                eng::Color::rgb8(255, 230, 90);
            root.addComponent<RealTimeDestroy>().time = kNumberSeconds;
        });
    // The side is worked out once, at registration, and copied into the builder, which then does
    // not depend on the loop's path pointer when an instance is made later.
    for (const char* path : {"Load/redDeath", "Load/blueDeath"})
        if (!t.has(path))
            t.add(path, [red = std::string(path) == "Load/redDeath"](eng::World&, eng::Object& root) {
                root.setActive(false);
                root.addComponent<eng::ParticleSystem>();
                root.addComponent<eng::Shape>(eng::ShapeKind::Sphere,
                                              red ? eng::Color::red() : eng::Color::blue())
                    .size = {0.5f, 0.5f, 0.5f};
                root.addComponent<RealTimeDestroy>().time = kPuffSeconds;
            });
    if (!t.has(kMoveSignTemplate))
        t.add(kMoveSignTemplate, [](eng::World& world, eng::Object& root) {
            // This root is left active, unlike the other templates registered here, so a footprint
            // needs no separate switching on.
            root.addComponent<eng::Shape>(eng::ShapeKind::Tile, eng::Color::rgb8(90, 200, 255, 160));
            child(world, root, "foot");
            root.addComponent<RealTimeDestroy>().time = kSignSeconds;
        });
    for (const char* path : {"Load/RedTurn", "Load/BlueTurn"})
        if (!t.has(path))
            t.add(path, [red = std::string(path) == "Load/RedTurn"](eng::World& world, eng::Object& root) {
                root.setActive(false);
                auto& rt = root.addComponent<eng::RectTransform>();
                rt.sizeDelta = {360, 84}; // a strip: it sits above the board, not on it
                root.addComponent<eng::Image>().color =
                    red ? eng::Color::rgb8(200, 40, 30, 220) : eng::Color::rgb8(30, 110, 210, 220);
                eng::Object& text = child(world, root, "CenterText");
                text.addComponent<eng::RectTransform>().stretch();
                text.addComponent<eng::Text>().fontSize = 56;
                // No time is set for the turn banners or the info signs, so the remover's own
                // default applies unless whoever shows them changes it.
                root.addComponent<RealTimeDestroy>();
            });
    for (const char* path :
         {"Load/ToyInfo/MoveEnergyUp", "Load/ToyInfo/sortageEnergy", "Load/ToyInfo/counterattack"})
        if (!t.has(path))
            t.add(path, [](eng::World&, eng::Object& root) {
                root.setActive(false);
                root.addComponent<eng::RectTransform>().sizeDelta = {300, 300};
                root.addComponent<eng::Image>("Badge/RedTeam");
                root.addComponent<RealTimeDestroy>();
            });
    if (!t.has("Load/TombPuff"))
        t.add("Load/TombPuff", [](eng::World&, eng::Object& root) {
            root.setActive(false);
            root.addComponent<eng::ParticleSystem>();
            root.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::rgb8(200, 200, 210, 160))
                .size = {0.6f, 0.6f, 0.6f};
            root.addComponent<RealTimeDestroy>().time = kPuffSeconds;
        });
}

// Expects a root without a stage yet: a second call would add another board, camera and
// ControllerCam. The reference returned belongs to the root and goes with it.
ControllerCam& buildStage(eng::World& w, eng::Object& root) {
    ControllerCam& stage = root.addComponent<ControllerCam>();
    eng::Object& pot = child(w, root, "tilePot");
    stage.tilePot = pot;
    for (int x = 0; x < ControllerCam::kColumns; ++x)
        for (int z = 0; z < ControllerCam::kRows; ++z) {
            // The name is the column digit followed by the row digit, so column 3, row 5 is "35".
            // boardTile rebuilds the same string, and the scheme stays unambiguous only while both
            // numbers are single digits.
            eng::Object& tile = child(w, pot, std::to_string(x) + std::to_string(z));
            tile.transform().localPosition = {float(x), 0, float(z)};
            // Neighbours differ by one in x + z, which gives the checkerboard: tile 00 has sum 0
            // and is light, 01 and 10 have sum 1 and are dark.
            const bool dark = (x + z) % 2 == 1;
            tile.addComponent<eng::Shape>(eng::ShapeKind::Tile, dark ? eng::Color::rgb8(150, 126, 92)
                                                                     : eng::Color::rgb8(196, 170, 128));
        }
    eng::Object& camObj = child(w, root, "PreviewCamera");
    camObj.transform().localPosition = kCameraAt;
    // The position has to be set before this call, because the rotation is worked out from where
    // the camera stands.
    camObj.transform().lookAt(kCameraLooksAt);
    eng::Camera& cam = camObj.addComponent<eng::Camera>();
    cam.fieldOfView = kCameraFov;
    cam.scene = root;
    return stage;
}

// Off-board coordinates give null rather than a nearby tile, so a caller must test the result.
// Column 8, row 7 finds "tilePot/87"; a column or row of -1 finds nothing.
eng::Object* boardTile(eng::Object& root, int x, int z) {
    if (x < 0 || z < 0 || x >= ControllerCam::kColumns || z >= ControllerCam::kRows) return nullptr;
    return root.findChild("tilePot/" + std::to_string(x) + std::to_string(z));
}

// The name identifies the actor in the scene, while the look picks its mesh and sounds, so several
// enemies can share one look under different names. Board coordinates are used directly as local
// positions, which puts the actor on the tile of the same column and row.
eng::Object& addActor(eng::World& w, eng::Object& root, const ActorSpec& s) {
    eng::Object& body = child(w, root, s.name, false);
    body.transform().localPosition = {float(s.x), 0, float(s.z)};
    // Red stands on the high rows and faces the low ones.
    body.transform().localRotation = eng::Quat::euler(0, s.side == 1 ? 180.f : 0.f, 0);
    ToyCam& cam = body.addComponent<ToyCam>();
    cam.TeamDir = s.side;
    // Both counts start from the same number, so the actor enters unhurt.
    cam.firstLives = cam.lives = s.lives;
    cam.damage = s.damage;
    cam.moveDistance = s.moveDistance;
    cam.controller = root;
    cam.ControllerCam = root.getComponent<ControllerCam>();
    UnitSounds sounds = unitSounds(s.look);
    cam.attackSound = sounds.attack;
    cam.weaponSound = sounds.weapon;
    cam.deathSound = sounds.death;
    cam.damagedSound = sounds.damaged;
    cam.footSound = sounds.foot;
    // Clip times given in the spec win and build an animator under the actor's name; without them
    // the look decides through controllerFor.
    body.addComponent<eng::Animator>(s.clips ? unitAnimator(s.name, *s.clips) : controllerFor(s.look));
    body.addComponent<eng::AudioSource>().playOnEnable = false;
    body.addComponent<eng::Shape>(eng::ShapeKind::Capsule, s.side == 1 ? eng::Color::rgb8(230, 90, 80)
                                                                       : eng::Color::rgb8(80, 140, 230));
    child(w, body, "Hips_jnt");
    // The skin child is named after the look, not the actor.
    eng::Object& skin = child(w, body, s.look);
    skin.setTag("Husk");
    eng::Renderer& r = skin.addComponent<eng::Renderer>();
    r.mesh = "Character/" + s.look;
    // Makes two material slots, so indexes 0 and 1 both exist before anything is assigned to them.
    r.materials.resize(2);

    // Created inactive, and the health bar hangs below it, so the bar stays hidden until this
    // child is switched on. For an actor named Rudy the gauge sits at
    // "RudyMove/Healthbar/Health/guage"; code that searches by path depends on these spellings.
    eng::Object& move = child(w, body, s.name + "Move", false);
    cam.move = move;
    eng::Object& bar = child(w, move, "Healthbar");
    eng::Object& health = child(w, bar, "Health");
    health.addComponent<eng::RectTransform>();
    health.addComponent<eng::Image>();
    eng::Object& back = child(w, health, "guageBack");
    back.addComponent<eng::RectTransform>();
    back.addComponent<eng::Image>();
    eng::Object& gauge = child(w, health, "guage");
    gauge.addComponent<eng::RectTransform>();
    eng::Image& fill = gauge.addComponent<eng::Image>();
    // Filled mode lets the gauge be drawn as a fraction of its width instead of being resized.
    fill.filled = true;
    cam.healthColor = gauge;
    eng::Object& background = child(w, bar, "Background");
    background.addComponent<eng::Image>();
    return body;
}

// The position is relative to the parent, so a mark hung on an actor moves with it.
eng::Object& addMark(eng::World& w, eng::Object& parent, const std::string& name, eng::Vec3 at, eng::Color c,
                     eng::ShapeKind kind, float size) {
    eng::Object& o = child(w, parent, name, false);
    o.transform().localPosition = at;
    o.addComponent<eng::Shape>(kind, c).size = {size, size, size};
    return o;
}

eng::Object& addProp(eng::World& w, eng::Object& root, const std::string& name, const std::string& look,
                     eng::Vec3 at) {
    eng::Object& prop = child(w, root, name, false);
    prop.transform().localPosition = at;
    // The controller has two states joined by the "Die" bool: setting it leads from Idle to the
    // 0.8 second Die clip, clearing it leads back. The way back lets a looping story restore the
    // prop for its next round.
    auto c = std::make_shared<eng::AnimatorController>(name);
    c->addState("Idle", 1, true);
    c->addState("Die", 0.8f);
    c->onBool("Die", true, "Die", "Idle");
    c->onBool("Die", false, "Idle", "Die");
    prop.addComponent<eng::Animator>(c);
    prop.addComponent<eng::Renderer>().mesh = look;
    return prop;
}

// The arrow is a child of the actor, beside the launcher and not under it, so switching the
// launcher on does not show the arrow. The launcher sits one unit above the actor's origin, and
// its owner is the stage root rather than the actor.
eng::Object& addLauncher(eng::World& w, eng::Object& root, eng::Object& actor) {
    eng::Object& launcher = child(w, actor, "shooter", false);
    launcher.transform().localPosition = {0, 1, 0};
    shooter& sh = launcher.addComponent<shooter>();
    sh.max_height = kArrowApex;
    sh.owner = root;
    eng::Object& arrow = child(w, actor, "Arrow", false);
    arrow.addComponent<eng::Renderer>().mesh = "Board/Shot";
    sh.shootJecter = arrow;
    return launcher;
}

} // namespace tt
