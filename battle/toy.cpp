/*
 * Carries a unit through hits, healing, facing and death. attacked() and healed() change lives,
 * and showLives() then starts a routine that slides the health bar towards livePer. The unit's
 * behaviour sits on a separate object, move, which is told of events by messages such as "react",
 * "animAttack" and "death". The routines read livePer and LookTarget afresh at each step, so
 * changing those fields redirects or ends them. dying_ together with lives at 0 or below marks a
 * death already announced, which keeps it from being announced twice.
 */
#include "battle/toy.h"

#include "battle/toy_pack.h"
#include "battle/unit_board.h"
#include "battle/unit_looks.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <cmath>

namespace tt {

namespace {
constexpr float kStep = 0.01f; // health-bar and facing routines step every 0.01 s
constexpr float kNumberHeight = 1.47f;
constexpr float kDeathEffectHeight = 0.3f;
} // namespace

void toy::enabled() {
    // The health bar hangs on the move object above the unit.
    eng::Object* m = move.get();
    // Without a move object or a bar there is nothing to lay out, and the unit works on without
    // it.
    eng::Object* health = m ? m->findChild("Healthbar/Health") : nullptr;
    if (!health) return;
    health->transform().localPosition = {0, 20, 0};
    if (auto* r = health->getComponent<eng::RectTransform>()) r->setSize({50, 10});
    // Both parts are 4 smaller than the 50 by 10 bar in each direction.
    for (const char* part : {"guageBack", "guage"})
        if (eng::Object* p = health->findChild(part))
            if (auto* r = p->getComponent<eng::RectTransform>()) r->setSize({46, 6});
}

void toy::destroyed() {
    // A body removed by anything but its own death still tells its behaviour it is gone, once.
    eng::Object* m = move.get();
    if (m && !m->destroyed()) {
        // die() sets dying_ and takes the lives to 0 or below before it sends "death", so a unit
        // that died in play skips this second message.
        if (!(dying_ && lives <= 0)) {
            dying_ = true;
            m->send("death");
        }
        world().destroy(*m);
    }
}

void toy::updateLivePer() {
    // The casts keep the share from being cut to a whole number: 3 of 4 lives gives 0.75. A unit
    // with no starting lives gets 0 instead of a division by zero.
    livePer = firstLives > 0 ? static_cast<float>(lives) / static_cast<float>(firstLives) : 0.f;
}

void toy::faceFlat(eng::Object& target) {
    transform().lookAtFlat(target.transform().position());
}

void toy::attacked(int dmg, eng::Object* attacker) {
    looks::play(object(), damagedSound);
    // Both conditions are needed: a unit at 0 lives that has not gone through die() must still be
    // able to die from the next hit.
    const bool dead = dying_ && lives <= 0;
    if (!dead && dmg < lives) {
        if (attacker) faceFlat(*attacker);
        // A shield is used up by one hit and turns its damage into a single life: with 5 lives, a
        // hit of 3 leaves 4.
        if (shield) {
            shield = false;
            lives -= 1;
            // a shield that takes the last life leaves a unit at 0 lives: it dies like any other
            if (lives <= 0) die(0);
        } else {
            looks::trigger(&object(), "Hit");
            lives -= dmg;
            updateLivePer();
            eng::Vec3 p = transform().position();
            if (world().templates().has(kDamageBoxTemplate)) {
                eng::Object* box =
                    world().instantiate(kDamageBoxTemplate,
                                        {static_cast<float>(eng::truncToInt(p.x)), kNumberHeight,
                                         static_cast<float>(eng::truncToInt(p.z))},
                                        eng::Quat::identity());
                if (box) {
                    looks::setText(box->findChild("damageNum"), "-" + std::to_string(dmg));
                    box->setActive(true);
                }
            }
            showLives();
        }
    } else if (!dead) {
        // lethal (also the first hit on a unit that was left at 0 lives)
        if (shield && lives > 1) {
            shield = false;
            lives -= 1;
        } else {
            // Here the shield stands on the last life. It takes that life itself and the damage is
            // zeroed, so die() does not subtract it again.
            if (shield) {
                shield = false;
                lives -= 1;
                dmg = 0;
            }
            die(dmg);
        }
    }
    // Sent after the hit is settled, whatever its outcome. Without an attacker the unit names
    // itself, so the message carries an object either way.
    if (react) {
        if (eng::Object* m = move.get()) m->send("react", eng::ObjectRef(attacker ? attacker : &object()));
    }
}

void toy::die(int dmg) {
    livePer = 0;
    // Lives may end below 0: 3 lives and a hit of 5 leave -2, so tests for death use "0 or less".
    lives -= dmg;
    dying_ = true;
    if (eng::Object* m = move.get()) {
        m->setTag("death");
        m->send("death");
    }
    looks::play(object(), deathSound);
    // A unit that dies before its attack is finished is marked as finished here, and the board is
    // told once.
    if (!attackFinish) {
        attackFinish = true;
        board::attackTime(world());
    }
    showLives();
}

// Healing stops at firstLives: 8 of 10 healed by 5 gives 10. Reaching the limit exactly takes the
// second branch too, which sets the share to 1 outright.
void toy::healed(int heal) {
    if (lives + heal < firstLives) {
        lives += heal;
        updateLivePer();
    } else {
        lives = firstLives;
        livePer = 1;
    }
    showLives();
}

void toy::showLives() {
    // A unit off the board (its team put away as the match ends) runs no routines: its bar is set at
    // once instead of sliding.
    if (!object().activeInHierarchy()) {
        looks::setFill(healthColor.get(), livePer);
        return;
    }
    eng::Object* bar = healthColor.get();
    // The direction comes from the bar as drawn now, not from the event, because an earlier slide
    // may not have finished.
    if (bar && livePer < looks::fill(bar))
        damagedCheck = startRoutine(damaged());
    else
        healCheck = startRoutine(healered());
}

eng::Routine toy::damaged() {
    for (;;) {
        eng::Object* bar = healthColor.get();
        if (!bar) co_return;
        float f = looks::fill(bar);
        if (!(livePer < f)) co_return;
        // The step grows with the damage: at a share of 0.25 and a frame of 0.02 s the bar drops
        // 0.015. A heal that lifts livePer to the fill or above ends the loop.
        looks::setFill(bar, f - (1 - livePer) * world().deltaTime());
        co_await eng::wait(kStep);
    }
}

eng::Routine toy::healered() {
    for (;;) {
        eng::Object* bar = healthColor.get();
        if (!bar) co_return;
        float f = looks::fill(bar);
        if (!(f < livePer)) co_return;
        // Healing fills at one fixed rate, whatever the share: a frame of 0.02 s adds 0.002.
        looks::setFill(bar, f + 0.1f * world().deltaTime());
        co_await eng::wait(kStep);
    }
}

void toy::AttackRotation() {
    eng::Object* t = LookTarget.get();
    if (!t) return;
    faceFlat(*t);
    // The first turn is immediate; the routine then follows a moving target until LookTarget is
    // cleared.
    if (object().activeInHierarchy()) AttackLook = startRoutine(AttackRot());
}

eng::Routine toy::AttackRot() {
    for (;;) {
        eng::Object* t = LookTarget.get();
        if (!t) co_return;
        faceFlat(*t);
        co_await eng::wait(kStep);
    }
}

void toy::animAttack() {
    if (eng::Object* m = move.get()) m->send("animAttack");
    looks::play(object(), attackSound);
    if (eng::Object* hips = object().findChild("Hips_jnt")) looks::play(*hips, weaponSound);
    // Clearing the target ends AttackRot() at its next step, so the unit stops turning once the
    // attack plays.
    LookTarget.reset();
}

void toy::footSoundEffect() {
    looks::play(object(), footSound);
}

// Takes the unit off the board for good. It leaves the move pot first, and the effect is placed
// while the body still has its position; the move object and the body go last.
void toy::deathEffect() {
    eng::Object* m = move.get();
    if (m) board::removeFromMovePot(world(), *m);
    // A TeamDir other than -1 or 1 gets no effect, but the unit is removed all the same.
    const char* effect = TeamDir == -1 ? "Load/redDeath" : TeamDir == 1 ? "Load/blueDeath" : nullptr;
    if (effect && world().templates().has(effect)) {
        eng::Vec3 p = transform().position();
        if (eng::Object* fx =
                world().instantiate(effect, {p.x, kDeathEffectHeight, p.z}, eng::Quat::identity()))
            fx->setActive(true);
    }
    if (m && !m->destroyed()) world().destroy(*m);
    world().destroy(object());
}

void toy::DestroyHouse() {
    if (eng::Object* m = move.get()) m->send("DestroyHouse");
}

} // namespace tt
