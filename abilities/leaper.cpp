/*
 * Flies a unit's body along arcs for both moves and attacks, while the unit's own transform marks
 * the tile it belongs to. move() puts the unit on the new tile first and lets the body follow;
 * attack() sends the body to the target and back to that transform. Both start through
 * startLeap(), and fly() advances the body one step. What happens between the two flights of an
 * attack is left to landed().
 */
#include "abilities/leaper.h"

#include "abilities/ability_kit.h"
#include "battle/toy.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/world.h"

namespace tt {

namespace {
constexpr float kStep = 0.01f;
constexpr float kHomeLift = 1; // the body's first picture on the way home
} // namespace

bool Leaper::fly(const BallisticArc& arc, float& t, float factor) {
    eng::Object* body = toy.get();
    // Without a body this reports a landing, so the loops that wait on it end.
    if (!body) return true;
    t += world().deltaTime() * factor;
    const eng::Vec3 p = arc.at(t);
    // Turned before it is moved: looking at the new point from the old one gives the direction of
    // flight.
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
    // Facing goes by side: yaw 0 for TeamDir 1, 180 for any other value.
    body->transform().setEulerAngles({0, info->TeamDir == 1 ? 0.f : 180.f, 0});
    looks::play(object(), LandingSound);
}

void Leaper::startLeap(eng::Routine r) {
    // A leap under way is stopped first, or two routines would place the same body.
    stopAllRoutines();
    leap_ = std::move(r);
    startRoutine(leap_);
}

void Leaper::move(eng::Object* tile) {
    eng::Object* dest = destination(tile);
    eng::Object* body = toy.get();
    if (!dest || !body) return;
    stopAllRoutines();
    // This comes before startLeap(), because the flight's goal is read from the unit's own
    // position.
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
    while (!fly(arc, t, kMoveClock))
        co_await eng::wait(kStep);
    object().send("showAttackRange");
    rest();
    if (eng::Object* here = board::tileUnder(world(), object())) board::setLastOccupant(*here, object());
}

void Leaper::attack() {
    eng::Object* target = targetEn.get();
    eng::Object* body = toy.get();
    if (!target || !body) {
        UnitBehaviour::attack(); // no target: ends at once
        return;
    }
    looks::trigger(body, "Attack");
    body->transform().lookAt(target->transform().position());
    // Opened here because this path does not go through UnitBehaviour::attack().
    attackOpen_ = true;
    // The landing point is taken now, so a target that moves later does not bend the arc.
    startLeap(attacking(eng::ObjectRef(target), target->transform().position()));
    if (!jumpEffect.empty()) {
        const eng::Vec3 at = transform().position();
        kit::effect(world(), jumpEffect, {at.x, 0, at.z});
    }
    looks::play(object(), JumpSound);
}

eng::Routine Leaper::attacking(eng::ObjectRef target, eng::Vec3 to) {
    eng::Object* body = toy.get();
    if (!body) co_return;
    looks::setBool(body, "Run", true);
    const BallisticArc out = aimArc(body->transform().position(), to, max_height);
    eng::Vec3 p = body->transform().position();
    body->transform().setPosition({p.x, 0, p.z});
    float t = 0;
    while (!fly(out, t, kOutClock))
        co_await eng::wait(kStep);
    // When landed() returns false the routine stops here, with no flight home, no rest() and no
    // finishAttack().
    if (!landed(target)) co_return;

    // Home: aimed from where he came down, then lifted for the first picture.
    const BallisticArc back = aimArc(body->transform().position(), transform().position(), max_height);
    p = body->transform().position();
    body->transform().setPosition({p.x, kHomeLift, p.z});
    body->transform().lookAt(transform().position());
    t = 0;
    do
        co_await eng::wait(kStep); // the landing was this step; the flight home starts with the next
    while (!fly(back, t, kHomeClock));
    rest();
    finishAttack(); // once: a death during the leap has ended it already
}

} // namespace tt
