#include "rules/toys/lightning_mark.h"

#include "rules/toys/toy_kit.h"

namespace tt::toys {

namespace {

// The unit on `c` a mark for `side` may take hold of, or -1.
int holdable(const BattleState& s, Cell c, Side side) {
    if (!s.onBoard(c)) return -1;
    const Target t = s.targetAt(c);
    if (t.kind != Target::Kind::Unit) return -1;
    const Unit& u = unit(s, t.unit);
    return u.side == side && u.alive() && !u.hidden && u.markedAt < 0 ? u.id : -1;
}

void tell(Step& step, int id, const char* text) {
    Event& e = step.emit(EventKind::StatusChanged);
    e.unit = id;
    e.to = unit(step, id).at;
    e.text = text;
}

int spreadFrom(Step& step, Cell at, Side side);

// Holds `id` and then, at once, every holdable unit around it, each spreading in its turn: a group is
// held unit by unit in the order a mark reaches it.
int hold(Step& step, int id) {
    Unit& u = unit(step, id);
    u.markedAt = step.state.turn;
    u.lockedBeforeMark = u.lockMove;
    u.hidden = true;
    u.lockMove = true;
    tell(step, id, "lightningMark");
    return 1 + spreadFrom(step, u.at, u.side);
}

int spreadFrom(Step& step, Cell at, Side side) {
    int held = 0;
    forBlock(step.state, at, [&](Cell c) {
        if (const int next = holdable(step.state, c, side); next >= 0) held += hold(step, next);
    });
    return held;
}

} // namespace

int placeLightningMark(Step& step, int id) {
    const Unit& u = unit(step, id);
    return holdable(step.state, u.at, u.side) == id ? hold(step, id) : spreadFrom(step, u.at, u.side);
}

void releaseLightningMarks(Step& step) {
    for (Unit& u : step.state.units) {
        if (u.markedAt < 0 || step.state.turn < u.markedAt + kMarkTurns) continue;
        u.markedAt = -1;
        if (!u.alive()) continue;
        u.hidden = false;
        if (!u.lockedBeforeMark && !u.lockAttack) u.lockMove = false;
        tell(step, u.id, "lightningMarkEnded");
    }
}

} // namespace tt::toys
