/*
 * Strikes several enemies with one blow, choosing the tiles by their distance from both the
 * attacker and the target. sweepArea() is shared by the real blow and the target score, so a
 * change to its reach alters both alike. attack() prepares a hidden slash effect, and animAttack()
 * shows it, deals the damage and ends the attack.
 */
#include "abilities/ryan_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>

namespace tt {

namespace {
constexpr float kSweepReach = 1.8f;
}

RyanToy::RyanToy() : Slash(kit::kSlash) {}

void RyanToy::sweepArea(const eng::Object& target, const std::function<void(eng::Object&)>& f) const {
    const int x = transform().tileX(), z = transform().tileZ();
    const int tx = target.transform().tileX(), tz = target.transform().tileZ();
    kit::forBlock(world(), x, z, [&](eng::Object& tile, eng::Object& first) {
        const float dx = static_cast<float>(tile.transform().tileX() - tx);
        const float dz = static_cast<float>(tile.transform().tileZ() - tz);
        // Diagonal neighbours of the target (1.41) pass and tiles two away fail. From (4, 4)
        // against (5, 4), tile (4, 5) is struck but (3, 4) is not.
        if (std::sqrt(dx * dx + dz * dz) < kSweepReach) f(first);
    });
}

void RyanToy::attack() {
    eng::Object* body = toy.get();
    if (targetEn && body && world().templates().has(Slash)) {
        if (eng::Object* s = world().instantiate(Slash, body, false)) {
            s->transform().localPosition = {0, 0.22f, 0};
            s->transform().localScale = {4, 4, 4};
            // Stays hidden until the hit frame in animAttack() switches it on.
            s->setActive(false);
            Sl = s;
        }
    }
    SliderToy::attack();
}

void RyanToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    eng::Object* target = targetEn.get();
    if (info && target) {
        if (eng::Object* s = Sl.get()) s->setActive(true);
        bool castle = false;
        sweepArea(*target,
                  [&](eng::Object& first) { kit::strikeTile(*this, *first.parent(), info->damage, castle); });
        // The flag gathers castle hits over the whole sweep, so several castle parts still cost it
        // a single blow.
        if (castle && CastleHub) CastleHub->attacked(info->damage);
    }
    // Outside the condition, so the attack also ends when the target is gone.
    finishAttack();
}

void RyanToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = 0;
    sweepArea(*en,
              [&](eng::Object& first) { sum += std::max(0, kit::lowestOf(*this, first, info->damage)); });
    info->weight = sum;
}

void RyanToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // A bonus, not a penalty: three enemies beside the destination add 15.
    info->weight += 5 * kit::enemiesAround(*this, *goal, 1);
}

} // namespace tt
