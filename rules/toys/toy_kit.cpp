/*
 * Gives the toy abilities their board scans, target scoring and damage dealing. Scans take a
 * read-only BattleState and see tiles through enemyAt or allyAt, which turn board contents into
 * "enemy of this side" or "living ally". Strikes go the other way, through Step, which changes
 * lives and emits events. An area attack scores and hits the same set of cells, while a shot lands
 * first and only then decides whether another follows or the attack finishes.
 */
#include "rules/toys/toy_kit.h"

#include <algorithm>

namespace tt::toys {

// Visits the centre tile too, column by column with z rising; tiles past the edge are skipped, so
// a corner with radius 1 gives 4 calls instead of 9.
void forSquare(const BattleState& s, Cell c, int radius, const std::function<void(Cell)>& f) {
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dz = -radius; dz <= radius; ++dz) {
            const Cell at{c.x + dx, c.z + dz};
            if (s.onBoard(at)) f(at);
        }
}

std::vector<Cell> blockCells(const BattleState& s, Cell c) {
    std::vector<Cell> out;
    forBlock(s, c, [&](Cell at) { out.push_back(at); });
    return out;
}

// The side in turn is the ending one only while turn-change hooks run; in a turn-start hook the
// same value is the side that begins.
Side endingSide(const BattleState& s) {
    return s.cycle.inTurn();
}

void cancelStep(Step& step, int unit, std::string_view name) {
    std::erase_if(step.state.effects, [&](const Effect& e) {
        return e.unit == unit && e.kind == EffectKind::Ability && e.step == name;
    });
}

// An empty name matches an effect of that kind whatever its step.
bool hasEffect(const BattleState& s, int unit, EffectKind kind, std::string_view name) {
    return std::any_of(s.effects.begin(), s.effects.end(), [&](const Effect& e) {
        return e.unit == unit && e.kind == kind && (name.empty() || e.step == name);
    });
}

// Off-board, empty and friendly tiles all come back as the same None target, so callers need no
// bounds check.
Target enemyAt(const BattleState& s, Side mine, Cell c) {
    if (!s.onBoard(c)) return {};
    const Target t = s.targetAt(c);
    return t.kind != Target::Kind::None && s.isEnemy(mine, t) ? t : Target{};
}

int allyAt(const BattleState& s, Side mine, Cell c) {
    if (!s.onBoard(c)) return -1;
    const Target t = s.targetAt(c);
    if (t.kind != Target::Kind::Unit) return -1;
    const Unit& u = s.units[static_cast<std::size_t>(t.unit)];
    // Dying and hidden units count as no ally.
    return u.side == mine && u.alive() && !u.hidden ? u.id : -1;
}

int enemiesAround(const BattleState& s, Side mine, Cell goal, int radius) {
    int n = 0;
    forSquare(s, goal, radius, [&](Cell c) {
        if (enemyAt(s, mine, c).kind == Target::Kind::Unit) ++n;
    });
    return n;
}

// The lives a hit would really take: 120 lives against 200 damage score 120, against 50 damage 50.
// Anything that is not an enemy scores -1, below any real hit.
int lowestOf(const BattleState& s, Side mine, const Target& t, int damage) {
    switch (t.kind) {
    case Target::Kind::Unit: {
        const Unit& u = s.units[static_cast<std::size_t>(t.unit)];
        return u.side != mine ? std::min(u.lives, damage) : -1;
    }
    case Target::Kind::House: {
        const CellState& c = s.cell(t.cell);
        return c.house && c.house->side != mine ? std::min(c.house->lives, damage) : -1;
    }
    case Target::Kind::Castle:
        return std::min(s.castle(otherSide(mine)).lives, damage);
    case Target::Kind::None:
        break;
    }
    return -1;
}

int lowestOfCells(const BattleState& s, Side mine, const std::vector<Cell>& cells, int damage) {
    int sum = 0;
    for (Cell c : cells)
        sum += std::max(0, lowestOf(s, mine, enemyAt(s, mine, c), damage));
    return sum;
}

bool strikeCell(Step& step, int unit, Cell c, int damage, bool& castleHit) {
    const Side mine = step.state.units[static_cast<std::size_t>(unit)].side;
    const Target t = enemyAt(step.state, mine, c);
    switch (t.kind) {
    case Target::Kind::Unit:
        step.hitUnit(t.unit, damage, unit);
        return true;
    case Target::Kind::House:
        step.hitHouse(c, damage);
        return true;
    case Target::Kind::Castle:
        // Only noted here: a castle covers several tiles, and strikeCells deals its damage once
        // after the loop.
        castleHit = true;
        return true;
    case Target::Kind::None:
        break;
    }
    return false;
}

void strikeCells(Step& step, int unit, const std::vector<Cell>& cells, int damage) {
    bool castle = false;
    for (Cell c : cells)
        strikeCell(step, unit, c, damage, castle);
    if (castle) step.hitCastle(otherSide(step.state.units[static_cast<std::size_t>(unit)].side), damage);
}

Event& used(Step& step, int self, std::string_view text) {
    Event& e = step.emit(EventKind::AbilityUsed);
    e.unit = self;
    e.text = std::string(text);
    return e;
}

// Returns whether the attack is still open, not whether anything was hit: a target that has left
// the board takes no damage, yet the next shot may follow.
bool shotLands(Step& step, int self, const Effect& shot) {
    Event& e = step.emit(EventKind::ShotLanded);
    e.unit = self;
    e.to = shot.target.cell;
    if (unit(step, self).attackFinish) return false;
    const Unit& u = unit(step, self);
    if (shot.target.kind != Target::Kind::Unit || unit(step, shot.target.unit).onBoard())
        step.strike(shot.target, u.damage, self);
    return true;
}

// The step is not reduced: from (2,2) through (3,4) it goes on to (4,6). Index 0 is the starting
// tile, and cells off the board are left out.
std::vector<Cell> lineCells(const BattleState& s, Cell from, Cell through, int first, int last) {
    const int dx = through.x - from.x, dz = through.z - from.z;
    std::vector<Cell> out;
    for (int i = first; i <= last; ++i) {
        const Cell c{from.x + i * dx, from.z + i * dz};
        if (s.onBoard(c)) out.push_back(c);
    }
    return out;
}

bool followUp(Step& step, int self) {
    const Target next = step.state.chooseTarget(self);
    // An empty choice is passed on as well, because followUpOrFinish does not finish the attack
    // after this call.
    step.startAttack(self, next);
    return next.kind != Target::Kind::None;
}

void AreaSliderAbility::hitFrame(Step& step, int self, const Effect& strike) const {
    const Unit& u = unit(step, self);
    if (u.attackFinish) return;
    // Aims at the tile stored in the strike, so the area stays the same even if the target has
    // since moved.
    strikeCells(step, self, area(step.state, u.at, strike.target.cell), u.damage);
    step.finishAttack(self);
}

int AreaSliderAbility::targetScore(const BattleState& s, int self, const Target& target) const {
    const Unit& u = unit(s, self);
    return lowestOfCells(s, u.side, area(s, u.at, target.cell), u.damage);
}

void followUpOrFinish(Step& step, int self, int mark, int most) {
    Unit& u = unit(step, self);
    int& made = u.marks[static_cast<std::size_t>(mark)];
    // With most at 2, the first two landings raise the count to 1 and 2, and the third finishes
    // the attack.
    if (made < most && u.alive() && !u.lockAttack && !u.attackFinish) {
        ++made;
        followUp(step, self);
        return;
    }
    step.finishAttack(self);
}

} // namespace tt::toys
