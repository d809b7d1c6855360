#include "battle/unit_clips.h"

#include "engine/animator.h"

namespace tt {

namespace {
constexpr float kHitClip = 0.4f;
}

std::shared_ptr<const eng::AnimatorController> unitAnimator(std::string_view name, const ClipTimes& t) {
    auto c = std::make_shared<eng::AnimatorController>(std::string(name));
    c->addState("Idle", 1, true);
    c->addState("Run", t.runLength, true);
    c->addState("Attack", t.attackLength);
    c->addState("Hit", kHitClip);
    c->addState("Death", t.deathLength);
    c->addEvent("Attack", t.hitFrame, "animAttack");
    for (float f : t.footsteps)
        c->addEvent("Run", f, "footSoundEffect");
    c->addEvent("Death", t.deathLength, "deathEffect");
    // Death comes from any living state; an attack under way is not cut short by a hit (its hit frame
    // ends the attack phase's turn), so "Hit" plays only from standing or running.
    for (const char* from : {"Idle", "Run", "Attack", "Hit"})
        c->onBool("Death", true, "Death", from);
    for (const char* from : {"Idle", "Run", "Hit"})
        c->onTrigger("Attack", "Attack", from);
    for (const char* from : {"Idle", "Run"})
        c->onTrigger("Hit", "Hit", from);
    c->onBool("Run", true, "Run", "Idle");
    c->onBool("Run", false, "Idle", "Run");
    c->thenTo("Attack", "Idle");
    c->thenTo("Hit", "Idle");
    return c;
}

UnitSounds unitSounds(std::string_view name) {
    const std::string n(name);
    return {"Sound/Toy/" + n + "Attack", "Sound/Toy/" + n + "Weapon", "Sound/Toy/" + n + "Death",
            "Sound/Battle/Damaged",      "Sound/Battle/Foot",         "Sound/Battle/Spawn"};
}

} // namespace tt
