/*
 * Holds the board queries, strikes and effect spawning that the toy abilities build on. Area work
 * goes through forSquare, which hands each occupied tile and its first child to a callback; the
 * enemy count and the block strike are both such callbacks. Enemy units are looked up by name
 * under attackPot, because what stands on a tile is separate from the body that carries the toy
 * record. registerEffects has to run first for effect to show anything and for attachHidden to use
 * real templates.
 */
#include "abilities/ability_kit.h"

#include "abilities/lightning_stop.h"
#include "abilities/unit_behaviour.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/animator.h"
#include "engine/world.h"

#include <algorithm>

namespace tt::kit {

eng::Object* ownTeam(const UnitBehaviour& b) {
    tt::toy* info = b.myInfo.get();
    // A TeamDir other than 1 (blue) or -1 (red) means no side is set, and the caller gets nullptr.
    if (!info || (info->TeamDir != 1 && info->TeamDir != -1)) return nullptr;
    return b.world().find(teamObjectName(info->TeamDir == 1 ? Side::Blue : Side::Red));
}

eng::Object* bodyNamed(const eng::Object* team, const std::string& name) {
    if (!team || name.empty()) return nullptr;
    // Only direct children are searched. A body being destroyed is passed over, so a later live
    // one of the same name can still be found.
    for (int i = 0; i < team->childCount(); ++i)
        if (eng::Object* c = team->child(i); c && c->name() == name && !c->destroyed()) return c;
    return nullptr;
}

tt::toy* unitNamed(const eng::Object* team, const std::string& name) {
    eng::Object* body = bodyNamed(team, name);
    return body ? body->getComponent<tt::toy>() : nullptr;
}

void forSquare(eng::World& w, int x, int z, int radius,
               const std::function<void(eng::Object&, eng::Object&)>& f) {
    // Radius 1 visits 9 tiles and radius 2 visits 25, the centre included; a negative radius
    // visits none.
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dz = -radius; dz <= radius; ++dz) {
            eng::Object* tile = board::tileAt(w, x + dx, z + dz);
            eng::Object* first = board::occupant(tile);
            if (tile && first) f(*tile, *first);
        }
}

int enemiesAround(const UnitBehaviour& b, const eng::Object& goal, int radius) {
    ChessPiece* chess = b.chessTile.get();
    if (!chess) return 0;
    int n = 0;
    forSquare(b.world(), goal.transform().tileX(), goal.transform().tileZ(), radius,
              [&](eng::Object&, eng::Object& first) {
                  if (first.tag() == chess->enemyTag) ++n;
              });
    return n;
}

// The result is capped by the lives left: a hit of 300 on a unit with 120 lives is worth 120, so
// overkill earns nothing extra. Callers must treat -1 as "no target" and not add it to a sum.
int lowestOf(const UnitBehaviour& b, eng::Object& candidate, int damage) {
    tt::toy* info = b.myInfo.get();
    ChessPiece* chess = b.chessTile.get();
    if (!info || !chess) return -1;
    const std::string& tag = candidate.tag();
    if (tag == chess->enCastleTag) return b.CastleHub ? std::min(b.CastleHub->lives, damage) : -1;
    if (tag == chess->enHouseTag) {
        auto* h = candidate.getComponent<tt::HouseHub>();
        return h ? std::min(h->lives, damage) : -1;
    }
    // The tag alone is not enough: without a living body of that name under attackPot the result
    // falls through to -1.
    if (tag == chess->enemyTag)
        if (tt::toy* e = unitNamed(info->attackPot.get(), candidate.name()))
            return std::min(e->lives, damage);
    return -1;
}

// Castle parts are only reported, not hit, and the return stays false for them. castleHit is set
// but never cleared here, so the caller starts it at false and can pass it through several tiles.
bool strikeTile(UnitBehaviour& b, eng::Object& tile, int damage, bool& castleHit) {
    tt::toy* info = b.myInfo.get();
    ChessPiece* chess = b.chessTile.get();
    eng::Object* first = board::occupant(&tile);
    if (!info || !chess || !first) return false;
    const std::string& tag = first->tag();
    if (tag == chess->enemyTag) {
        tt::toy* e = unitNamed(info->attackPot.get(), first->name());
        if (!e) return false;
        // enemyInfo is set before the hit is dealt; after an area strike it names the last unit
        // struck.
        b.enemyInfo = e;
        e->attacked(damage, b.toy.get());
        return true;
    }
    if (tag == chess->enCastleTag) {
        castleHit = true;
        return false;
    }
    if (tag == chess->enHouseTag) {
        auto* h = first->getComponent<tt::HouseHub>();
        if (!h) return false;
        h->attacked(damage);
        return true;
    }
    return false;
}

// Units and houses are hit during the walk, the castle after it and at most once. Two enemy units
// and three castle parts in the block give 3 hits, not 5.
int strikeBlock(UnitBehaviour& b, int x, int z, int damage) {
    int hits = 0;
    bool castle = false;
    forBlock(b.world(), x, z, [&](eng::Object& tile, eng::Object&) {
        if (strikeTile(b, tile, damage, castle)) ++hits;
    });
    if (castle && b.CastleHub) {
        b.CastleHub->attacked(damage);
        ++hits;
    }
    return hits;
}

eng::Object* effect(eng::World& w, std::string_view path, eng::Vec3 at, eng::Quat rot) {
    if (!w.templates().has(path)) return nullptr;
    eng::Object* o = w.instantiate(path, at, rot);
    // The instance is switched on explicitly, since a template may build its root inactive.
    if (o) o->setActive(true);
    return o;
}

