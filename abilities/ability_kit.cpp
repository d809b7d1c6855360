#include "abilities/ability_kit.h"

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
    if (!info || (info->TeamDir != 1 && info->TeamDir != -1)) return nullptr;
    return b.world().find(teamObjectName(info->TeamDir == 1 ? Side::Blue : Side::Red));
}

eng::Object* bodyNamed(const eng::Object* team, const std::string& name) {
    if (!team || name.empty()) return nullptr;
    for (int i = 0; i < team->childCount(); ++i)
        if (eng::Object* c = team->child(i); c && c->name() == name && !c->destroyed()) return c;
    return nullptr;
}

tt::toy* unitNamed(const eng::Object* team, const std::string& name) {
    eng::Object* body = bodyNamed(team, name);
    return body ? body->getComponent<tt::toy>() : nullptr;
}

void forBlock(eng::World& w, int x, int z, const std::function<void(eng::Object&, eng::Object&)>& f) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            eng::Object* tile = board::tileAt(w, x + dx, z + dz);
            eng::Object* first = board::occupant(tile);
            if (tile && first) f(*tile, *first);
        }
}

eng::Object* effect(eng::World& w, std::string_view path, eng::Vec3 at, eng::Quat rot) {
    if (!w.templates().has(path)) return nullptr;
    eng::Object* o = w.instantiate(path, at, rot);
    if (o) o->setActive(true);
    return o;
}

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
    if (tag == chess->enemyTag)
        if (tt::toy* e = unitNamed(info->attackPot.get(), candidate.name()))
            return std::min(e->lives, damage);
    return -1;
}

bool strikeTile(UnitBehaviour& b, eng::Object& tile, int damage, bool& castleHit) {
    tt::toy* info = b.myInfo.get();
    ChessPiece* chess = b.chessTile.get();
    eng::Object* first = board::occupant(&tile);
    if (!info || !chess || !first) return false;
    const std::string& tag = first->tag();
    if (tag == chess->enemyTag) {
        tt::toy* e = unitNamed(info->attackPot.get(), first->name());
        if (!e) return false;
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

void DieOnBool::update() {
    if (going_ || !looks::getBool(&object(), "Die")) return;
    going_ = true;
    world().destroy(object(), delay);
}

namespace {

void oneShot(eng::World&, eng::Object& root) {
    root.addComponent<RealTimeDestroy>().time = 2;
}

void withDie(eng::World&, eng::Object& root) {
    auto c = std::make_shared<eng::AnimatorController>(root.name());
    c->addState("Stand", 1, true);
    c->addState("Die", 0.5f);
    c->onBool("Die", true, "Die", "Stand");
    root.addComponent<eng::Animator>(c);
    root.addComponent<DieOnBool>();
}

} // namespace

void registerEffects(eng::World& w) {
    eng::TemplateRegistry& t = w.templates();
    if (t.has(kCage)) return;
    t.add(std::string(kCage), withDie);
    t.add(std::string(kTomb), withDie);
    if (!t.has(kTombPuff)) t.add(std::string(kTombPuff), oneShot);
    if (!t.has("Load/Souls")) t.add("Load/Souls", oneShot);
    for (std::string_view p : {kShieldRound, kMurphyRing, kHealRound, kHealBall, kPocoLine, kPocoDeath,
                               kSplash, kSpear, kSweep, kPoison})
        t.add(std::string(p), oneShot);
    t.add(std::string(kPocoMark), [](eng::World&, eng::Object&) {});
    // effects that stay on a unit and are shown and hidden
    for (std::string_view p : {kZazaShield, kSlash, kRageGlow, kAuraLine})
        t.add(std::string(p), [](eng::World&, eng::Object&) {});
}

} // namespace tt::kit
