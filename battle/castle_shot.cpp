/*
 * Carries the castle weapons' shots from launch to damage. A bullet fixes its whole arc when
 * enabled, follows it in update() and, once low enough, strikes through strikeOccupant() and
 * destroys itself. Lightning waits for a delayed call, works out the full chain of cells from the
 * board as it stands, then deals the damage link by link through hit(). Both use the hub in their
 * field or look one up when it is unset.
 */
#include "battle/castle_shot.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_looks.h"
#include "engine/world.h"
#include "rules/castle_skill.h"

namespace tt {

// Only the tile's first child is looked at. A house counts as struck even without a HouseHub, a
// unit only if the hub finds it a body with a toy.
bool strikeOccupant(BattleHub& hub, eng::Object* tile, int damage) {
    if (!tile || tile->childCount() == 0) return false;
    eng::Object* first = tile->child(0);
    const std::string& tag = first->tag();
    if (tag == "redHouse" || tag == "blueHouse") {
        if (auto* h = first->getComponent<HouseHub>()) h->attacked(damage);
        return true;
    }
    if (tag == "redTile" || tag == "blueTile") {
        if (auto* b = hub.bodyOf(*first); auto* u = b ? b->getComponent<tt::toy>() : nullptr) {
            u->attacked(damage, nullptr);
            return true;
        }
    }
    return false;
}

// The target must be set before the object is enabled: without one no flight starts and update()
// does nothing.
void CastleBullet::enabled() {
    shootJect = &object();
    if (!target) return;
    const eng::Vec3 from = StartPos ? StartPos->transform().position() : transform().position();
    // The flight is computed from the launch point it starts at, so it lands where it was aimed.
    arc_ = aimArc(from, target->transform().position(), max_height, g);
    tx = arc_.tx;
    ty = arc_.ty;
    tz = arc_.tz;
    start_pos = from;
    elapsed_time = 0;
    transform().setPosition(from);
    flying_ = true;
}

void CastleBullet::update() {
    if (!flying_) return;
    // speed scales time, not distance: at speed 2, half a second of play advances the arc's clock
    // by 1 and the path keeps its shape.
    elapsed_time += world().deltaTime() * static_cast<float>(speed);
    const eng::Vec3 p = arc_.at(elapsed_time);
    // Turned before it is moved, while the next point still lies ahead of it.
    transform().lookAt(p);
    transform().setPosition(p);
    if (p.y <= BallisticArc::kLandingHeight) land();
}

void CastleBullet::land() {
    flying_ = false;
    looks::play(object(), Shoted);
    const eng::Vec3 p = transform().position();
    if (effect)
        if (auto* fx = world().instantiate(*effect, eng::Vec3{p.x, 0.2f, p.z}, eng::Quat{}))
            fx->setActive(true);
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    if (hub && target) {
        strikeOccupant(*hub, target.get(), damage);
        if (Gobline) {
            // A target at cell (4, 0) covers x 3 to 5 and z -1 to 1; strikeOccupant() accepts a
            // null tile.
            const int cx = target->transform().tileX(), cz = target->transform().tileZ();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz)
                    strikeOccupant(*hub, hub->tile({cx + dx, cz + dz}), damage);
        }
    }
    world().destroy(object());
}

void UndeadLightNing::enabled() {
    if (!done_) callLater("Lightning", 1);
}

// A unit is damaged through its body, found in attackPot under the occupant's name.
bool UndeadLightNing::hit(eng::Object* occupant) {
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    if (!hub || !occupant) return false;
    const std::string& tag = occupant->tag();
    if (tag == enemyTag) {
        auto* body = attackPot ? attackPot->findChild(occupant->name()) : nullptr;
        if (auto* u = body ? body->getComponent<tt::toy>() : nullptr) u->attacked(damage, nullptr);
        return true;
    }
    if (tag == enHouseTag) {
        if (auto* h = occupant->getComponent<HouseHub>()) h->attacked(damage);
        return true;
    }
    return false;
}

void UndeadLightNing::Lightning() {
    if (done_) return;
    // Set before the checks below, so a second call does nothing, even if this one finds no hub or
    // target.
    done_ = true;
    struck_ = 0;
    auto* hub = BattleHub ? BattleHub.get() : findBattleHub(world());
    eng::Object* aimed = targetEn.get();
    if (!hub || !aimed) return;
    auto firstOn = [&](Cell c) -> eng::Object* {
        auto* t = hub->tile(c);
        return t && t->childCount() > 0 ? t->child(0) : nullptr;
    };
    // The chain is the battle's own rule: the same cells, in the same order, as the state strikes.
    const auto chain = lightningChain({aimed->transform().tileX(), aimed->transform().tileZ()}, [&](Cell c) {
        eng::Object* o = firstOn(c);
        return o && (o->tag() == enemyTag || o->tag() == enHouseTag);
    });
    if (chain.empty()) elected.push_back(targetEn);
    // The chain is already complete here, so a unit that falls to one link does not cut off the
    // later ones.
    for (const ChainLink& l : chain) {
        eng::Object* c = firstOn(l.at);
        targetEn = c;
        elected.push_back(c);
        if (l.from != l.at) {
            const eng::Vec3 at{static_cast<float>(l.at.x), 0.05f, static_cast<float>(l.at.z)};
            if (lightningSideOther)
                if (auto* arc = world().instantiate(*lightningSideOther, at, eng::Quat{})) {
                    arc->transform().lookAt({static_cast<float>(l.from.x), 0, static_cast<float>(l.from.z)});
                    arc->setActive(true);
                }
            if (lightningSide)
                if (auto* fx = world().instantiate(*lightningSide, at, eng::Quat{})) fx->setActive(true);
        }
        hit(c);
        ++struck_;
    }
}

} // namespace tt
