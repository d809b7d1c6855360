/*
 * Plays and scores an attack that spreads from its target through neighbouring occupied cells.
 * attack opens the attack and turns the body; animAttack, at the hit frame, deals the damage link
 * by link and closes it. checkWeight runs a similar walk without dealing damage, and placeWeight
 * then adjusts that score for a destination. Both walks use elected and targetEn as working state,
 * so a scoring pass overwrites the current target, and saveTarget must name the real one before
 * attack.
 */
#include "abilities/umberto_toy.h"

#include "abilities/ability_kit.h"

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "battle/unit_markers.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
constexpr float kEffectHeight = 0.05f;
constexpr float kEffectSeconds = 1.5f; // long enough to read the chain, short enough not to pile up
// Added once per enemy by placeWeight, hence negative: a score of 100 with two enemies around the
// goal becomes 60.
constexpr int kCrowdCost = -20;        // each enemy unit around a destination

bool isCastleTag(const std::string& t) {
    return t == "redCastle" || t == "blueCastle";
}
bool isHouseTag(const std::string& t) {
    return t == "redHouse" || t == "blueHouse";
}
} // namespace

// Runs at the end of UnitBehaviour::enabled. The has test lets every further Umberto in the same
// world reuse the templates the first one added.
void UmbertoToy::setup() {
    // The bolt templates remove their instances themselves; a scene may register richer ones first.
    eng::TemplateRegistry& t = world().templates();
    for (const std::string* p : {&lightningS, &lightningSide, &lightningSideOther})
        if (!t.has(*p))
            t.add(*p, [](eng::World&, eng::Object& root) {
                root.addComponent<RealTimeDestroy>().time = kEffectSeconds;
            });
}

// Unlike the shared attack, this records no enemyName or HouseHub, because animAttack works from
// targetEn and does not call strike.
void UmbertoToy::attack() {
    // The tt:: prefix is needed: inside the class, plain toy means the body reference, which hides
    // the type of that name.
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    eng::Object* target = targetEn.get();
    // Opened before the target test, because finishAttack ignores an attack that is not open and
    // the phase would then not be handed on.
    attackOpen_ = true;
    if (!target) {
        finishAttack();
        return;
    }
    looks::trigger(body, "Attack");
    body->transform().lookAt(target->transform().position());
}

// Compares live objects, not names. This keeps the chain finite: an occupant already in elected
// cannot be added again, including the link at the centre of its own 3 x 3 scan.
bool UmbertoToy::isElected(const eng::Object* o) const {
    return std::any_of(elected.begin(), elected.end(), [o](const eng::ObjectRef& r) { return r.get() == o; });
}

eng::Object* UmbertoToy::spawn(const std::string& path, int x, int z) {
    return kit::effect(world(), path, {static_cast<float>(x), kEffectHeight, static_cast<float>(z)});
}

// Both upper bounds are inclusive: with CubeX 7, columns 0 to 7 are valid. Callers rely on the
// check, since scanning around a link at column 0 asks for column -1.
eng::Object* UmbertoToy::occupantAt(int x, int z) const {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub || x < 0 || z < 0 || x > hub->CubeX || z > hub->CubeZ) return nullptr;
    return board::occupant(board::tileAt(world(), x, z));
}

void UmbertoToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    eng::Object* body = toy.get();
    if (!info) return;
    const int d = info->damage;
    elected.clear();
    bool castleReached = false;
    auto strikeUnit = [&](const eng::Object& o) {
        // The occupant is the enemy's move object, while lives and damage belong to its body.
        // UnitBehaviour::enabled gives both the same name, so the name leads from one to the
        // other.
        eng::Object* enemy = enemyBody(o.name());
        enemyInfo = enemy ? enemy->getComponent<tt::toy>() : nullptr;
        if (tt::toy* e = enemyInfo.get()) e->attacked(d, body);
    };
    // If the target has vanished since attack, nothing is struck, but finishAttack below still
    // ends the attack.
    if (eng::Object* t = targetEn.get()) {
        const int cx = t->transform().tileX(), cz = t->transform().tileZ();
        if (eng::Object* bolt = spawn(lightningS, cx, cz))
            bolt->transform().setRotation(eng::Quat::euler(-90, 0, 0));
        spawn(lightningSide, cx, cz);
        const std::string& tag = t->tag();
        if (isCastleTag(tag))
            castleReached = true;
        else if (isHouseTag(tag)) {
            if (auto* h = t->getComponent<tt::HouseHub>()) h->attacked(d);
        } else
            strikeUnit(*t);
        // The target is the first link and must be in elected before the spread, or its neighbours
        // would find it again and strike it twice.
        elected.push_back(t->ref());

        // Spread from every link; links added during a pass are scanned in the same pass.
        for (bool added = true; added && chess;) {
            added = false;
            // The index is needed because push_back inside the loop can move the vector's storage.
            // With enemies at (2,2), (3,3) and (4,4) and the first as target, link 0 finds (3,3),
            // link 1 finds (4,4) and link 2 finds nothing. One more pass adds nothing and ends the
            // outer loop.
            for (size_t m = 0; m < elected.size(); ++m) {
                eng::Object* from = elected[m].get();
                // A link's reference can come back empty once its object is gone; the chain then
                // no longer spreads from it.
                if (!from) continue;
                const int x = from->transform().tileX(), z = from->transform().tileZ();
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dz = -1; dz <= 1; ++dz) {
                        eng::Object* o = occupantAt(x + dx, z + dz);
                        if (!o || isElected(o)) continue;
                        const std::string& otag = o->tag();
                        const bool unit = otag == chess->enemyTag;
                        const bool castle = !unit && otag == chess->enCastleTag;
                        const bool house = !unit && !castle && otag == chess->enHouseTag;
                        if (!unit && !castle && !house) continue;
                        targetEn = o;
                        elected.push_back(o->ref());
                        const int ox = o->transform().tileX(), oz = o->transform().tileZ();
                        if (eng::Object* arc = spawn(lightningSideOther, ox, oz))
                            arc->transform().lookAt(from->transform().position());
                        spawn(lightningSide, ox, oz);
                        added = true;
                        if (unit)
                            strikeUnit(*o);
                        else if (castle)
                            castleReached = true;
                        else if (auto* h = o->getComponent<tt::HouseHub>())
                            h->attacked(d);
                    }
            }
        }
        // Castle points only raise the flag during the walk, so the single hit comes after the
        // units and houses.
        if (castleReached)
            if (tt::CastleHub* c = CastleHub.get()) c->attacked(d);
    }
    finishAttack();
}

// Each link is worth the lives a hit would take. With damage 50, a unit with 30 lives and a house
// with 80 give 30 + 50 = 80. Without stats or a candidate the old weight stays.
void UmbertoToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !en) return;
    const int d = info->damage;
    auto castleValue = [&] { return CastleHub ? std::min(CastleHub->lives, d) : 0; };
    auto houseValue = [&](eng::Object& o) {
        auto* h = o.getComponent<tt::HouseHub>();
        return h ? std::min(h->lives, d) : 0;
    };
    auto unitValue = [&](eng::Object& o) {
        eng::Object* enemy = enemyBody(o.name());
        enemyInfo = enemy ? enemy->getComponent<tt::toy>() : nullptr;
        return enemyInfo ? std::min(enemyInfo->lives, d) : 0;
    };
    elected.clear();
    const std::string& tag = en->tag();
    int sum = isCastleTag(tag) ? castleValue() : isHouseTag(tag) ? houseValue(*en) : unitValue(*en);
    elected.push_back(en->ref());
    targetEn = en;
    // The estimate walks from link to link: after a find, the rest of the pass looks around the new
    // link, so a branching group can score less than the chain deals.
    for (bool found = true; found && chess;) {
        found = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                // Read again for every offset, because a find moves targetEn in mid-pass. From
                // (2,2), offset (-1,0) finds (1,2); the next offset, (-1,1), is then taken from
                // there and looks at (0,3).
                eng::Object* cur = targetEn.get();
                if (!cur) continue;
                eng::Object* o = occupantAt(cur->transform().tileX() + dx, cur->transform().tileZ() + dz);
                if (!o || isElected(o)) continue;
                const std::string& otag = o->tag();
                int v;
                if (otag == chess->enemyTag)
                    v = unitValue(*o);
                else if (otag == chess->enCastleTag)
                    v = castleValue();
                else if (otag == chess->enHouseTag)
                    v = houseValue(*o);
                else
                    continue;
                targetEn = o;
                elected.push_back(o->ref());
                sum += v;
                found = true;
            }
    }
    info->weight = sum;
}

void UmbertoToy::placeWeight(eng::Object* goal) {
    // Keeps the score the target scan from this tile just left, less a little per enemy unit around.
    tt::toy* info = myInfo.get();
    // The weight is changed in place, so checkWeight must have set it first, and a second call
    // without a new scan would subtract the crowd again.
    if (!info || !goal) return;
    info->weight += kCrowdCost * kit::enemiesAround(*this, *goal);
}

} // namespace tt