eng::Object* attachHidden(eng::World& w, std::string_view path, eng::Object& body, const Carried& how) {
    eng::Object* o = w.templates().has(path) ? w.instantiate(path) : nullptr;
    if (!o) o = &w.createObject(std::string(path.substr(path.rfind('/') + 1)));
    // Hidden before it is parented, so it does not appear on the body for a moment at the wrong
    // place.
    o->setActive(false);
    o->setParent(&body, false);
    o->transform().localPosition = how.at;
    // An empty rotation or scale leaves what the template set; a given scale applies equally to
    // the three axes.
    if (how.rot) o->transform().localRotation = *how.rot;
    if (how.scale) o->transform().localScale = {*how.scale, *how.scale, *how.scale};
    return o;
}

bool belowHalf(const tt::toy& unit) {
    return static_cast<float>(unit.lives) < 0.5f * static_cast<float>(unit.firstLives);
}

bool leaving(const tt::toy& unit) {
    // Both tests are needed: a unit at zero lives whose death is not yet handled does not count,
    // nor does a dying flag with lives left.
    return unit.dying() && unit.lives <= 0;
}

void swapAnimationSet(eng::Object* body, const std::shared_ptr<const eng::AnimatorController>& set) {
    eng::Animator* a = body ? body->getComponent<eng::Animator>() : nullptr;
    tt::toy* unit = body ? body->getComponent<tt::toy>() : nullptr;
    // Without a set or an animator nothing changes, so the nullptr that variantOf may return can
    // be passed straight in.
    if (!a || !set || (unit && leaving(*unit))) return;
    a->setController(set);
}

std::shared_ptr<const eng::AnimatorController> variantOf(eng::Object* body, const std::string& name) {
    eng::Animator* a = body ? body->getComponent<eng::Animator>() : nullptr;
    if (!a || !a->controller()) return nullptr;
    // The copy keeps the states and transitions of the current set, and renaming it leaves the
    // shared original alone.
    auto copy = std::make_shared<eng::AnimatorController>(*a->controller());
    copy->name = name;
    return copy;
}

// The bool is polled on each update, and going_ makes sure the destruction is requested once. The
// delay counts from the first update that sees "Die", so a new value set after that has no effect.
void DieOnBool::update() {
    if (going_ || !looks::getBool(&object(), "Die")) return;
    going_ = true;
    world().destroy(object(), delay);
}

void registerEffects(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    // kCage is added further down, so its presence marks a finished registration and a second call
    // adds nothing.
    if (t.has(kCage)) return;
    registerLightningMark(w);
    auto oneShot = [](eng::World&, eng::Object& root) {
        root.addComponent<RealTimeDestroy>().time = kOneShotSeconds;
    };
    for (std::string_view p : {kShieldRound, kMurphyRing, kHealRound, kHealBall, kPocoLine, kPocoDeath,
                               kSplash, kSpear, kSweep, kPoison, kEveRoot, kKneeDown, kFlares, kWaldoAura})
        t.add(std::string(p), oneShot);
    // These two paths are checked one by one, so a template already registered under them is kept.
    for (std::string_view p : {kTombPuff, kSouls})
        if (!t.has(p)) t.add(std::string(p), oneShot);
    // These have no timed removal: whoever creates one owns its showing, hiding and lifetime.
    for (std::string_view p :
         {kPocoMark, kZazaShield, kSlash, kRageGlow, kAuraLine, kExtremeHot, kPiercingArrow, kWaldoSign})
        t.add(std::string(p), [](eng::World&, eng::Object&) {});
    t.add(std::string(kCage), [](eng::World&, eng::Object& root) {
        auto c = std::make_shared<eng::AnimatorController>(root.name());
        c->addState("Stand", 1, true);
        // This clip lasts 0.5 seconds, as long as the default delay of DieOnBool, so the cage
        // finishes its clip before it goes. Change both together.
        c->addState("Die", 0.5f);
        c->onBool("Die", true, "Die", "Stand");
        root.addComponent<eng::Animator>(c);
        root.addComponent<DieOnBool>();
    });
    t.add(std::string(kTomb), [](eng::World&, eng::Object& root) {
        auto c = std::make_shared<eng::AnimatorController>("Tomb");
        c->addState("Stand", 1, true);
        c->addState("Attacked", 0.5f);
        c->addState("Die", kTombFallSeconds);
        c->onTrigger("Attacked", "Attacked").thenTo("Attacked", "Stand");
        // No source state is named here, unlike the cage, so a tomb can fall while its hit clip is
        // playing.
        c->onBool("Die", true, "Die");
        root.addComponent<eng::Animator>(c);
        auto& remover = root.addComponent<RealTimeDestroy>();
        remover.time = kTombFallSeconds;
        // Left enabled, the timer would remove a standing tomb after one second; the same holds
        // for the fire tile below.
        remover.setEnabled(false);
    });
    t.add(std::string(kFireTile), [](eng::World& world, eng::Object& root) {
        world.createObject("FireField", &root);
        world.createObject("FireFieldEnd", &root, false);
        auto& remover = root.addComponent<RealTimeDestroy>();
        remover.time = kFireEndSeconds;
        remover.setEnabled(false);
        root.addComponent<FireTile>();
    });
}

} // namespace tt::kit
