/*
 * Plays four looping battle previews as chains of named steps and builds the stages they run on. A
 * step gives strike() a word; when the blow lands, animAttack() finds that word in AttackTarget,
 * deals the damage and lets turnCase() move Turn on and schedule the next step. Shots take a
 * longer way: they are fired first and settled in Hitted() when they arrive. ReTurn() resets the
 * scene and schedules its opening step again, so what a loop changes has to be undone by then.
 * Lives, damage and delays are tuned together, and a changed number can break the chain of turns.
 */
#include "previews/bishop_two_cams.h"

#include "abilities/ability_kit.h"
#include "engine/animator.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "previews/stage_kit.h"
#include "ui/op_name.h"

namespace tt {

namespace {
// The previews' own numbers. Neal is at half his lives when the rage comes, and raging, his slash
// fells the five it hits; Enemy5 lives through his first blow. Yaro's dust fells all four enemies at
// its third dose. Rudolph lives through the seven shots of the first turn and falls to the eighth;
// Enemy7 falls to his second leap. Tailor's pawns fell Enemy1 and Enemy4 in turn 2, Enemy2 in turn 4
// and Enemy3 (the replay's cue) in turn 6.
constexpr int kNealLives = 100, kNealDamage = 30, kNealEnemyLives = 60, kNealEnemyDamage = 25;
// Enemy1 takes Yaro's own 30 and then 60 from the dust, 150 - 30 - 60 = 60, and the others stand
// at 90, so the last dose of 120 fells them all. Yaro takes four blows and later three, 70 in all,
// and keeps 30.
constexpr int kYaroLives = 100, kYaroDamage = 30, kYaroEnemyLives = 150, kYaroEnemyDamage = 10;
// Seven shots of 10 leave Rudolph 10 of his 80 lives, which the eighth takes. His 60 damage equals
// an enemy's lives, so one landing is enough; with less, the crowd would still stand after the
// first leap.
constexpr int kRudolphLives = 80, kRudolphDamage = 60, kRudolphEnemyLives = 60, kRudolphEnemyDamage = 10;
// Two pawn blows of 30 make up an enemy's 60 lives. The heal is stored as Tailor's damage, and
// Hitted() reads it from there.
constexpr int kTailorLives = 100, kTailorHeal = 15, kTailorPawnLives = 100, kTailorPawnDamage = 30,
              kTailorEnemyLives = 60, kTailorEnemyDamage = 20;
constexpr float kRudolphApex = 2.5f;
constexpr float kRevived = 0.7f;
constexpr float kPuffHeight = 0.3f;
// Turn 3 gives 180 - 120 = 60 and turn 4 gives 240 - 120 = 120. Turn 2 would give 0.
constexpr int kDoseStep = 60, kDoseBase = 120; // a dose in turn t hurts 60 t - 120
// A prefix, not a whole name: dose() appends Shell, Head or HeadMore, and the registration at the
// end of the file uses the same prefix.
const std::string kPoison = "Load/Preview/Poison";
} // namespace

// ---- Neal ----

void NealCam::OpenEnemy() {
    open({Enemy0.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get()});
    // The cases in animAttack() are keyed to the turn, so a loop has to start at 1.
    Turn = 1;
    callLater(ui::opName<&PreviewScript::redTurn>(), 1);
    // Counted from this step, the turn is called at 1, Neal opens at 1.5 and strikes first at 2.5.
    callLater(ui::opName<&NealCam::OpenNeal>(), 1.5f);
}
void NealCam::OpenNeal() {
    open({Neal.get()});
    callLater(ui::opName<&NealCam::NealAttackFirst>(), 1);
}
void NealCam::NealAttackFirst() {
    // The step's own name is the word, which lets animAttack() tell this blow from his second one.
    strike(Neal.get(), Enemy5.get(), ui::opName<&NealCam::NealAttackFirst>());
}
void NealCam::Enemy3Attack() {
    // A plain word, compared by hand in animAttack(); the two spellings must stay the same, as the
    // compiler does not check them.
    strike(Enemy3.get(), Neal.get(), "Enemy3");
}
void NealCam::Enemy4Attack() {
    strike(Enemy4.get(), Neal.get(), "Enemy4");
}
void NealCam::NealMoveSpot() {
    walkFrom(Neal.get(), &ControllerCam::RookTile);
    // Selects the goal in movingSpot and must be set before moving() reads it.
    co = 0;
    toy = Neal;
    callLater(ui::opName<&NealCam::moving>(), 0.3f);
}
void NealCam::moving() {
    walkTo(at(movingSpot, co));
}
// No callLater() here leads to this step: it is registered for kFinishRun and carries the story on
// from the end of the walk.
void NealCam::FinishRun() {
    callLater(ui::opName<&NealCam::NealAttackSecond>(), 0.8f);
}
void NealCam::NealAttackSecond() {
    strike(Neal.get(), Enemy1.get(), ui::opName<&NealCam::NealAttackSecond>());
    // The slash mark appears 0.3 after the strike begins and stays on until resetProps() hides it.
    callLater(ui::opName<&NealCam::NealSlashing>(), 0.3f);
}
void NealCam::NealSlashing() {
    show(NealSlash.get(), true);
}
void NealCam::attackPlus() {
    sign("Load/ToyInfo/AttackPlus", "preview.sign.rage");
}

// Settles a landed blow and picks what follows from its word. Enemy5 drops from 60 to 30 and
// stands; Neal drops from 100 to 75 and then 50, so he lives to take his revenge.
void NealCam::animAttack() {
    const std::string word = AttackTarget;
    if (word == ui::opName<&NealCam::NealAttackFirst>()) {
        takeBlow(Enemy5.get(), Neal.get());
        // A case reads: in turn 1, go on to turn 2 under blue and run Enemy3Attack after 1.5. In
        // another turn it does not apply.
        turnCase({{1, 2, kBlue, 1, ui::opName<&NealCam::Enemy3Attack>(), 1.5f}});
    } else if (word == "Enemy3") {
        takeBlow(Neal.get(), Enemy3.get());
        callLater(ui::opName<&NealCam::Enemy4Attack>(), 0.5f);
    } else if (word == "Enemy4") {
        takeBlow(Neal.get(), Enemy4.get());
        // A false result means that no case fitted the turn. Leaving here keeps a repeated blow
        // from doubling the damage again: it goes from 30 to 60 once, not on to 120.
        if (!turnCase({{2, 3, kRed, 1, ui::opName<&NealCam::NealMoveSpot>(), 1.3f}})) return;
        // The rage comes here whatever his lives are.
        attackPlus();
        show(ExtremeHot.get(), true);
        if (ToyCam* c = cam(Neal.get())) c->damage *= 2;
        raging_ = true;
        kit::swapAnimationSet(Neal.get(), Extreme);
        trigger(Neal.get(), "Taunt");
        note("rage Neal");
    } else if (word == ui::opName<&NealCam::NealAttackSecond>()) {
        // The wide slash: Enemy0 to Enemy4, not Enemy5.
        for (eng::Object* e : {Enemy0.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()})
            takeBlow(e, Neal.get());
        // The raging 60 meets 60 lives, so the whole row falls to this blow and only the replay is
        // left.
        replayAfter(5);
    }
}

// No step hangs on a death in this scene; the replay is set by the wide slash.
void NealCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void NealCam::resetProps() {
    show(ExtremeHot.get(), false);
    show(NealSlash.get(), false);
    // Halved only after a rage, so a loop cut off before it keeps the damage as it is.
    if (ToyCam* c = cam(Neal.get()); c && raging_) c->damage /= 2;
    // Cleared so that a second reset in a row does not halve again: 60 becomes 30 and stays 30.
    raging_ = false;
    // Normal was saved while the stage was built; without it the current set is left alone.
    if (Normal) kit::swapAnimationSet(Neal.get(), Normal);
}

void NealCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&NealCam::OpenEnemy>(), 0.7f);
}

