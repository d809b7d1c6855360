/*
 * Builds the object trees of the units and of their small run-time effects, and registers each
 * builder as a named template on the World. One builder serves the whole toy table: the row
 * decides whether a unit gets a chess component, a path walk or a launcher, and the World's
 * ability hooks add its behaviour last. Other code reaches many of the parts by child name, tag or
 * child index, so those names and positions are part of the contract.
 */
#include "battle/toy_pack.h"

#include "battle/chess.h"
#include "battle/path_walk.h"
#include "battle/ranged_shot.h"
#include "battle/toy.h"
#include "battle/toy_effect.h"
#include "battle/unit_abilities.h"
#include "battle/unit_clips.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "rules/toy_table.h"

#include <string>

namespace tt {

namespace {

// How long the small effects stay (ours to choose: long enough to be seen, short enough not to pile up).
constexpr float kNumberSeconds = 1.0f;
// Shared by the death effects and the hit effect of a launcher.
constexpr float kDeathEffectSeconds = 1.5f;
constexpr float kRangeSeconds = 2.0f;
constexpr float kShotApex = 2.5f; // a launcher's arc top above the board

void addTimedRemoval(eng::Object& o, float seconds) {
    o.addComponent<RealTimeDestroy>().time = seconds;
}

void buildHealthBar(eng::World& w, eng::Object& move) {
    eng::Object& bar = w.createObject("Healthbar", &move);
    eng::Object& health = w.createObject("Health", &bar);
    health.addComponent<eng::RectTransform>();
    looks::addImage(health);
    for (const char* part : {"guageBack", "guage"}) {
        eng::Object& p = w.createObject(part, &health);
        p.addComponent<eng::RectTransform>();
        looks::addImage(p);
    }
    looks::addImage(w.createObject("Background", &bar));
}

// Launcher, projectile and hit effect are inactive siblings under the body, not nested in each
// other; the shooter reaches the other two through its shootJecter and effect references.
void buildLauncher(eng::World& w, eng::Object& body) {
    eng::Object& launcher = w.createObject("Launcher", &body, false);
    launcher.transform().localPosition = {0, 1, 0};
    shooter& s = launcher.addComponent<shooter>();
    s.max_height = kShotApex;
    eng::Object& projectile = w.createObject("Projectile", &body, false);
    projectile.addComponent<eng::Shape>(eng::ShapeKind::Sphere, eng::Color::white()).size = {0.2f, 0.2f,
                                                                                             0.2f};
    eng::Object& hit = w.createObject("HitEffect", &body, false);
    hit.addComponent<eng::ParticleSystem>();
    addTimedRemoval(hit, kDeathEffectSeconds);
    s.shootJecter = projectile;
    s.effect = hit;
    s.HitSound = "Sound/Battle/ShotHit";
}

// The order matters in two places: the move object must exist before the health bar, chess
// component and path walk are put on it, and the launcher before the ability hook, which is handed
// it.
void buildUnit(const ToyEntry& entry, eng::World& w, eng::Object& body) {
    const std::string name(entry.name);
    toy& unit = body.addComponent<toy>();
    ToyEffect& fx = body.addComponent<ToyEffect>();
    body.addComponent<eng::Animator>(unitController(entry));
    body.addComponent<eng::AudioSource>().playOnEnable = false;
    body.addComponent<eng::Shape>(eng::ShapeKind::Capsule, eng::Color::white(), name);

    w.createObject("Hips_jnt", &body);
    eng::Object& skin = w.createObject(name, &body);
    // ToyEffect::enabled finds the skin by this tag among the body's direct children and takes the
    // last match, so another direct child tagged "Husk" after this one would receive the tints
    // instead.
    skin.setTag("Husk");
    eng::Renderer& look = skin.addComponent<eng::Renderer>();
    look.mesh = "Character/" + name; // what a disguise copies from this unit's skin
    // Two slots, because ToyEffect writes its status tint to slot 1; slot 0 is left to the unit's
    // own look.
    look.materials.resize(2);

    UnitSounds sounds = unitSounds(name);
    unit.attackSound = sounds.attack;
    unit.weaponSound = sounds.weapon;
    unit.deathSound = sounds.death;
    unit.damagedSound = sounds.damaged;
    unit.footSound = sounds.foot;
    unit.spawnSound = sounds.spawn;
    fx.skinnedMaterials = {"Tint/AttackBuff", "Tint/WalkNerf", "Tint/Poison"};
    // ToyEffect::show picks a head effect by its index in this list, so the order of kHeadEffects
    // must be kept: 0 to 2 for a first stack, 3 to 5 for further ones.
    for (std::string_view h : kHeadEffects)
        fx.HeadOnPr.emplace_back(h);

    // The move object waits inactive under the body until the spawner stands it on its tile.
    eng::Object& move = w.createObject(name + "Move", &body, false);
    unit.move = move;
    buildHealthBar(w, move);
    if (entry.kind) {
        ChessPiece& chess = addChessPiece(move, *entry.kind);
        chess.toy = body;
    } else {
        // A row without a chess kind is Zeki. ToySv::load returns before writing any stats for
        // him, so his lives and movement have to be set here.
        unit.lockAttack = true;
        unit.firstLives = unit.lives = kZekiLives;
        unit.moveEnergy = kZekiMoveEnergy;
        unit.moveDistance = kZekiMoveDistance;
    }
    if (entry.style == MoveStyle::Walker) move.addComponent<movingTile>();
    if (entry.ranged) buildLauncher(w, body);
    // Looked up each time a unit is built. Without the hook the unit still comes out complete
    // except for its behaviour, and an error is logged.
    if (auto attach = unitAbilityHooks(w).attach)
        attach(entry, w, body, move, entry.ranged ? body.findChild("Launcher") : nullptr);
    else
        w.log().error("battle: no unit abilities installed for " + std::string(entry.name));
}

void buildDamageNumber(eng::World& w, eng::Object& root) {
    root.setActive(false);
    root.addComponent<damageBox>().MainCamera = mainCamera(w);
    looks::addText(w.createObject("damageNum", &root));
    addTimedRemoval(root, kNumberSeconds);
}

void buildDeathEffect(eng::World&, eng::Object& root, eng::Color c) {
    root.setActive(false);
    root.addComponent<eng::ParticleSystem>();
    root.addComponent<eng::Shape>(eng::ShapeKind::Sphere, c);
    addTimedRemoval(root, kDeathEffectSeconds);
}

void buildLevelBadge(eng::World& w, eng::Object& root) {
    root.setActive(false);
    looks::addImage(root);
    looks::addText(w.createObject("Level", &root));
}

void buildRangeDisplay(eng::World&, eng::Object& root) {
    root.setActive(false);
    auto c = std::make_shared<eng::AnimatorController>("targetShowing");
    c->addState("Show", kRangeSeconds);
    // The clip and the removal below both take kRangeSeconds, so the display lasts for one run of
    // its clip; change the two together.
    root.addComponent<eng::Animator>(c);
    root.addComponent<eng::Shape>(eng::ShapeKind::Quad, eng::Color::rgb8(255, 80, 80, 90));
    addTimedRemoval(root, kRangeSeconds);
}

// The particle system must sit on the first child, because ToyEffect sets the stack count on
// child(0). There is no timed removal: the head stays until ToyEffect clears it.
void buildHeadEffect(eng::World& w, eng::Object& root) {
    root.setActive(false);
    w.createObject("burst", &root).addComponent<eng::ParticleSystem>();
}

void buildShield(eng::World&, eng::Object& root) {
    // The marker and the shield's own animation share one object; the end of the "Die" clip removes it.
    root.setActive(false);
    shieldbuff& marker = root.addComponent<shieldbuff>();
    marker.destroyer = "Sound/Battle/ShieldBreak";
    marker.spelled = "Sound/Battle/ShieldSpell";
    auto c = std::make_shared<eng::AnimatorController>("shieldBuff");
    c->addState("Up", 1, true);
    c->addState("Die", 0.5f);
    c->onBool("Die", true, "Die", "Up");
    // Raised at 0.5, the full length of the "Die" state, so that the break animation is seen to
    // its end before the object goes.
    c->addEvent("Die", 0.5f, "die");
    root.addComponent<eng::Animator>(c);
    root.addComponent<eng::AudioSource>().playOnEnable = false;
    marker.shield = root;
}

} // namespace

std::shared_ptr<const eng::AnimatorController> unitController(const ToyEntry& toy) {
    return unitAnimator(toy.name, toy.clips);
}

void registerToyPack(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    // Adam's template stands for the whole pack. Ability hooks installed after the first call
    // would therefore not get their templates registered by a second one.
    if (t.has("ToyPack/Adam")) return;
    for (const ToyEntry& entry : toyTable()) {
        // Points into the static toy table, not at a loop copy, so the pointer held by the builder
        // stays valid however late a unit is made.
        const ToyEntry* e = &entry;
        t.add("ToyPack/" + std::string(entry.name),
              [e](eng::World& world, eng::Object& root) { buildUnit(*e, world, root); });
    }
    t.add(kDamageBoxTemplate, buildDamageNumber);
    t.add("Load/redDeath",
          [](eng::World& world, eng::Object& root) { buildDeathEffect(world, root, eng::Color::red()); });
    t.add("Load/blueDeath",
          [](eng::World& world, eng::Object& root) { buildDeathEffect(world, root, eng::Color::blue()); });
    t.add("Load/Level", buildLevelBadge);
    t.add("Load/targetShowing", buildRangeDisplay);
    for (std::string_view h : kHeadEffects)
        t.add(std::string(h), buildHeadEffect);
    t.add("Load/shieldBuff", buildShield);
    if (auto more = unitAbilityHooks(w).registerTemplates)
        more(w);
    else
        w.log().error("battle: no unit abilities installed");
}

} // namespace tt
