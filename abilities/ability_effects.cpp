/*
 * Builds the effect templates that abilities instantiate and offers the helpers they share.
 * registerEffects must run before the spawners can use its templates: spawnAt gives nullptr for an
 * unknown path, while attachHidden falls back to a plain object. The animation helpers work as a
 * pair: variantOf copies the body's current set under a new name, and swapAnimationSet installs a
 * set unless the unit is leaving.
 */
#include "abilities/ability_effects.h"

#include "abilities/lightning_stop.h"
#include "abilities/unit_behaviour.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/world.h"

namespace tt::effects {

void registerEffects(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    // kEveRoot is one of the paths added below, so finding it means an earlier call has run and
    // nothing is added twice.
    if (t.has(kEveRoot)) return;
    registerLightningMark(w);
    for (std::string_view p : {kEveRoot, kKneeDown, kFlares, kTombPuff, kWaldoAura})
        t.add(std::string(p), [](eng::World&, eng::Object& root) {
            root.addComponent<RealTimeDestroy>().time = kOneShotSeconds;
        });
    for (std::string_view p : {kExtremeHot, kPiercingArrow, kWaldoSign})
        t.add(std::string(p), [](eng::World&, eng::Object&) {});
    t.add(std::string(kFireTile), [](eng::World& world, eng::Object& root) {
        world.createObject("FireField", &root);
        world.createObject("FireFieldEnd", &root, false);
        auto& remover = root.addComponent<RealTimeDestroy>();
        remover.time = kFireEndSeconds;
        // The removal starts disabled, so the tile is not taken away while it still burns.
        remover.setEnabled(false);
        root.addComponent<FireTile>();
    });
    t.add(std::string(kTomb), [](eng::World&, eng::Object& root) {
        auto c = std::make_shared<eng::AnimatorController>("GiliTomb");
        c->addState("Stand", 1, true);
        c->addState("Attacked", 0.5f);
        c->addState("Die", kTombFallSeconds);
        // A hit plays its half second and falls back to Stand, so the next trigger can play it
        // again.
        c->onTrigger("Attacked", "Attacked").thenTo("Attacked", "Stand");
        c->onBool("Die", true, "Die");
        root.addComponent<eng::Animator>(c);
        auto& remover = root.addComponent<RealTimeDestroy>();
        remover.time = kTombFallSeconds;
        remover.setEnabled(false);
    });
}

eng::Object* spawnAt(eng::World& w, std::string_view path, float x, float y, float z) {
    if (!w.templates().has(path)) return nullptr;
    eng::Object* o = w.instantiate(path, {x, y, z}, eng::Quat::identity());
    if (o) o->setActive(true);
    return o;
}

eng::Object* attachHidden(eng::World& w, std::string_view path, eng::Object& body, float height) {
    eng::Object* o = w.templates().has(path) ? w.instantiate(path) : nullptr;
    // The fallback takes its name from the last path part: "Load/Ability/ExtremeHot" gives
    // "ExtremeHot". A path without a slash is used whole, because npos + 1 wraps to 0.
    if (!o) o = &w.createObject(std::string(path.substr(path.rfind('/') + 1)));
    o->setActive(false);
    o->setParent(&body, false);
    o->transform().localPosition = {0, height, 0};
    return o;
}

bool belowHalf(const tt::toy& unit) {
    // Comparing as floats keeps odd totals exact: with 7 first lives, 3 is below 3.5, where an
    // integer half of 3 would say no.
    return static_cast<float>(unit.lives) < 0.5f * static_cast<float>(unit.firstLives);
}

bool leaving(const tt::toy& unit) {
    return unit.dying() && unit.lives <= 0;
}

void swapAnimationSet(eng::Object* body, const std::shared_ptr<const eng::AnimatorController>& set) {
    eng::Animator* a = body ? body->getComponent<eng::Animator>() : nullptr;
    tt::toy* unit = body ? body->getComponent<tt::toy>() : nullptr;
    // A body without a toy record can still swap; only a unit known to be leaving is refused.
    if (!a || !set || (unit && leaving(*unit))) return;
    a->setController(set);
}

std::shared_ptr<const eng::AnimatorController> variantOf(eng::Object* body, const std::string& name) {
    eng::Animator* a = body ? body->getComponent<eng::Animator>() : nullptr;
    if (!a || !a->controller()) return nullptr;
    // The edit goes to a copy because the controller is held by shared pointer, and other holders
    // must not see the new name.
    auto copy = std::make_shared<eng::AnimatorController>(*a->controller());
    copy->name = name;
    return copy;
}

int enemiesAround(const UnitBehaviour& b, const eng::Object& goal, int radius) {
    ChessPiece* chess = b.chessTile.get();
    if (!chess) return 0;
    eng::World& w = b.world();
    const int gx = goal.transform().tileX(), gz = goal.transform().tileZ();
    int n = 0;
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dz = -radius; dz <= radius; ++dz) {
            eng::Object* first = board::occupant(board::tileAt(w, gx + dx, gz + dz));
            // Only the first child of a tile is compared, so an enemy standing behind another
            // piece is not counted.
            if (first && first->tag() == chess->enemyTag) ++n;
        }
    return n;
}

} // namespace tt::effects