// ---- Yaro ----

void YaroCam::OpenYaro() {
    open({Yaro.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    // The enemies open at 1.5, 1.7, 1.9 and 2.1, and the first blow starts at 2.4.
    callLater(ui::opName<&YaroCam::OpenEnemy1>(), 1.5f);
}
void YaroCam::OpenEnemy1() {
    open({Enemy1.get()});
    callLater(ui::opName<&YaroCam::OpenEnemy2>(), 0.2f);
}
void YaroCam::OpenEnemy2() {
    open({Enemy2.get()});
    callLater(ui::opName<&YaroCam::OpenEnemy3>(), 0.2f);
}
void YaroCam::OpenEnemy3() {
    open({Enemy3.get()});
    callLater(ui::opName<&YaroCam::OpenEnemy4>(), 0.2f);
}
void YaroCam::OpenEnemy4() {
    open({Enemy4.get()});
    callLater(ui::opName<&YaroCam::AttackEnemy1>(), 0.3f);
}
// Each of these steps starts the next after 0.5 without asking whether its own blow has landed.
// Turn 1 enters the chain here and turn 3 enters it at AttackEnemy2, so Enemy1 strikes once in a
// loop.
void YaroCam::AttackEnemy1() {
    strike(Enemy1.get(), Yaro.get(), ui::opName<&YaroCam::AttackEnemy1>());
    callLater(ui::opName<&YaroCam::AttackEnemy2>(), 0.5f);
}
void YaroCam::AttackEnemy2() {
    strike(Enemy2.get(), Yaro.get(), ui::opName<&YaroCam::AttackEnemy2>());
    callLater(ui::opName<&YaroCam::AttackEnemy3>(), 0.5f);
}
void YaroCam::AttackEnemy3() {
    strike(Enemy3.get(), Yaro.get(), ui::opName<&YaroCam::AttackEnemy3>());
    callLater(ui::opName<&YaroCam::AttackEnemy4>(), 0.5f);
}
// Schedules nothing: the landing of this blow is what moves the turn in animAttack().
void YaroCam::AttackEnemy4() {
    strike(Enemy4.get(), Yaro.get(), ui::opName<&YaroCam::AttackEnemy4>());
}
// The word is the target's name here, which keeps it apart from AttackEnemy1, the enemy's own
// blow.
void YaroCam::YaroFirstAttack() {
    strike(Yaro.get(), Enemy1.get(), "Enemy1");
}

// Marks one enemy with its poison. The slot must be 0 to 3 and stay with the same enemy, because
// the glow lit by the first dose is the one that later doses restack. Count 1 lights the shell and
// the head; 2 and 3 put up the stacked head with that number.
void YaroCam::dose(eng::Object* toy, int slot, int count) {
    if (!toy) return;
    GlowSlot& g = poison_[size_t(slot)];
    if (count <= 1)
        g.light(world(), object(), *toy, skinnedMaterials, kPoison + "Shell", kPoison + "Head");
    else
        g.restack(world(), *toy, kPoison + "HeadMore", count);
    playOn(toy, YaroSound);
    note("poison " + toy->name() + " " + std::to_string(count));
}

// Runs after the turn has moved on, so turns 2, 3 and 4 give doses 1, 2 and 3. The damage of those
// doses is 0, 60 and 120.
void YaroCam::YaroDust() {
    // Nothing else hides the puff between doses, so it is switched off first to be switched on
    // anew.
    show(YaroPuff.get(), false);
    show(YaroPuff.get(), true);
    for (int n = 0; n < 4; ++n)
        dose(EnemyPot[size_t(n)].get(), n, Turn - 1);
    // The first dose only marks.
    if (Turn < 3) return;
    // An enemy that is no longer active is passed over, so the dust does not strike a piece that
    // is already out.
    for (const eng::ObjectRef& e : EnemyPot)
        if (ToyCam* c = cam(e.get()); c && e->activeSelf()) c->attacked(kDoseStep * Turn - kDoseBase, {});
}

// Deals the blow named by the word, then moves the turn. In turns 1 and 3 the story waits for
// Enemy4, the last of the chain; the earlier blows deal damage and change nothing else.
void YaroCam::animAttack() {
    const std::string word = AttackTarget;
    // Stays null when the word is not one of the enemies' steps, which leaves Yaro's own blow to
    // the branch below.
    eng::Object* attacker = word == ui::opName<&YaroCam::AttackEnemy1>()   ? Enemy1.get()
                            : word == ui::opName<&YaroCam::AttackEnemy2>() ? Enemy2.get()
                            : word == ui::opName<&YaroCam::AttackEnemy3>() ? Enemy3.get()
                            : word == ui::opName<&YaroCam::AttackEnemy4>() ? Enemy4.get()
                                                                           : nullptr;
    if (attacker)
        takeBlow(Yaro.get(), attacker);
    else if (word == "Enemy1")
        takeBlow(Enemy1.get(), Yaro.get());
    // Turn 2 has a single strike, Yaro's, so its word need not be checked.
    if (Turn == 2) {
        turnCase({{2, 3, kBlue, 1, ui::opName<&YaroCam::AttackEnemy2>(), 3}});
        // The dust comes at 2 and the enemies are given 3, so the second dose is in before they
        // strike back.
        callLater(ui::opName<&YaroCam::YaroDust>(), 2);
    } else if (word == ui::opName<&YaroCam::AttackEnemy4>() && (Turn == 1 || Turn == 3)) {
        // At most one case fits the turn. The step from 3 to 4 names no successor, since the last
        // dust ends the story.
        turnCase({{1, 2, kRed, 1, ui::opName<&YaroCam::YaroFirstAttack>(), 3}, {3, 4, kRed, 1, {}, 0}});
        callLater(ui::opName<&YaroCam::YaroDust>(), 2);
        // Turn was moved just above, so this holds only after the step from 3 to 4. The dust comes
        // at 2 and the replay at 6, which leaves 4 to watch the enemies fall.
        if (Turn == 4) replayAfter(6);
    }
}

void YaroCam::death(eng::ObjectRef actor) {
    fall(actor.get());
}

void YaroCam::resetProps() {
    // Every poison goes before the actors are reset; a slot never dosed has nothing to remove.
    for (GlowSlot& g : poison_)
        g.clear(world());
    show(YaroPuff.get(), false);
}

void YaroCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&YaroCam::OpenYaro>(), 1);
}

