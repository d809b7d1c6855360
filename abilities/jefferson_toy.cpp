/*
 * Strikes the target and then up to three more tiles in line behind it, spaced by the offset from
 * unit to target. attack() stores the target's tile and that offset, and animAttack() draws the
 * rush from the stored values, so it keeps its line if the target is gone by then. checkWeight()
 * follows the same kind of line with values of its own and leaves the stored ones alone.
 */
#include "abilities/jefferson_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

JeffersonToy::JeffersonToy() : spearRush(kit::kSpear) {}

void JeffersonToy::attack() {
    if (eng::Object* t = targetEn.get()) {
        tx_ = t->transform().tileX();
        tz_ = t->transform().tileZ();
        dx_ = tx_ - transform().tileX();
        dz_ = tz_ - transform().tileZ();
    }
    UnitBehaviour::attack();
}

void JeffersonToy::spear(int x, int z) {
    eng::Object* fx = kit::effect(world(), spearRush, {static_cast<float>(x), -0.4f, static_cast<float>(z)});
    if (eng::Object* snow = fx ? fx->findChild("Snow") : nullptr)
        snow->transform().lookAt(transform().position());
}

void JeffersonToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    strike(info->damage);
    spear(tx_, tz_);
    for (int n = 1; n <= 3; ++n) {
        // From tile (1, 1) at a target on (2, 2) the step is (1, 1), and the rush lands on (3, 3),
        // (4, 4) and (5, 5).
        const int x = tx_ + n * dx_, z = tz_ + n * dz_;
        eng::Object* tile = board::tileAt(world(), x, z);
        // A step without a tile is passed over, and the later ones are still tried.
        if (!tile) continue;
        bool castle = false;
        kit::strikeTile(*this, *tile, info->damage, castle);
        if (castle && CastleHub) CastleHub->attacked(info->damage); // every castle tile is a hit
        spear(x, z);
    }
    finishAttack();
}

void JeffersonToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    // A negative value for the target counts as 0, so it can't eat into what the tiles behind add.
    int sum = std::max(0, kit::lowestOf(*this, *en, info->damage));
    const int tx = en->transform().tileX(), tz = en->transform().tileZ();
    const int dx = tx - transform().tileX(), dz = tz - transform().tileZ();
    for (int n = 1; n <= 3; ++n)
        if (eng::Object* first = board::occupant(board::tileAt(world(), tx + n * dx, tz + n * dz))) {
            const int v = kit::lowestOf(*this, *first, info->damage);
            if (v > 0) sum += v;
        }
    info->weight = sum;
}

void JeffersonToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    info->weight -= 5 * kit::enemiesAround(*this, *goal);
}

} // namespace tt
