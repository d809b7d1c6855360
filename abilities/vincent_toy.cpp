/*
 * Gives a gliding toy a mount that breaks loose when its rider dies and runs at the enemy castle.
 * VincentToy::setup finds or creates the boar under the body and hands it the castle, enemy team
 * and castle tag, but keeps its component disabled. death detaches it, sets its damage and calls
 * charge. charge picks the goal, lays the path and deals the whole damage at once; run then only
 * plays the journey and removes the boar.
 */
#include "abilities/vincent_toy.h"

#include "abilities/ability_kit.h"
#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

#include <cmath>

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kSnap = 0.06f;
constexpr float kRamJump = 0.5f;

// Measured between tile coordinates, so height plays no part: (1,1) and (4,5) are 5 apart.
float flatDistance(const eng::Object& a, const eng::Object& b) {
    const float dx = static_cast<float>(a.transform().tileX() - b.transform().tileX());
    const float dz = static_cast<float>(a.transform().tileZ() - b.transform().tileZ());
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

// attackCastle, attackPot, CastleHub and damage must be set beforehand, because the hits fall
// inside this call and not during the run.
void VincentBoar::charge() {
    eng::World& w = world();
    const int cx = board::cubeX(w), cz = board::cubeZ(w);
    eng::Object* from = board::tileUnder(w, object());
    if (!from) return;
    // The nearest enemy castle part; among equal distances the first in column-then-row order.
    float best = 10000;
    for (int x = 0; x <= cx; ++x)
        for (int z = 0; z <= cz; ++z) {
            eng::Object* t = board::tileAt(w, x, z);
            eng::Object* first = board::occupant(t);
            // The strict comparison keeps the first of several equally near castle parts, which
            // makes the choice depend on the board alone.
            if (first && first->tag() == attackCastle && flatDistance(*t, *from) < best) {
                best = flatDistance(*t, *from);
                attackTile = t;
            }
        }
    eng::Object* goal = attackTile.get();
    if (!goal) return; // no castle on the board: the boar stays where Vincent fell
    // The path: each step the neighbour nearest to the goal, over everything, until within reach.
    std::vector<eng::Object*> tiles;
    eng::Object* at = from;
    // The number of tiles on the board, 64 for 8 x 8, limits a path that would otherwise step back
    // and forth between equally near tiles.
    const int maxSteps = (cx + 1) * (cz + 1);
    while (flatDistance(*at, *goal) > kRamReach && static_cast<int>(tiles.size()) < maxSteps) {
        eng::Object* next = nullptr;
        float d = 10000;
        // From (0,0) towards (3,1), the neighbour (1,1) is 2 away and (1,0) about 2.24, so the
        // path takes the diagonal.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                if (eng::Object* t =
                        board::tileAt(w, at->transform().tileX() + dx, at->transform().tileZ() + dz);
                    t && flatDistance(*t, *goal) < d) {
                    d = flatDistance(*t, *goal);
                    next = t;
                }
        // The block includes the current tile. If that one is chosen, no neighbour is nearer to
        // the goal and the path ends here.
        if (!next || next == at) break;
        tiles.push_back(next);
        at = next;
    }
    // The tramples, tile by tile, then the ram: all dealt now, from the board as it stands.
    eng::Object* pot = attackPot.get();
    for (eng::Object* t : tiles) {
        // Kept as references, not pointers, because run reads the path over many frames and skips
        // a tile that has gone by then.
        path_.push_back(t->ref());
        eng::Object* first = board::occupant(t);
        if (!first) continue;
        const std::string& tag = first->tag();
        if (tag == "redTile" || tag == "blueTile") {
            if (pot)
                for (int i = 0; i < pot->childCount(); ++i)
                    if (eng::Object* c = pot->child(i); c && !c->destroyed() && c->name() == first->name()) {
                        if (tt::toy* u = c->getComponent<tt::toy>()) u->attacked(damage, &object());
                        break;
                    }
        } else if (tag == "redHouse" || tag == "blueHouse") {
            if (auto* h = first->getComponent<HouseHub>()) h->attacked(damage);
        }
    }
    // The castle is hit even if the path stopped short of it, and before the boar has moved.
    if (tt::CastleHub* c = CastleHub.get()) c->attacked(damage);
    startRoutine(run());
}

