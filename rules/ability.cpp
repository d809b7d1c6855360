/*
 * Supplies the default attack, movement and scoring of units, and the lookup that gives each toy
 * its Ability. An attack runs as a chain of scheduled effects: attack schedules a Strike, hitFrame
 * either deals the blow or sends off a Shot, and landed deals the blow of that shot; finishAttack
 * closes the chain. A move schedules a Walk that ends in arrived. What has to last between these
 * steps is kept in the BattleState or carried by the effect.
 */
#include "rules/ability.h"

#include "rules/chess_rules.h"
#include "rules/ticks.h"
#include "rules/toy_table.h"
#include "rules/toys/toys.h"

#include <algorithm>
#include <map>
#include <string>

namespace tt {

namespace {
// A function-local static is built on first use, so registrations made during start-up find the
// map ready whatever order the toys' files are initialised in. std::less<> lets abilityOf search
// with a string_view without making a string.
std::map<std::string, const Ability*, std::less<>>& book() {
    static std::map<std::string, const Ability*, std::less<>> b;
    return b;
}
const WalkerAbility kWalker{};
// Keeps every toy's file, and with it its registration, in a program linked with the rules as a
// static library.
[[maybe_unused]] const bool kToysLinked = (toys::linkToyAbilities(), true);
const SliderAbility kSlider{};

// A unit's id is its index in `units`. The id must be valid: -1, used elsewhere for no unit, would
// turn into a huge index.
const Unit& unitOf(const BattleState& s, int id) {
    return s.units[static_cast<std::size_t>(id)];
}
} // namespace

void registerAbility(std::string_view toy, const Ability& ability) {
    book()[std::string(toy)] = &ability;
}

Effect effectFor(EffectKind kind, Side side, int unit, std::string_view step, const Target& target, Cell cell,
                 int amount) {
    Effect e;
    e.kind = kind;
    e.side = side;
    e.unit = unit;
    e.step = std::string(step);
    e.target = target;
    e.cell = cell;
    e.amount = amount;
    return e;
}

Effect unitEffect(const BattleState& s, int self, EffectKind kind, std::string_view step,
                  const Target& target, Cell cell, int amount) {
    return effectFor(kind, unitOf(s, self).side, self, step, target, cell, amount);
}

// The cell is a snapshot of where the unit stands now. blow finds a unit by its id, so a target
// that has moved since is still hit.
Target unitTarget(const BattleState& s, int unit) {
    return Target{Target::Kind::Unit, unit, unitOf(s, unit).at};
}

const Ability& abilityOf(std::string_view toy) {
    if (auto it = book().find(toy); it != book().end()) return *it->second;
    const ToyEntry* e = findToy(toy);
    if (e && e->style == MoveStyle::Walker) return kWalker;
    // A name missing from the toy table also gets the walker, so every lookup returns a usable
    // ability.
    if (!e) return kWalker;
    return kSlider;
}

// --- the template ---

void Ability::enabled(Step&, int) const {}

void Ability::attack(Step& step, int self, const Target& target) const {
    // With no target no Strike is scheduled, so nothing later would close the attack; it has to
    // end here.
    if (target.kind == Target::Kind::None) {
        step.finishAttack(self);
        return;
    }
    step.schedule(unitEffect(step.state, self, EffectKind::Strike, {}, target, target.cell),
                  step.clipTicks(ticks::clipTicksOf(unitOf(step.state, self).toy).hitFrame));
}

void Ability::hitFrame(Step& step, int self, const Effect& strike) const {
    const Unit& u = unitOf(step.state, self);
    if (u.attackFinish) return; // no attack open: a late hit frame does nothing
    if (ranged(step.state, self)) {
        // The copy changes only the kind, so the shot keeps the target chosen in attack. This
        // branch returns without finishAttack: the attack stays open during the flight and landed
        // closes it.
        Effect shot = strike;
        shot.kind = EffectKind::Shot;
        Event& e = step.emit(EventKind::ShotFired);
        e.unit = self;
        e.from = u.at;
        e.to = strike.target.cell;
        step.schedule(shot, ticks::kLauncherShotFlight);
        return;
    }
    blow(step, self, strike.target);
    step.finishAttack(self);
}

void Ability::landed(Step& step, int self, const Effect& shot) const {
    Event& e = step.emit(EventKind::ShotLanded);
    e.unit = self;
    e.to = shot.target.cell;
    // A shot released flies on whatever becomes of its archer: it strikes even when the archer died
    // meanwhile (whose death already ended the attack).
    blow(step, self, shot.target);
    step.finishAttack(self);
}

void Ability::move(Step& step, int self, Cell from, Cell to) const {
    // The walk goes round what stands in the way, one tick count a tile of its path.
    const BattleState& s = step.state;
    BoardShape shape{s.cubeX, s.cubeZ, [&](int x, int z) { return !s.free(Cell{x, z}); }};
    // Only the length of the path is used: 4 entries take 4 * kWalkPerTile ticks, and the Walk
    // effect carries just the destination.
    const long tiles = static_cast<long>(walkPath(from, to, shape).size());
    startWalk(step, self, to, tiles * ticks::kWalkPerTile);
}

void Ability::startWalk(Step& step, int self, Cell to, long duration) {
    Unit& u = step.state.units[static_cast<std::size_t>(self)];
    u.doing = Doing::Walking;
    // An empty path gives a duration of 0, raised to 1 here, so the arrival is still scheduled at
    // least one tick ahead.
    step.schedule(effectFor(EffectKind::Walk, u.side, self, {}, {}, to), std::max<long>(1, duration));
}

void Ability::arrived(Step& step, int self, const Effect& walk) const {
    Unit& u = step.state.units[static_cast<std::size_t>(self)];
    // Only Walking is reset; if `doing` was changed during the walk, the newer value stays.
    // WalkEnded is emitted either way.
    if (u.doing == Doing::Walking) u.doing = Doing::Idle;
    Event& e = step.emit(EventKind::WalkEnded);
    e.unit = self;
    e.to = walk.cell;
}

void Ability::react(Step&, int, int) const {}
void Ability::turnChange(Step&, int) const {}
void Ability::turnStart(Step&, int) const {}
void Ability::death(Step&, int) const {}
void Ability::effectDue(Step&, int, const Effect&) const {}
void Ability::settle(Step&, int) const {}

int Ability::targetScore(const BattleState&, int, const Target&) const {
    return 0;
}

// The same value for every cell, so on its own it prefers no destination over another.
int Ability::placeScore(const BattleState& state, int self, Cell, int) const {
    return unitOf(state, self).damage;
}

void Ability::blow(Step& step, int self, const Target& target) {
    // What the attack was aimed at may have gone since (a unit died, a house fell): then nothing is hit.
    const BattleState& s = step.state;
    // Damage is read when the blow falls, not when the attack began, so a change made in between
    // counts.
    const Unit& u = unitOf(s, self);
    switch (target.kind) {
    case Target::Kind::Unit:
        if (target.unit >= 0 && unitOf(s, target.unit).onBoard()) step.hitUnit(target.unit, u.damage, self);
        return;
    case Target::Kind::House:
        step.hitHouse(target.cell, u.damage);
        return;
    case Target::Kind::Castle:
        // A castle target carries no side of its own; it is taken as the one opposing the
        // attacker.
        step.hitCastle(otherSide(u.side), u.damage);
        return;
    case Target::Kind::None:
        return;
    }
}

// Damage beyond the remaining lives earns nothing: with damage 5, a target with 3 lives scores 3
// and one with 8 scores 5. A house already gone scores 0.
int Ability::lowestOf(const BattleState& state, int self, const Target& t) {
    const int damage = unitOf(state, self).damage;
    switch (t.kind) {
    case Target::Kind::Unit:
        return std::min(unitOf(state, t.unit).lives, damage);
    case Target::Kind::House:
        return state.cell(t.cell).house ? std::min(state.cell(t.cell).house->lives, damage) : 0;
    case Target::Kind::Castle:
        return std::min(state.castle(otherSide(unitOf(state, self).side)).lives, damage);
    case Target::Kind::None:
        return 0;
    }
    return 0;
}

int Ability::neighbourhood(const BattleState& state, int self, Cell goal, int base, int perEnemy) {
    const Side side = unitOf(state, self).side;
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            const Cell c{goal.x + dx, goal.z + dz};
            if (!state.onBoard(c)) continue;
            // The block includes `goal` itself, but units of the same side, the scored unit among
            // them, are not counted.
            if (const Unit* o = state.unitAt(c); o && o->side != side && o->alive()) ++n;
        }
    return base + perEnemy * n;
}

bool Ability::ranged(const BattleState& state, int self) {
    // A toy missing from the table counts as melee, so its blow falls at the hit frame.
    const ToyEntry* e = findToy(unitOf(state, self).toy);
    return e && e->ranged;
}

// --- walkers and sliders ---

int WalkerAbility::placeScore(const BattleState& state, int self, Cell goal, int) const {
    // With damage 30 and two enemies around the goal the score is 30 - 20 = 10; enough enemies
    // make it negative.
    return neighbourhood(state, self, goal, unitOf(state, self).damage, -10);
}

void SliderAbility::move(Step& step, int self, Cell from, Cell to) const {
    // The time depends only on the offset between the two cells; unlike the walker's move, this
    // does not look at what stands between them.
    startWalk(step, self, to, ticks::glideTicks(to.x - from.x, to.z - from.z));
}

int SliderAbility::targetScore(const BattleState& state, int self, const Target& candidate) const {
    return lowestOf(state, self, candidate);
}

int SliderAbility::placeScore(const BattleState&, int, Cell, int scan) const {
    return scan;
}

} // namespace tt
