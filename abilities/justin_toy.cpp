/*
 * Sweeps three tiles on the target's side of the unit and walks with a routine of its own. aimAt()
 * reduces the target's offset to signs in tx and tz, and kx and kz turn those into tiles for both
 * the blow and the weight. attack() aims and starts the animation, and animAttack() deals the
 * damage. walking() brings the body to the unit's own transform, which serves as the goal.
 */
#include "abilities/justin_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/house.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
constexpr float kSnap = 0.3f;
int sign(int v) {
    return (v > 0) - (v < 0);
}
} // namespace

void JustinToy::setup() {
    // His own walk in the slider's routine slot: the shared move order starts it.
    if (!moveToy) moveToy = walking();
    SliderToy::setup();
}

// A target at offset (2, -1) gives tx 1 and tz -1; with kx and kz the sweep then covers the
// offsets (1, -2), (1, -1) and (2, -1).
void JustinToy::aimAt(const eng::Object& target) {
    tx = sign(target.transform().tileX() - transform().tileX());
    tz = sign(target.transform().tileZ() - transform().tileZ());
}

void JustinToy::attack() {
    eng::Object* target = targetEn.get();
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!target || !body || !info) {
        UnitBehaviour::attack(); // no target: ends at once
        return;
    }
    aimAt(*target);
    const float x = static_cast<float>(transform().tileX()), z = static_cast<float>(transform().tileZ());
    UnitBehaviour::attack(); // trigger and classification
    // The body faces the diagonal tile in the middle of the sweep, not the target itself.
    body->transform().lookAt({x + static_cast<float>(tx), 0, z + static_cast<float>(tz)});
    looks::trigger(soward.get(), "Attack");
}

void JustinToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    if (!info) return;
    if (eng::Object* t = targetEn.get()) aimAt(*t); // else the direction taken at the start
    // One flag serves all three tiles, so a castle found on several of them is damaged once.
    bool castle = false;
    for (int i = 0; i < 3; ++i)
        if (eng::Object* tile =
                board::tileAt(world(), transform().tileX() + tx * kx[i], transform().tileZ() + tz * kz[i]))
            kit::strikeTile(*this, *tile, info->damage, castle);
    if (castle && CastleHub) CastleHub->attacked(info->damage);
    finishAttack();
}

void JustinToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = std::max(0, kit::lowestOf(*this, *en, info->damage));
    // This overwrites tx and tz; attack() aims afresh before they are used for a blow.
    aimAt(*en);
    for (int i = 0; i < 3; ++i)
        if (eng::Object* first = board::occupant(
                board::tileAt(world(), transform().tileX() + tx * kx[i], transform().tileZ() + tz * kz[i]))) {
            const int v = kit::lowestOf(*this, *first, info->damage);
            if (v > 0) sum += v;
        }
    info->weight = sum;
}

void JustinToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // Each enemy around the goal takes 20 off, so two lower the weight by 40.
    info->weight -= 20 * kit::enemiesAround(*this, *goal);
}

eng::Routine JustinToy::walking() {
    for (;;) {
        eng::Object* body = toy.get();
        if (body) {
            eng::Transform& t = body->transform();
            const eng::Vec3 goal = transform().position();
            // Within the snap distance the body is set right on the goal. Only now is the unit
            // recorded as the tile's last occupant, and stopAllRoutines() ends the walk, whose
            // loop has no other exit.
            if (eng::distance(t.position(), goal) < kSnap) {
                t.setPosition(goal);
                looks::setBool(body, "Run", false);
                if (eng::Object* here = board::tileUnder(world(), object()))
                    board::setLastOccupant(*here, object());
                stopAllRoutines();
            } else {
                object().send("showAttackRange");
                looks::setBool(body, "Run", true);
                t.lookAt(goal);
                t.setPosition(eng::moveTowards(t.position(), goal, mWalkingSpeed * world().deltaTime()));
            }
        }
        co_await eng::wait(0.01f);
    }
}

} // namespace tt
