#include "abilities/walter_toy.h"

#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
constexpr int kFollowUps = 2;   // two more after the first strike
constexpr int kBookedHits = 3;  // hits a destination can be worth
constexpr int kCrowdCost = -20; // each further enemy beside it
} // namespace

void WalterToy::setup() {
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void WalterToy::termAct() {
    attackCount = 0;
}

void WalterToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    strike(info->damage);
    if (attackCount < kFollowUps && info->lives > 0 && !info->lockAttack) {
        ++attackCount;
        info->LookTarget.reset();
        targetEn.reset();
        // The attack stays open: the search hands out the next order (or ends the attack) through the
        // hub's relay. Only the driving client searches; the others wait for that one order.
        followUpSearch();
        return;
    }
    finishAttack();
}

void WalterToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    const int d = info->damage;
    int booked = 0;
    // What one target adds to the booked hits: one if a blow kills it, else lives / damage. A damage
    // of 0 or less books nothing rather than dividing by it.
    auto book = [&](int lives) {
        if (booked > kBookedHits - 1 || d <= 0) return false;
        booked += lives < d ? 1 : lives / d;
        return true;
    };
    eng::World& w = world();
    const int gx = goal->transform().tileX(), gz = goal->transform().tileZ();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            eng::Object* first = board::occupant(board::tileAt(w, gx + dx, gz + dz));
            if (!first) continue;
            const std::string& tag = first->tag();
            if (tag == chess->enemyTag) {
                eng::Object* body = enemyBody(first->name());
                enemyInfo = body ? body->getComponent<tt::toy>() : nullptr;
                if (tt::toy* e = enemyInfo.get(); e && !book(e->lives) && booked >= kBookedHits)
                    info->weight += kCrowdCost;
            } else if (tag == chess->enCastleTag) {
                if (CastleHub) book(CastleHub->lives);
            } else if (tag == chess->enHouseTag) {
                if (auto* h = first->getComponent<tt::HouseHub>()) book(h->lives);
            }
        }
    info->weight += d * std::min(booked, kBookedHits);
}

} // namespace tt
