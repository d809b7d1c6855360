/*
 * Carries a rider along an arc to a target and back, one frame at a time. leapAt starts the
 * outward leg, update flies it and calls landed() on arrival, leapHome turns the rider round, and
 * home() is called at the end. leaping_ says whether a leap is running, and attacked which leg it
 * is on.
 */
#include "previews/preview_leap.h"

#include "engine/object.h"
#include "engine/world.h"
#include "previews/preview_stage.h"

namespace tt {

namespace {
constexpr float kOutHeight = 0, kHomeHeight = 1; // the first picture of a leap, above the landing height
constexpr float kDustHeight = 0.01f;

void setHeight(eng::Object& o, float y) {
    eng::Vec3 p = o.transform().position();
    o.transform().setPosition({p.x, y, p.z});
}
} // namespace

bool PreviewLeap::landed(const eng::Object& who) {
    return who.transform().position().y <= BallisticArc::kLandingHeight;
}

bool PreviewLeap::fly(eng::Object& who, float dt, float factor) {
    // Arrival is judged by height at the start of a frame, so the frame that brings the rider down
    // still returns false.
    if (landed(who)) return true;
    elapsed += dt * factor;
    eng::Vec3 next = arc.at(elapsed);
    // Faced before the move, while the next point still lies ahead.
    faceFlat(who, next);
    who.transform().setPosition(next);
    return false;
}

void RiderScript::leapAt(eng::Object* target, const std::string& word, bool rememberHome) {
    eng::Object* r = rider();
    if (!r || !target) return;
    faceFlat(*r, target->transform().position());
    // With rememberHome false the earlier spot stays, so a follow-up leap still returns to the
    // first starting place.
    if (eng::Object* spot = SetDownPosition.get(); spot && rememberHome) {
        // On the board, even where a leap came down a little below it.
        const eng::Vec3 p = r->transform().position();
        spot->transform().setPosition({p.x, 0, p.z});
    }
    leap_.aim(r->transform().position(), target->transform().position(), max_height);
    show(attackEffect.get(), true);
    setHeight(*r, kOutHeight);
    AttackTarget = word;
    playOn(nullptr, jumpSound);
    attacked = false;
    leaping_ = true;
    eng::Vec3 p = r->transform().position();
    if (eng::Object* dust =
            world().instantiate("Load/TombPuff", {p.x, kDustHeight, p.z}, eng::Quat{}, &object()))
        dust->setActive(true);
    note("leap " + r->name() + " " + target->name());
}

void RiderScript::leapHome() {
    eng::Object* r = rider();
    eng::Object* spot = SetDownPosition.get();
    if (!r || !spot) return;
    faceFlat(*r, spot->transform().position());
    playOn(nullptr, jumpSound);
    leap_.aim(r->transform().position(), spot->transform().position(), max_height);
    // The rider has just come down to the landing height; unless lifted, fly would report the way
    // home as finished at once.
    setHeight(*r, kHomeHeight);
    show(attackEffect.get(), false);
    // This only switches legs: leaping_ must still be set from leapAt, or update ignores the way
    // home.
    attacked = true;
}

void RiderScript::stopLeap() {
    leaping_ = false;
    attacked = false;
    show(attackEffect.get(), false);
    flag(rider(), "Run", false);
    flag(horse.get(), "Run", false);
}

void RiderScript::update() {
    eng::Object* r = rider();
    if (!leaping_ || !r) return;
    const float dt = world().deltaTime();
    if (!attacked) {
        trigger(r, "Attack");
        trigger(horse.get(), "Attack");
        // Until leapHome or stopLeap is called, this repeats every frame after arrival.
        if (leap_.fly(*r, dt, kOutClock)) landed();
        return;
    }
    show(attackEffect.get(), false);
    flag(r, "Run", true);
    flag(horse.get(), "Run", true);
    if (!leap_.fly(*r, dt, kHomeClock)) return;
    // The arc ends at the first point at or below landing height, so the rider is put exactly on
    // the spot.
    if (eng::Object* spot = SetDownPosition.get()) r->transform().setPosition(spot->transform().position());
    flag(r, "Run", false);
    flag(horse.get(), "Run", false);
    restTurn(r);
    // The state is cleared before home(), so a new leap begun there isn't wiped out.
    leaping_ = false;
    attacked = false;
    playOn(nullptr, landingSound);
    note("home " + r->name());
    home();
}

} // namespace tt
