/*
 * Fires along a straight line of tiles and hits what stands on it. aimAt() stores the step in
 * headX and headZ, and alongLine() walks it, both for the shot and for the target score. Since the
 * two share that step, each must aim before it walks.
 */
#include "abilities/sabrina_toy.h"

#include "abilities/ability_kit.h"
#include "battle/castle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "engine/world.h"

#include <algorithm>

namespace tt {

namespace {
constexpr float kArrowHeight = 1.47f;
}

void SabrinaToy::setup() {
    SliderToy::setup();
    eng::Object* body = toy.get();
    if (body && !arrow) arrow = kit::attachHidden(world(), kit::kPiercingArrow, *body, kArrowHeight);
}

void SabrinaToy::aimAt(const eng::Object& target) {
    headX = target.transform().tileX() - transform().tileX();
    headZ = target.transform().tileZ() - transform().tileZ();
}

void SabrinaToy::alongLine(const std::function<void(eng::Object&)>& f) const {
    eng::World& w = world();
    const int x = transform().tileX(), z = transform().tileZ();
    // Starts at i = 0, her own tile, and does not stop at an occupant. From (2, 2) with a target
    // at (4, 3) it visits (2, 2), (4, 3), (6, 4) and so on.
    for (int i = 0; i < kReach; ++i)
        if (eng::Object* first = board::occupant(board::tileAt(w, x + i * headX, z + i * headZ))) f(*first);
}

void SabrinaToy::animAttack() {
    if (!attackOpen()) return;
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    eng::Object* target = targetEn.get();
    if (info && chess && target) {
        if (eng::Object* a = arrow.get()) {
            // Switched off first so that an arrow still active from an earlier shot is activated
            // anew.
            a->setActive(false);
            a->setActive(true);
        }
        aimAt(*target);
        bool castle = false;
        // A unit the shot kills is tagged "death" and the line goes on behind it.
        alongLine([&](eng::Object& first) {
            // Read before the strike, because a killed unit loses its enemy tag. With several
            // enemies on the line the last one's name remains.
            if (first.tag() == chess->enemyTag) info->enemyName = first.name();
            kit::strikeTile(*this, *first.parent(), info->damage, castle);
        });
        if (castle && CastleHub) CastleHub->attacked(info->damage);
    }
    finishAttack();
}

void SabrinaToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    aimAt(*en);
    int sum = 0;
    alongLine([&](eng::Object& first) { sum += std::max(0, kit::lowestOf(*this, first, info->damage)); });
    info->weight = sum;
}

} // namespace tt
