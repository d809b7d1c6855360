/*
 * Counts turn changes in saveTurn and, when the count stands at 3, heals the neighbours of the
 * same side. The same count feeds the move score through healDue(), so the weight of a destination
 * changes on the turn before a heal.
 */
#include "abilities/rex_toy.h"

#include "abilities/ability_kit.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "engine/world.h"

namespace tt {

RexToy::RexToy() : healRound(kit::kHealRound), healBallS(kit::kHealBall) {}

void RexToy::setup() {
    myPot = kit::ownTeam(*this);
    if (tt::toy* info = myInfo.get()) info->termAct = true;
}

void RexToy::termAct() {
    tt::toy* info = myInfo.get();
    if (!info) return;
    // The test comes before the increment: from 0, three calls only count up and the fourth heals.
    // The reset then falls through to the increment and leaves 1, so the next heal is three calls
    // later.
    if (saveTurn == 3) {
        const eng::Vec3 at = transform().position();
        kit::effect(world(), healRound, {at.x, 0, at.z});
        saveTurn = 0;
        const int heal = static_cast<int>(static_cast<float>(info->damage) * 0.4f);
        const int x = eng::truncToInt(at.x), z = eng::truncToInt(at.z);
        kit::forBlock(world(), x, z, [&](eng::Object&, eng::Object& first) {
            if (first.tag() != object().tag() || first.name() == object().name()) return;
            // The board tile holds the move object, while the toy component sits on the body of
            // the same name in the team container.
            eng::Object* ally = kit::bodyNamed(myPot.get(), first.name());
            tt::toy* a = ally ? ally->getComponent<tt::toy>() : nullptr;
            if (!a) return;
            a->healed(heal);
            eng::Object* ball =
                kit::effect(world(), healBallS, {static_cast<float>(x), 1.47f, static_cast<float>(z)});
            if (!ball) return;
            healS = ball;
            // The ball follows the healed ally; healS keeps just the last one made.
            ball->setParent(ally, false);
            ball->transform().localPosition = {0, 1.5f, 0};
            ball->transform().localRotation = eng::Quat::identity();
            ball->transform().localScale = {1.6f, 1.6f, 1.6f};
        });
    }
    ++saveTurn;
}

void RexToy::checkWeight(eng::Object* en) {
    weightLowestOf(en);
}

void RexToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    if (!info || !goal) return;
    // The base is what the target scan for this tile just left in the score. The computer's heal
    // list reads healDue() (the computer opponent asks the behaviour when it plans its heals).
    const int per = healDue() ? -100 : -50;
    info->weight += per * kit::enemiesAround(*this, *goal);
}

} // namespace tt
