#include "abilities/rudolph_toy.h"

#include "battle/castle_hub.h"
#include "battle/chess.h"

#include <algorithm>

namespace tt {

namespace {
constexpr float kStep = 0.01f;
} // namespace

RudolphToy::RudolphToy() : pawEffect(kit::kSplash) {}

void RudolphToy::setup() {
    setupTomb("Rudolph");
}

void RudolphToy::attack() {
    eng::Object* target = targetEn.get();
    eng::Object* body = toy.get();
    if (!target || !body) {
        UnitBehaviour::attack(); // no target: ends at once
        return;
    }
    tx_ = target->transform().tileX();
    tz_ = target->transform().tileZ();
    looks::trigger(body, "Attack");
    body->transform().lookAt(target->transform().position());
    eng::Vec3 p = body->transform().position();
    body->transform().setPosition({p.x, 0, p.z});
    attackOpen_ = true;
    startLeap(attacking(target->transform().position()));
    const eng::Vec3 at = transform().position();
    kit::effect(world(), kit::kSweep, {at.x, 0, at.z});
    looks::play(object(), JumpSound);
}

eng::Routine RudolphToy::attacking(eng::Vec3 to) {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!body || !info) co_return;
    looks::setBool(body, "Run", true);
    BallisticArc out = aimArc(body->transform().position(), {to.x, 0, to.z}, max_height);
    float t = 0;
    while (!fly(out, t, 2))
        co_await eng::wait(kStep);
    // A target gone before the landing takes nothing: he only leaps back and ends the attack.
    if (targetEn && !targetEn->destroyed()) {
        kit::strikeBlock(*this, tx_, tz_, info->damage);
        kit::effect(world(), pawEffect, {static_cast<float>(tx_), 0, static_cast<float>(tz_)},
                    eng::Quat::euler(90, 0, 0));
    }
    looks::play(object(), LandingSound);
    eng::Vec3 p = body->transform().position();
    body->transform().setPosition({p.x, 1, p.z});
    BallisticArc back = aimArc(body->transform().position(), transform().position(), max_height);
    t = 0;
    while (!fly(back, t, 1.6f))
        co_await eng::wait(kStep);
    rest();
    finishAttack(); // once: a death during the leap has ended it already
}

void RudolphToy::checkWeight(eng::Object* en) {
    tt::toy* info = myInfo.get();
    if (!info || !en) return;
    int sum = std::max(0, kit::lowestOf(*this, *en, info->damage));
    kit::forBlock(world(), en->transform().tileX(), en->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      const int v = kit::lowestOf(*this, first, info->damage);
                      if (v > 0) sum += v;
                  });
    info->weight = sum;
}

void RudolphToy::placeWeight(eng::Object* goal) {
    tt::toy* info = myInfo.get();
    ChessPiece* chess = chessTile.get();
    if (!info || !chess || !goal) return;
    kit::forBlock(world(), goal->transform().tileX(), goal->transform().tileZ(),
                  [&](eng::Object&, eng::Object& first) {
                      if (first.tag() == chess->enemyTag) info->weight -= 40;
                  });
}

} // namespace tt