// ---- Rudolph ----

void RudolphCam::OpenRudolph() {
    open({Rudolph.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 0.8f);
    // The seven enemies open from 1.5 to 2.7 in steps of 0.2; the first shot follows at 3.2.
    callLater(ui::opName<&RudolphCam::OpenEnemy1>(), 1.5f);
}
void RudolphCam::openNext(eng::Object* enemy, std::string_view next, float after) {
    open({enemy});
    callLater(next, after);
}
void RudolphCam::OpenEnemy1() {
    openNext(Enemy1.get(), ui::opName<&RudolphCam::OpenEnemy2>(), 0.2f);
}
void RudolphCam::OpenEnemy2() {
    openNext(Enemy2.get(), ui::opName<&RudolphCam::OpenEnemy3>(), 0.2f);
}
void RudolphCam::OpenEnemy3() {
    openNext(Enemy3.get(), ui::opName<&RudolphCam::OpenEnemy4>(), 0.2f);
}
void RudolphCam::OpenEnemy4() {
    openNext(Enemy4.get(), ui::opName<&RudolphCam::OpenEnemy5>(), 0.2f);
}
void RudolphCam::OpenEnemy5() {
    openNext(Enemy5.get(), ui::opName<&RudolphCam::OpenEnemy6>(), 0.2f);
}
void RudolphCam::OpenEnemy6() {
    openNext(Enemy6.get(), ui::opName<&RudolphCam::OpenEnemy7>(), 0.2f);
}
void RudolphCam::OpenEnemy7() {
    // The chain of openings passes over into the chain of shots, after a longer pause.
    openNext(Enemy7.get(), ui::opName<&RudolphCam::AttackEnemy1>(), 0.5f);
}

// Starts the shot of enemy n and schedules that of enemy n + 1. n counts from 1, while both arrays
// count from 0: for n = 6 the shooter is enemies[5] and the next step is next[5], AttackEnemy7.
void RudolphCam::attackNext(int n) {
    eng::Object* enemies[7] = {Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(),
                               Enemy5.get(), Enemy6.get(), Enemy7.get()};
    // Must spell the step's name exactly, because animAttack() compares it with the opName of that
    // step.
    const std::string word = "AttackEnemy" + std::to_string(n);
    strike(enemies[n - 1], Rudolph.get(), word);
    const std::string_view next[6] = {
        ui::opName<&RudolphCam::AttackEnemy2>(), ui::opName<&RudolphCam::AttackEnemy3>(),
        ui::opName<&RudolphCam::AttackEnemy4>(), ui::opName<&RudolphCam::AttackEnemy5>(),
        ui::opName<&RudolphCam::AttackEnemy6>(), ui::opName<&RudolphCam::AttackEnemy7>()};
    // next has six entries, so a seventh shooter has no successor to look up.
    if (n < 7) callLater(next[n - 1], 0.5f);
}
void RudolphCam::AttackEnemy1() {
    attackNext(1);
}
void RudolphCam::AttackEnemy2() {
    attackNext(2);
}
void RudolphCam::AttackEnemy3() {
    attackNext(3);
}
void RudolphCam::AttackEnemy4() {
    attackNext(4);
}
void RudolphCam::AttackEnemy5() {
    attackNext(5);
}
void RudolphCam::AttackEnemy6() {
    attackNext(6);
}
void RudolphCam::AttackEnemy7() {
    // Turn 3 has this one shot alone.
    strike(Enemy7.get(), Rudolph.get(), ui::opName<&RudolphCam::AttackEnemy7>());
}

void RudolphCam::RudolphAttack() {
    // The leap's word is the target's name, and both landed() and home() branch on it.
    leapAt(Enemy2.get(), "Enemy2");
    show(attackSign1.get(), true);
}
void RudolphCam::RudolphSecondAttack() {
    leapAt(Enemy7.get(), "Enemy7");
    show(attackSign2.get(), true);
}

// Deals the leap's damage at touchdown and then sends the rider back. The first leap strikes the
// six of the crowd at once, 60 - 60 = 0 for each of them; the second strikes Enemy7 alone. A word
// that fits neither leap deals nothing but still leads home.
void RudolphCam::landed() {
    eng::Object* target = nullptr;
    if (AttackTarget == "Enemy2") {
        for (eng::Object* e :
             {Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()})
            takeBlow(e, Rudolph.get());
        target = Enemy2.get();
    } else if (AttackTarget == "Enemy7") {
        takeBlow(Enemy7.get(), Rudolph.get());
        target = Enemy7.get();
    }
    if (target) {
        eng::Vec3 p = target->transform().position();
        if (eng::Object* fx = world().instantiate("Load/TombPuff", {p.x, 0.01f, p.z}, eng::Quat{}, &object()))
            fx->setActive(true);
    }
    // Both signs are hidden without asking which leap this was; hiding one that is not shown
    // changes nothing on the board.
    show(attackSign1.get(), false);
    show(attackSign2.get(), false);
    leapHome();
}

// The turn moves only when the rider is back, so Enemy7's shot of turn 3 finds him at his place
// and not in the air.
void RudolphCam::home() {
    if (AttackTarget == "Enemy2") {
        turnCase({{2, 3, kBlue, 1, ui::opName<&RudolphCam::AttackEnemy7>(), 1.5f}});
    } else if (AttackTarget == "Enemy7") {
        replayAfter(5);
    }
}

// Uses Rudolph's position even while he is down, as both the coming and the going of the tomb
// happen there.
void RudolphCam::puff() {
    eng::Object* r = Rudolph.get();
    if (!r) return;
    eng::Vec3 p = r->transform().position();
    if (eng::Object* fx =
            world().instantiate("Load/TombPuff", {p.x, kPuffHeight, p.z}, eng::Quat{}, &object()))
        fx->setActive(true);
}

// Puts the tomb where he fell: his x and z, but the tomb's own height, so it stays at the level it
// was built on.
void RudolphCam::TombArrive() {
    puff();
    if (eng::Object* t = Tomb.get()) {
        if (eng::Object* r = Rudolph.get()) {
            eng::Vec3 p = r->transform().position();
            t->transform().setPosition({p.x, t->transform().position().y, p.z});
        }
        t->setActive(true);
    }
    note("tomb Rudolph");
    // The turn went to 4 in the same call that fired the fatal shot, so it is already 4 when this
    // step comes. In another turn the tomb would appear, but nothing would follow.
    if (Turn == 4) turnCase({{4, 5, kBlue, 1, ui::opName<&RudolphCam::TombAttackEnemy7>(), 1.3f}});
}
void RudolphCam::TombAttackEnemy7() {
    // The strike is aimed at Rudolph, and the word makes animAttack() send the shot at the tomb,
    // which stands on the same spot.
    strike(Enemy7.get(), Rudolph.get(), "RudolphTomb");
}

// Swaps the tomb for Rudolph under a puff. He comes back with 0.7 of 80, which is 56 lives, and
// leaps 0.5 later.
void RudolphCam::RudolphReDirec() {
    show(Tomb.get(), false);
    puff();
    show(Rudolph.get(), true);
    if (ToyCam* c = cam(Rudolph.get())) c->revive(kRevived);
    callLater(ui::opName<&RudolphCam::RudolphSecondAttack>(), 0.5f);
}

// Fires the shot that belongs to the word and moves the turn as the shot leaves; the damage waits
// for Hitted(). In turn 1 the first six shots leave the turn alone, and the seventh calls for the
// leap.
void RudolphCam::animAttack() {
    const std::string word = AttackTarget;
    // Index i here and in enemies below must mean the same enemy. The names can be static, but the
    // enemies belong to this one scene and are fetched at each call.
    static const std::string_view kWords[7] = {
        ui::opName<&RudolphCam::AttackEnemy1>(), ui::opName<&RudolphCam::AttackEnemy2>(),
        ui::opName<&RudolphCam::AttackEnemy3>(), ui::opName<&RudolphCam::AttackEnemy4>(),
        ui::opName<&RudolphCam::AttackEnemy5>(), ui::opName<&RudolphCam::AttackEnemy6>(),
        ui::opName<&RudolphCam::AttackEnemy7>()};
    eng::Object* enemies[7] = {Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(),
                               Enemy5.get(), Enemy6.get(), Enemy7.get()};
    for (int i = 0; i < 7; ++i)
        if (word == kWords[i]) shoot(enemies[i], Rudolph.get());
    if (word == "RudolphTomb") shoot(Enemy7.get(), Tomb.get());
    // Only the shots' own words turn the story: Rudolph's strikes in mid-leap change nothing.
    if (Turn == 1 && word == ui::opName<&RudolphCam::AttackEnemy7>())
        turnCase({{1, 2, kRed, 1, ui::opName<&RudolphCam::RudolphAttack>(), 1.5f}});
    else if (Turn == 3 && word == ui::opName<&RudolphCam::AttackEnemy7>())
        turnCase({{3, 4, kRed, 1, {}, 0}});
    else if (Turn == 5 && word == "RudolphTomb")
        turnCase({{5, 6, kRed, 1, ui::opName<&RudolphCam::RudolphReDirec>(), 1.5f}});
}

void RudolphCam::Hitted(eng::ObjectRef target) {
    eng::Object* t = target.get();
    if (!t) return;
    // The tomb shows the hit and loses no lives, so it must be sorted out before the blow below.
    // The name is the one given to the prop when the stage is built.
    if (t->name() == "tomb") {
        trigger(t, "Attacked");
        note("tomb shot");
        return;
    }
    // Every shot carries Enemy2's damage, whoever fired it.
    takeBlow(t, Enemy2.get());
}

void RudolphCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    fall(a);
    // His death brings the tomb, not the count of shots. It comes with the eighth shot because
    // seven leave him 10 lives; the enemies' deaths start nothing.
    if (a && a->name() == "Rudolph") callLater(ui::opName<&RudolphCam::TombArrive>(), 4);
}

void RudolphCam::resetProps() {
    // Keeps a leap that the reset cuts short from going on into the next loop.
    stopLeap();
    for (eng::Object* o : {Tomb.get(), attackSign1.get(), attackSign2.get()})
        show(o, false);
}

void RudolphCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&RudolphCam::OpenRudolph>(), 0.5f);
}

// ---- Tailor ----

eng::Object* TailorCam::byName(const std::string& n) const {
    // Reads half of a blow's word: "E1" gives Enemy1 and "G4" gives Vudoz4. Another length, a
    // digit outside 1 to 4, as in "E5", or another letter gives null.
    if (n.size() != 2) return nullptr;
    const int i = n[1] - '1';
    const eng::ObjectRef enemies[4] = {Enemy1, Enemy2, Enemy3, Enemy4};
    const eng::ObjectRef allies[4] = {Vudoz1, Vudoz2, Vudoz3, Vudoz4};
    if (i < 0 || i > 3) return nullptr;
    return n[0] == 'E' ? enemies[i].get() : n[0] == 'G' ? allies[i].get() : nullptr;
}

void TailorCam::OpenMine() {
    open({Tailor.get(), Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get()});
    Turn = 1;
    callLater(ui::opName<&PreviewScript::blueTurn>(), 1);
    callLater(ui::opName<&TailorCam::spawnEnemy1>(), 1.5f);
}
void TailorCam::spawnEnemy1() {
    open({Enemy1.get()});
    callLater(ui::opName<&TailorCam::spawnEnemy2>(), 0.2f);
}
void TailorCam::spawnEnemy2() {
    open({Enemy2.get()});
    callLater(ui::opName<&TailorCam::spawnEnemy3>(), 0.2f);
}
void TailorCam::spawnEnemy3() {
    open({Enemy3.get()});
    callLater(ui::opName<&TailorCam::spawnEnemy4>(), 0.2f);
}
void TailorCam::spawnEnemy4() {
    open({Enemy4.get()});
    callLater(ui::opName<&TailorCam::E1G1>(), 0.3f);
}

// Cuts the step's name into its two pieces: "G3E4" makes Vudoz3 strike Enemy4. A step's name is
// therefore part of its behaviour, and renaming one changes who fights. An empty next ends the
// chain and leaves the rest to animAttack().
void TailorCam::blow(std::string_view word, std::string_view next, float after) {
    const std::string w(word);
    strike(byName(w.substr(0, 2)), byName(w.substr(2, 2)), w);
    if (!next.empty()) callLater(next, after);
}
void TailorCam::E1G1() {
    blow(ui::opName<&TailorCam::E1G1>(), ui::opName<&TailorCam::E2G2>(), 0.6f);
}
void TailorCam::E2G2() {
    blow(ui::opName<&TailorCam::E2G2>(), ui::opName<&TailorCam::E3G3>(), 0.6f);
}
void TailorCam::E3G3() {
    // This step serves turns 1 and 3. By turn 3 Enemy4 has fallen, so the chain stops here and
    // does not call on him.
    blow(ui::opName<&TailorCam::E3G3>(), Turn == 1 ? ui::opName<&TailorCam::E4G4>() : std::string_view{},
         0.6f);
}
void TailorCam::E4G4() {
    blow(ui::opName<&TailorCam::E4G4>(), {}, 0);
}
// Opens turn 2: two blows of 30 fell Enemy1, and the next two do the same to Enemy4.
void TailorCam::G1E1() {
    blow(ui::opName<&TailorCam::G1E1>(), ui::opName<&TailorCam::G2E1>(), 0.6f);
}
void TailorCam::G2E1() {
    blow(ui::opName<&TailorCam::G2E1>(), ui::opName<&TailorCam::G3E4>(), 0.6f);
}
void TailorCam::G3E4() {
    blow(ui::opName<&TailorCam::G3E4>(), ui::opName<&TailorCam::G4E4>(), 0.6f);
}
void TailorCam::G4E4() {
    blow(ui::opName<&TailorCam::G4E4>(), {}, 0);
}
// Follows the walks of turn 4. This blow and G3E2 fell Enemy2; G4E3 then leaves Enemy3 with 30
// lives, just what G3E3 takes in turn 6.
void TailorCam::G1E2() {
    blow(ui::opName<&TailorCam::G1E2>(), ui::opName<&TailorCam::G3E2>(), 0.6f);
}
void TailorCam::G3E2() {
    blow(ui::opName<&TailorCam::G3E2>(), ui::opName<&TailorCam::G4E3>(), 0.6f);
}
void TailorCam::G4E3() {
    blow(ui::opName<&TailorCam::G4E3>(), {}, 0);
}
void TailorCam::E3G4() {
    blow(ui::opName<&TailorCam::E3G4>(), {}, 0);
}
void TailorCam::G3E3() {
    blow(ui::opName<&TailorCam::G3E3>(), {}, 0);
}

// Only sends the shot; the lives are added in Hitted() when it reaches the pawn. Nothing happens
// if either piece is gone.
void TailorCam::heal(eng::Object* ally) {
    eng::Object* t = Tailor.get();
    if (!t || !ally) return;
    faceFlat(*t, ally->transform().position());
    trigger(t, "SAttack");
    shoot(t, ally);
}
void TailorCam::Vudoz1Heal() {
    heal(Vudoz1.get());
}
void TailorCam::Vudoz3Heal() {
    heal(Vudoz3.get());
}

// First of two walks, one after the other. co = 0 stands for Vudoz1 and 1 for Vudoz4, both as the
// index of the goal and as the mark by which FinishRun() knows whose walk has ended.
void TailorCam::G1MoveSpot() {
    walkFrom(Vudoz1.get(), &ControllerCam::PawnTile);
    co = 0;
    toy = Vudoz1;
    callLater(ui::opName<&TailorCam::moving>(), 0.3f);
}
void TailorCam::G4MoveSpot() {
    walkFrom(Vudoz4.get(), &ControllerCam::PawnTile);
    co = 1;
    toy = Vudoz4;
    callLater(ui::opName<&TailorCam::moving>(), 0.3f);
}
void TailorCam::moving() {
    walkTo(at(movingSpot, co));
}
// After Vudoz1's walk it starts that of Vudoz4, and after that one the blows of turn 4.
void TailorCam::FinishRun() {
    callLater(co == 0 ? ui::opName<&TailorCam::G4MoveSpot>() : ui::opName<&TailorCam::G1E2>(), 0.3f);
}

void TailorCam::animAttack() {
    const std::string word = AttackTarget;
    // The second half of the word is the one hurt and the first half the one who strikes, so
    // "E1G1" takes 20 from Vudoz1.
    if (word.size() == 4) takeBlow(byName(word.substr(2, 2)), byName(word.substr(0, 2)));
    struct Change {
        int turn;
        std::string_view word;
        std::string_view heal;
        TurnCase next;
    };
    // One row for each change of turn, found by turn and word together. The word alone is not
    // enough: E3G3 lands in turns 1 and 3, and only in turn 3 does it end the turn. A row names
    // the blow that ends the turn, the heal that follows and the case for turnCase().
    static const Change kChanges[] = {
        {1,
         ui::opName<&TailorCam::E4G4>(),
         ui::opName<&TailorCam::Vudoz3Heal>(),
         {1, 2, kRed, 1, ui::opName<&TailorCam::G1E1>(), 2}},
        {2,
         ui::opName<&TailorCam::G4E4>(),
         ui::opName<&TailorCam::Vudoz1Heal>(),
         {2, 3, kBlue, 1, ui::opName<&TailorCam::E2G2>(), 2}},
        {3,
         ui::opName<&TailorCam::E3G3>(),
         ui::opName<&TailorCam::Vudoz3Heal>(),
         {3, 4, kRed, 1, ui::opName<&TailorCam::G1MoveSpot>(), 2}},
        {4,
         ui::opName<&TailorCam::G4E3>(),
         ui::opName<&TailorCam::Vudoz1Heal>(),
         {4, 5, kBlue, 1, ui::opName<&TailorCam::E3G4>(), 2}},
        {5,
         ui::opName<&TailorCam::E3G4>(),
         ui::opName<&TailorCam::Vudoz3Heal>(),
         {5, 6, kRed, 1, ui::opName<&TailorCam::G3E3>(), 2}},
    };
    for (const Change& c : kChanges)
        if (c.turn == Turn && word == c.word) {
            turnCase({c.next});
            // The heal starts at 1.5 and the next side's step is given 2, so the two do not begin
            // together.
            callLater(c.heal, 1.5f);
            // Turn has already changed, so the remaining rows must not be compared with it.
            break;
        }
}

// Settles Tailor's shot as a gain: Vudoz1, at 80 after Enemy1's blow, goes to 95. It needs the
// lives of both pieces, but a pawn without the heal mark is still healed.
void TailorCam::Hitted(eng::ObjectRef target) {
    eng::Object* ally = target.get();
    ToyCam* c = cam(ally);
    ToyCam* tailor = cam(Tailor.get());
    if (!c || !tailor) return;
    if (eng::Object* fx = ally->findChild("Cast01_heal")) {
        // The mark may still be on from an earlier heal, so it is switched off and on again.
        fx->setActive(false);
        fx->setActive(true);
    }
    c->healed(tailor->damage);
}

void TailorCam::death(eng::ObjectRef actor) {
    eng::Object* a = actor.get();
    fall(a);
    // Enemy3 is the last to fall, so his death stands for the end of the story. If other numbers
    // let him fall sooner, the replay would cut the later turns short.
    if (a && a->name() == "Enemy3") replayAfter(6);
}

void TailorCam::resetProps() {
    // These two pawns are the ones that Tailor heals and that are built with the mark.
    for (eng::Object* v : {Vudoz1.get(), Vudoz3.get()})
        if (eng::Object* fx = v ? v->findChild("Cast01_heal") : nullptr) fx->setActive(false);
}

void TailorCam::ReTurn() {
    resetAll();
    callLater(ui::opName<&TailorCam::OpenMine>(), 0.5f);
}

// ---- templates ----

void registerBishopTwoPreviews(eng::World& w) {
    // The four templates are added together, so finding Neal's means that all are there and a
    // second call does nothing.
    if (w.templates().has(toyCamTemplate("Neal"))) return;
    registerStageTemplates(w);
    registerSignTemplates(w);
    kit::registerEffects(w);
    registerGlowTemplates(w, kPoison, eng::Color::rgb8(120, 220, 80, 140));
    // The builder captures nothing: it gets its world and root as arguments when it is run, and
    // registering it creates no stage yet.
    w.templates().add(toyCamTemplate("Neal"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        NealCam& s = root.addComponent<NealCam>();
        eng::Object& neal = addActor(world, root, {"Neal", "Neal", 4, 6, 1, kNealLives, kNealDamage});
        s.Neal = neal;
        // A row of five before his walk's goal, and Enemy5 beside him.
        eng::ObjectRef* row[5] = {&s.Enemy0, &s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        for (int i = 0; i < 5; ++i)
            *row[i] = addActor(world, root,
                               {"Enemy" + std::to_string(i), i % 2 ? "Charlie" : "Adam", i + 2, 3, -1,
                                kNealEnemyLives, kNealEnemyDamage, 1, kQuickStrike});
        s.Enemy5 = addActor(world, root, {"Enemy5", "Vudoz", 5, 5, -1, kNealEnemyLives, kNealEnemyDamage});
        // The single goal, found at co = 0.
        s.movingSpot.emplace_back(root.findChild("tilePot/44"));
        // Has to be read while Neal still wears his usual set; after a rage it would save the
        // wrong one.
        s.Normal = neal.getComponent<eng::Animator>()->controller();
        s.Extreme = kit::variantOf(&neal, "NealExtreme");
        s.ExtremeHot = addMark(world, neal, "ExtremeHot", {0, 1, 0}, eng::Color::rgb8(255, 110, 30, 150),
                               eng::ShapeKind::Sphere, 1.2f);
        s.NealSlash = addMark(world, neal, "NealSlash", {0, 0.8f, 0.8f}, eng::Color::rgb8(230, 240, 255, 160),
                              eng::ShapeKind::Capsule, 1.6f);
    });
    w.templates().add(toyCamTemplate("Yaro"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        YaroCam& s = root.addComponent<YaroCam>();
        eng::Object& yaro = addActor(world, root, {"Yaro", "Yaro", 4, 4, 1, kYaroLives, kYaroDamage});
        s.Yaro = yaro;
        // The four tiles diagonal to Yaro, who stands at 4, 4.
        const int at[4][2] = {{3, 3}, {5, 3}, {3, 5}, {5, 5}};
        eng::ObjectRef* enemies[4] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        for (int i = 0; i < 4; ++i) {
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i + 1), i % 2 ? "Charlie" : "Adam", at[i][0],
                                    at[i][1], -1, kYaroEnemyLives, kYaroEnemyDamage, 1, kQuickStrike});
            // The order matters: the place in EnemyPot is also the slot of that enemy's poison.
            s.EnemyPot[size_t(i)] = *enemies[i];
        }
        eng::Object& puff = addMark(world, yaro, "YaroPuff", {0, 0.5f, 0},
                                    eng::Color::rgb8(140, 220, 90, 120), eng::ShapeKind::Sphere, 2.5f);
        puff.addComponent<eng::ParticleSystem>();
        s.YaroPuff = puff;
        s.skinnedMaterials.name = "YaroPoison";
        s.skinnedMaterials.color = eng::Color::rgb8(120, 220, 80);
    });
    w.templates().add(toyCamTemplate("Rudolph"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        RudolphCam& s = root.addComponent<RudolphCam>();
        eng::Object& rudolph =
            addActor(world, root, {"Rudolph", "Rudolph", 4, 6, 1, kRudolphLives, kRudolphDamage});
        s.Rudolph = rudolph;
        // Six around Enemy2, where the first leap comes down, and Enemy7 apart.
        const int at[7][2] = {{3, 3}, {4, 3}, {5, 3}, {3, 2}, {4, 2}, {5, 2}, {7, 1}};
        eng::ObjectRef* enemies[7] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4,
                                      &s.Enemy5, &s.Enemy6, &s.Enemy7};
        for (int i = 0; i < 7; ++i) {
            eng::Object& e =
                addActor(world, root,
                         {"Enemy" + std::to_string(i + 1), i % 2 ? "Davod" : "Rania", at[i][0], at[i][1], -1,
                          kRudolphEnemyLives, kRudolphEnemyDamage, 1, kQuickStrike});
            // The enemies of this scene shoot, so each is given a launcher.
            addLauncher(world, root, e);
            *enemies[i] = e;
        }
        s.max_height = kRudolphApex;
        eng::Object& setDown = world.createObject("SetDownPosition", &root);
        s.SetDownPosition = setDown;
        s.attackEffect = addMark(world, rudolph, "attackEffect", {0, 1.2f, 0.6f},
                                 eng::Color::rgb8(255, 200, 90, 150), eng::ShapeKind::Sphere, 0.9f);
        s.horse = addMark(world, rudolph, "horse", {0, 0.4f, 0}, eng::Color::rgb8(150, 110, 70),
                          eng::ShapeKind::Capsule, 0.7f);
        s.horse->setActive(true);
        // Hitted() looks for this very name. The tomb is placed on Rudolph's tile, 4, 6, and
        // TombArrive() moves it to where he is by then.
        eng::Object& tomb = addProp(world, root, "tomb", "Board/Ruin", {4, 0, 6});
        s.Tomb = tomb;
        const eng::Color aim = eng::Color::rgb8(255, 60, 60, 150);
        // The signs lie on the tiles of the leaps' targets, Enemy2 at 4, 3 and Enemy7 at 7, 1;
        // whoever moves an enemy in the table above must move its sign too.
        s.attackSign1 = addMark(world, root, "attackSign1", {4, 0.02f, 3}, aim, eng::ShapeKind::Tile, 1);
        s.attackSign2 = addMark(world, root, "attackSign2", {7, 0.02f, 1}, aim, eng::ShapeKind::Tile, 1);
    });
    w.templates().add(toyCamTemplate("Tailor"), [](eng::World& world, eng::Object& root) {
        root.setActive(false);
        buildStage(world, root);
        TailorCam& s = root.addComponent<TailorCam>();
        eng::Object& tailor = addActor(world, root, {"Tailor", "Tailor", 4, 6, 1, kTailorLives, kTailorHeal});
        s.Tailor = tailor;
        // Tailor's heal is a shot, so he needs a launcher although he harms nobody.
        addLauncher(world, root, tailor);
        eng::ObjectRef* allies[4] = {&s.Vudoz1, &s.Vudoz2, &s.Vudoz3, &s.Vudoz4};
        eng::ObjectRef* enemies[4] = {&s.Enemy1, &s.Enemy2, &s.Enemy3, &s.Enemy4};
        for (int i = 0; i < 4; ++i) {
            eng::Object& ally = addActor(world, root,
                                         {"Vudoz" + std::to_string(i + 1), "Vudoz", i + 2, 4, 1,
                                          kTailorPawnLives, kTailorPawnDamage, 1, kQuickStrike});
            // Indexes 0 and 2 are Vudoz1 and Vudoz3, the two who are healed.
            if (i == 0 || i == 2)
                addMark(world, ally, "Cast01_heal", {0, 1, 0}, eng::Color::rgb8(120, 255, 160, 140),
                        eng::ShapeKind::Sphere, 1.1f);
            *allies[i] = ally;
            *enemies[i] = addActor(world, root,
                                   {"Enemy" + std::to_string(i + 1), i % 2 ? "Charlie" : "Adam", i + 2, 3, -1,
                                    kTailorEnemyLives, kTailorEnemyDamage, 1, kQuickStrike});
        }
        // The order follows co: first Vudoz1's goal, then Vudoz4's. Read as x and z, the tiles 23
        // and 53 are those of Enemy1 and Enemy4, who have both fallen in turn 2, before the walks
        // begin.
        s.movingSpot.emplace_back(root.findChild("tilePot/23"));
        s.movingSpot.emplace_back(root.findChild("tilePot/53"));
    });
}

} // namespace tt
