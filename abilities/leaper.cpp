#include "abilities/leaper.h"

#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kMoveSpeed = 1.5f;
} // namespace

bool Leaper::fly(const BallisticArc& arc, float& t, float factor) {
    eng::Object* body = toy.get();
    if (!body) return true;
    t += world().deltaTime() * factor;
    const eng::Vec3 p = arc.at(t);
    body->transform().lookAt(p);
    body->transform().setPosition(p);
    return p.y <= BallisticArc::kLandingHeight;
}

void Leaper::rest() {
    eng::Object* body = toy.get();
    tt::toy* info = myInfo.get();
    if (!body || !info) return;
    body->transform().setPosition(transform().position());
    looks::setBool(body, "Run", false);
    body->transform().setEulerAngles({0, info->TeamDir == 1 ? 0.f : 180.f, 0});
    looks::play(object(), LandingSound);
}

void Leaper::startLeap(eng::Routine r) {
    stopAllRoutines();
    leap_ = std::move(r);
    startRoutine(leap_);
}

void Leaper::move(eng::Object* tile) {
    eng::Object* dest = destination(tile);
    eng::Object* body = toy.get();
    if (!dest || !body) return;
    stopAllRoutines();
    standOn(*dest);
    looks::setBool(body, "Run", true);
    looks::play(object(), JumpSound);
    startLeap(moving(transform().position()));
}

eng::Routine Leaper::moving(eng::Vec3 to) {
    eng::Object* body = toy.get();
    if (!body) co_return;
    const BallisticArc arc = aimArc(body->transform().position(), to, max_height);
    float t = 0;
    while (!fly(arc, t, kMoveSpeed))
        co_await eng::wait(kStep);
    object().send("showAttackRange");
    rest();
    if (eng::Object* here = board::tileUnder(world(), object())) board::setLastOccupant(*here, object());
}

} // namespace tt