eng::Routine VincentBoar::run() {
    eng::Transform& t = transform();
    for (eng::ObjectRef& ref : path_) {
        eng::Object* tile = ref.get();
        if (!tile) continue;
        looks::play(object(), hog);
        // The goal keeps the boar's own height, so the distance tested below is purely horizontal
        // and can fall under kSnap.
        const eng::Vec3 goal{static_cast<float>(tile->transform().tileX()), t.position().y,
                             static_cast<float>(tile->transform().tileZ())};
        looks::setBool(&object(), "Run", true);
        t.lookAt(goal);
        while (eng::distance(t.position(), goal) >= kSnap) {
            t.setPosition(eng::moveTowards(t.position(), goal, mWalkingSpeed * world().deltaTime()));
            co_await eng::wait(kStep);
        }
        t.setPosition(goal);
    }
    looks::setBool(&object(), "Run", false);
    looks::setBool(&object(), "Attack", true);
    if (eng::Object* goal = attackTile.get())
        t.setPosition(eng::moveTowards(t.position(), goal->transform().position(), kRamJump));
    looks::play(object(), destroyer);
    co_await eng::wait(kRamDelay);
    if (eng::Object* puff = object().findChild("puff")) {
        // Detached first: as a child it would vanish with the boar, which is destroyed below. It
        // gets its own delayed removal instead.
        puff->setParent(nullptr, true);
        puff->setActive(true);
        world().destroy(*puff, kit::kOneShotSeconds);
    }
    world().destroy(object());
}

void VincentToy::setup() {
    // The base setup creates the glide routine that this override would otherwise leave out.
    SliderToy::setup();
    tt::toy* info = myInfo.get();
    eng::Object* body = toy.get();
    if (!info || !body) return;
    // Skipped once the boar is released; enabling the unit again must not create a second one.
    if (!boar && !released_) {
        eng::Object* b = body->findChild("Boar");
        if (!b) {
            b = &world().createObject("Boar", body);
            world().createObject("puff", b, false);
        }
        boar = b;
    }
    eng::Object* b = boar.get();
    if (!b || released_) return;
    VincentBoar* vb = b->getComponent<VincentBoar>();
    // An existing component is reused, so repeated enabling refreshes its fields and adds no
    // duplicate.
    if (!vb) vb = &b->addComponent<VincentBoar>();
    vb->setEnabled(false);
    vb->BattleHub = BattleHub;
    vb->attackCastle = info->TeamDir == 1 ? "redCastle" : "blueCastle";
    vb->CastleHub = CastleHub;
    vb->attackPot = info->attackPot;
    vincentBoar = vb;
}

void VincentToy::running(bool on) {
    SliderToy::running(on);
    // While mounted, the boar runs along with the body. After the release its "Run" flag belongs
    // to VincentBoar::run.
    if (!released_) looks::setBool(boar.get(), "Run", on);
}

void VincentToy::death() {
    UnitBehaviour::death();
    tt::toy* info = myInfo.get();
    eng::Object* b = boar.get();
    VincentBoar* vb = vincentBoar.get();
    // Released once: the body's removal at the end of the death clip does not call the boar back.
    if (released_ || !info || !b || !vb) return;
    released_ = true;
    b->setParent(nullptr, true);
    // Placed at the move object, not the body, so charge starts from the tile the unit holds even
    // if it fell in mid-glide.
    b->transform().setPosition(transform().position());
    // Half the rider's damage with the fraction cut off: 75 gives 37. It must be set before
    // charge, which deals it at once.
    vb->damage = static_cast<int>(static_cast<float>(info->damage) * 0.5f);
    vb->setEnabled(true);
    vb->charge();
}

// Works on the score that checkWeight left: 50 with three enemies around the goal becomes 38.
// Without a fresh scan in between, repeated calls keep subtracting.
void VincentToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight -= 4 * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt
