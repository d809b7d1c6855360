#include "rules/toys/tomb.h"

#include "rules/toys/toy_kit.h"

namespace tt::toys::tomb {

void enabled(Step& step, int self) {
    Unit& u = step.state.units[static_cast<std::size_t>(self)];
    if (u.marks[kOwnFirstLives] > 0) return;
    u.marks[kTombLives] = share(u.firstLives, kTombShare);
    u.marks[kOwnFirstLives] = u.firstLives;
}

void death(Step& step, int self) {
    Unit& u = step.state.units[static_cast<std::size_t>(self)];
    if (u.tomb) {
        // The tomb fell: no death clip, the toy leaves the board now.
        step.cancel(self, EffectKind::Death);
        u.tomb = false;
        u.doing = Doing::Gone;
        Event& e = step.emit(EventKind::UnitRemoved);
        e.unit = self;
        e.to = u.at;
        return;
    }
    // Whatever of its own attack was under way ends with the tomb (the attack itself was ended by the
    // lethal hit, once).
    for (EffectKind k : {EffectKind::Death, EffectKind::Strike, EffectKind::Shot, EffectKind::Leap})
        step.cancel(self, k);
    step.finishAttack(self);
    u.doing = Doing::Idle;
    u.tomb = true;
    u.react = true;
    u.termAct = true;
    u.lockAttack = true;
    u.firstLives = u.lives = u.marks[kTombLives];
    u.marks[kTurns] = 0;
    Event& e = used(step, self, "tomb");
    e.to = u.at;
    e.amount = u.lives;
}

void turnChange(Step& step, int self) {
    Unit& u = step.state.units[static_cast<std::size_t>(self)];
    if (!u.tomb || ++u.marks[kTurns] < kRiseTurns) return;
    u.tomb = false;
    u.react = false;
    u.termAct = false;
    u.lockAttack = false;
    u.marks[kTurns] = 0;
    u.firstLives = u.marks[kOwnFirstLives];
    u.lives = share(u.firstLives, kRiseShare);
    Event& e = used(step, self, "rise");
    e.to = u.at;
    e.amount = u.lives;
}

} // namespace tt::toys::tomb
