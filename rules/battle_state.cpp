/*
 * Runs a battle tick by tick on one state: the board's cells, units, castles, fires and a list of
 * scheduled effects. Calls act between ticks; advance moves the clock, and in each tick due
 * effects settle first, then drains are decided, timers run out and abilities settle. The Step
 * operations change the state and record events, and they chain: a hit can kill, a death ends the
 * unit's attack, and that can choose the next attacker. A turn runs from beginTurn through
 * closeMoves and the attack order to the other side's beginTurn. Unit ids are indices into the
 * unit list throughout.
 */
#include "rules/battle_state.h"

#include "rules/ability.h"
#include "rules/castle_skill.h"
#include "rules/chess_rules.h"
#include "rules/obstacle_layout.h"
#include "rules/ticks.h"
#include "rules/toy_table.h"
#include "rules/toys/lightning_mark.h"

#include <algorithm>
#include <sstream>

namespace tt {

// --- the random source ---

int BattleRandom::below(int count) {
    // A choice among nothing returns 0 without drawing, so `drawn` counts the real draws alone.
    if (count < 1) return 0;
    ++drawn;
    return gen_.range(0, count);
}

// --- set-up ---

BattleState::BattleState(const BattleSetup& setup)
    : cubeX(setup.cubeX), cubeZ(setup.cubeZ), energyPerTurn(setup.energyPerTurn), maxTurn(setup.maxTurn),
      giveUpTurn(setup.giveUpTurn),
      placementTicks(setup.placementTicks ? setup.placementTicks : ticks::kPlacement),
      turnTicks(setup.turnTicks ? setup.turnTicks : ticks::kTurn) {
    // Coordinates run from 0 up to and including cubeX and cubeZ, hence the + 1: a cubeX of 7 and
    // a cubeZ of 9 make 8 * 10 = 80 cells.
    cells.assign(static_cast<std::size_t>((cubeX + 1) * (cubeZ + 1)), CellState{});
    random = BattleRandom(setup.seed);
    // Each castle stands on the three middle cells of its back row: red on the last row, blue on row 0.
    for (int x = cubeX / 2 - 1; x <= cubeX / 2 + 1; ++x) {
        // With a cubeX of 6 the castle takes columns 2, 3 and 4. The onBoard tests cover a board
        // too narrow for all three.
        if (onBoard(Cell{x, 0})) cell(Cell{x, 0}).castle = true;
        if (onBoard(Cell{x, cubeZ})) cell(Cell{x, cubeZ}).castle = true;
    }
    // The castles must be marked before this, because the callback tells obstacleCells which cells
    // they hold.
    if (setup.layObstacles)
        for (Cell c : obstacleCells(setup.red.race, setup.blue.race, setup.seed, cubeX, cubeZ,
                                    [this](Cell at) { return cell(at).castle; }))
            cell(c).obstacle = true;
    // Index 0 is red and 1 is blue, here and in every per-side array of the state.
    const BattleSetup::SideSetup* sides[2] = {&setup.red, &setup.blue};
    for (int i = 0; i < 2; ++i) {
        CastleState& c = castles[i];
        c.race = sides[i]->race;
        c.level = sides[i]->castleLevel;
        // firstLives keeps the full amount, against which startDrain measures how long the castle
        // takes to empty.
        c.firstLives = c.lives = sides[i]->castleLives;
        c.damage = sides[i]->castleDamage;
        c.arrowEnergy = sides[i]->castleEnergy;
        slots[i] = sides[i]->slots;
    }
}

// --- reads ---

Unit* BattleState::unitAt(Cell c) {
    for (Unit& u : units)
        if (u.onBoard() && u.at == c) return &u;
    return nullptr;
}

// The pointer stored by placeUnit saves a lookup by toy name; a unit without one falls back to the
// lookup.
const Ability& abilityOf(const Unit& u) {
    return u.abilityIndex.ability ? *u.abilityIndex.ability : abilityOf(u.toy);
}

const Unit* BattleState::unitAt(Cell c) const {
    for (const Unit& u : units)
        if (u.onBoard() && u.at == c) return &u;
    return nullptr;
}

// Units that have left the board are found as well, so callers such as checkMove must ask alive()
// themselves.
Unit* BattleState::unitNamed(std::string_view name) {
    for (Unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

const Unit* BattleState::unitNamed(std::string_view name) const {
    for (const Unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

bool BattleState::free(Cell c) const {
    if (!onBoard(c)) return false;
    const CellState& s = cell(c);
    return !s.obstacle && !s.castle && !s.house && !unitAt(c);
}

// This order is the rule for what stands first on a cell: a house hides a unit on the same cell,
// and a unit hides a castle. An obstacle yields kind None, though the cell is filled in.
Target BattleState::targetAt(Cell c) const {
    Target t;
    if (!onBoard(c)) return t;
    t.cell = c;
    const CellState& s = cell(c);
    if (s.house) {
        t.kind = Target::Kind::House;
    } else if (const Unit* u = unitAt(c)) {
        t.kind = Target::Kind::Unit;
        t.unit = u->id;
    } else if (s.castle) {
        t.kind = Target::Kind::Castle;
    }
    return t;
}

// True when nothing is scheduled and no unit is in the middle of its attack.
bool BattleState::settled() const {
    return effects.empty() && attacker < 0;
}

int BattleState::unitsOnBoard(Side s) const {
    int n = 0;
    for (const Unit& u : units)
        if (u.side == s && u.onBoard()) ++n;
    return n;
}

int BattleState::unitsToPlace(Side s) const {
    int n = 0;
    for (const Slot& sl : slotsOf(s))
        n += sl.left;
    return n;
}

int BattleState::placeUnit(Step& step, Side side, const std::string& toy, int level, const UnitStats& stats,
                           Cell at, int slot) {
    Unit u;
    // The id is the unit's index in the list, so units may not be erased or reordered; a dead one
    // stays in the list as Gone.
    u.id = static_cast<int>(units.size());
    // Names are the side's word and a count from 1 kept per side, whichever toy is placed.
    u.name = std::string(sideWord(side)) + std::to_string(++spawned[side == Side::Blue ? 1 : 0]);
    u.toy = toy;
    u.side = side;
    u.level = level;
    u.slot = slot;
    const ToyEntry* entry = findToy(toy);
    // A toy without a table entry, or whose entry has no kind, moves and attacks as a pawn.
    u.kind = entry && entry->kind ? *entry->kind : CHESS_TYPE::PAWN;
    u.firstLives = u.lives = stats.lives;
    u.damage = stats.damage;
    u.moveEnergy = stats.moveEnergy;
    u.moveDistance = stats.moveDistance;
    u.attackDistance = stats.attackDistance;
    u.typel = stats.typel;
    u.status.damage = u.damage;
    u.status.moveEnergy = u.moveEnergy;
    u.at = at;
    u.abilityIndex.ability = &abilityOf(toy);
    // Growing the list can move every unit, so a Unit reference held across a call to placeUnit
    // may no longer be valid.
    units.push_back(u);
    Event& e = step.emit(EventKind::UnitSpawned);
    e.unit = u.id;
    e.side = side;
    e.to = at;
    e.text = toy;
    // Called after the unit is in the list and its spawn is reported, so the hook can look it up
    // by id and its events follow the spawn.
    abilityOf(units.back()).enabled(step, u.id);
    return u.id;
}

// --- the step's operations ---

Event& Step::emit(EventKind kind) {
    // The caller fills in the returned event and must do so before the next emit, which may move
    // the list the reference points into.
    Event e;
    e.kind = kind;
    e.tick = state.tick;
    events.push_back(std::move(e));
    return events.back();
}

// One hit goes through shield, lives, death and the end of the unit's attack, in that order. Ids
// outside the list, such as -1, are ignored. An attacker of -1 stands for a blow without a unit
// behind it, such as a fire or a castle shot.
void Step::hitUnit(int id, int damage, int attacker) {
    if (id < 0 || id >= static_cast<int>(state.units.size())) return;
    Unit& u = state.units[static_cast<std::size_t>(id)];
    if (!u.onBoard()) return;
    if (u.lives > 0 && u.doing != Doing::Dying) {
        // A shield takes the blow for one life, lethal or not: a shielded unit with one life is left
        // with none, on the board, and later hits find nothing to take.
        const bool shielded = u.shield;
        if (shielded) {
            u.shield = false;
            u.lives -= 1;
            Event& e = emit(EventKind::ShieldAbsorbed);
            e.unit = id;
            e.other = attacker;
            e.to = u.at;
        } else {
            // Lives are not held at 0: 3 lives hit for 5 leave -2, so death is tested with <= 0.
            u.lives -= damage;
            Event& e = emit(EventKind::UnitHit);
            e.unit = id;
            e.other = attacker;
            e.amount = damage;
            e.to = u.at;
        }
        if (!shielded && u.lives <= 0) {
            Event& died = emit(EventKind::UnitDied);
            died.unit = id;
            died.to = u.at;
            u.doing = Doing::Dying;
            // Its own attack stops with it: the hit frame of a dying unit never comes. A projectile
            // already released still flies and lands.
            cancel(id, EffectKind::Strike);
            cancel(id, EffectKind::Walk);
            // The unit keeps its place on the board while its death clip runs; this effect then
            // turns it to Gone and reports the removal.
            Effect gone;
            gone.kind = EffectKind::Death;
            gone.unit = id;
            gone.side = u.side;
            gone.cell = u.at;
            schedule(gone, ticks::clipTicksOf(u.toy).death);
            abilityOf(u).death(*this, id);
            // Comes after the death hook because it may choose the next attacker at once, and that
            // unit's search should meet the board as the death left it.
            finishAttack(id);
        }
    }
    // Fetched again by id, since the death hook or the next attacker may have added units and
    // moved the list under the earlier reference.
    Unit& after = state.units[static_cast<std::size_t>(id)];
    if (after.react) abilityOf(after).react(*this, id, attacker);
}

void Step::healUnit(int id, int heal) {
    if (id < 0 || id >= static_cast<int>(state.units.size())) return;
    Unit& u = state.units[static_cast<std::size_t>(id)];
    if (!u.onBoard()) return;
    const int before = u.lives;
    // Healing stops at the full amount, and the event tells what was really gained: a unit with 7
    // of 10 lives healed by 5 ends at 10 and reports 3.
    u.lives = std::min(u.firstLives, u.lives + heal);
    Event& e = emit(EventKind::UnitHealed);
    e.unit = id;
    e.amount = u.lives - before;
    e.to = u.at;
}

void Step::hitCastle(Side side, int damage) {
    CastleState& c = state.castle(side);
    // Once a castle drains, the match is decided: no blow changes either castle any more.
    if (c.lives <= 0 || state.draining != Side::None) return;
    // A fallen castle stands at 0, as the one on the screen does: the blow that fells it takes only
    // what was left.
    c.lives = std::max(0, c.lives - damage);
    Event& e = emit(EventKind::CastleHit);
    e.side = side;
    // The event carries the whole blow, not the lives lost: a castle with 3 lives hit for 5
    // reports 5.
    e.amount = damage;
    if (c.lives <= 0 && !state.outcome.over) {
        state.outcome = {true, otherSide(side), "castle"};
        state.cycle.end(EndCause::Castle);
        // -1 means that a timer is off; with both off no further phase or turn is started by the
        // clock.
        state.timerEnds = state.nextStep = -1;
        Event& end = emit(EventKind::MatchEnded);
        end.side = otherSide(side);
        end.text = state.outcome.cause;
    }
}

void Step::hitHouse(Cell at, int damage) {
    if (!state.onBoard(at)) return;
    CellState& c = state.cell(at);
    if (!c.house) return;
    c.house->lives -= damage;
    Event& e = emit(EventKind::HouseHit);
    e.to = at;
    e.side = c.house->side;
    e.amount = damage;
    // The fall is reported before the reset, as the event still needs the house's side.
    if (c.house->lives <= 0) {
        Event& fell = emit(EventKind::HouseFell);
        fell.to = at;
        fell.side = c.house->side;
        c.house.reset();
    }
}

void Step::strike(const Target& target, int damage, int attacker) {
    switch (target.kind) {
    case Target::Kind::None:
        return;
    case Target::Kind::Unit:
        hitUnit(target.unit, damage, attacker);
        return;
    // A target does not say whose castle it is, so the owner is taken as the side opposite the
    // attacker. Without an attacker the blow is dropped, which is why burnCells calls hitCastle
    // itself.
    case Target::Kind::Castle: {
        Side owner = Side::None;
        if (attacker >= 0) owner = otherSide(state.units[static_cast<std::size_t>(attacker)].side);
        if (owner != Side::None) hitCastle(owner, damage);
        return;
    }
    case Target::Kind::House:
        hitHouse(target.cell, damage);
        return;
    }
}

// Ids only grow, so among effects due at the same tick the earlier made one settles first. A delay
// of 0 set while effects are settling lands in the same tick; set by a call or later in the tick,
// it lands in the next one.
int Step::schedule(Effect e, long after) {
    e.id = state.nextEffectId++;
    e.due = state.tick + std::max(0L, after);
    state.effects.push_back(std::move(e));
    return state.effects.back().id;
}

void Step::cancel(int unit, EffectKind kind) {
    std::erase_if(state.effects, [&](const Effect& e) { return e.unit == unit && e.kind == kind; });
}

void Step::startAttack(int id, const Target& target) {
    const Unit& u = state.units[static_cast<std::size_t>(id)];
    if (target.kind == Target::Kind::None) {
        emit(EventKind::NoTarget).unit = id;
    } else {
        Event& a = emit(EventKind::AttackStarted);
        a.unit = id;
        a.other = target.unit;
        a.from = u.at;
        a.to = target.cell;
    }
    // The ability is called without a target too. The attack order waits until finishAttack runs
    // for this unit, so every path of an attack has to end there.
    abilityOf(u).attack(*this, id, target);
}

void Step::finishAttack(int id) {
    if (id < 0 || id >= static_cast<int>(state.units.size())) return;
    Unit& u = state.units[static_cast<std::size_t>(id)];
    // closeMoves clears this flag for the side in turn. A second call in the same order does
    // nothing, so the order cannot skip a unit.
    if (u.attackFinish) return;
    u.attackFinish = true;
    if (u.doing == Doing::Attacking) u.doing = Doing::Idle;
    Event& e = emit(EventKind::AttackEnded);
    e.unit = id;
    // A unit can end its attack without being the chosen one, for instance when it dies before its
    // place comes; the order then stays with the current attacker.
    if (state.attacker == id) {
        state.attacker = -1;
        state.nextAttacker(*this);
    }
}

// --- the attack order ---

void BattleState::nextAttacker(Step& step) {
    if (outcome.over || !cycle.attackOrderRunning()) return;
    const Side s = cycle.inTurn();
    // Units attack in the order they were placed. The search starts from the front each time, and
    // attackFinish keeps those already done from being chosen again. A unit with a single life
    // left sits the attack out.
    for (Unit& u : units) {
        if (u.side != s || !u.onBoard() || u.doing == Doing::Dying || u.attackFinish || u.lockAttack ||
            u.lives < 2)
            continue;
        // Set before startAttack, because an ability may finish within that call and finishAttack
        // compares its id with this one.
        attacker = u.id;
        Event& e = step.emit(EventKind::AttackerChosen);
        e.unit = u.id;
        u.doing = Doing::Attacking;
        step.startAttack(u.id, chooseTarget(u.id));
        return;
    }
    // Nobody is left to attack: the order closes, and timersRunOut starts the other side's turn
    // after the delay.
    attacker = -1;
    cycle.finishAttackOrder();
    Event& e = step.emit(EventKind::TurnEnded);
    e.side = s;
    nextStep = tick + ticks::kNextTurnDelay;
}

Target BattleState::chooseTarget(int id) {
    const Unit& u = units[static_cast<std::size_t>(id)];
    const Ability& ability = abilityOf(u);
    BestTargets<Target> best;
    for (Cell c : attackArea(u.kind, u.at, u.attackDistance, cubeX, cubeZ)) {
        const Target t = targetAt(c);
        if (t.kind == Target::Kind::None || !isEnemy(u.side, t)) continue;
        best.offer(t, ability.targetScore(*this, id, t));
    }
    // An empty target makes startAttack report NoTarget, and no random number is spent.
    if (best.empty()) return {};
    return best.pick([&](int n) { return random.below(n); });
}

// Expects a target fresh from targetAt: the unit index is used as it is, and a house target needs
// its house still standing. Hidden and dead units count as nobody's enemy, so searches pass them
// by.
bool BattleState::isEnemy(Side side, const Target& t) const {
    switch (t.kind) {
    case Target::Kind::None:
        return false;
    case Target::Kind::Unit: {
        const Unit& o = units[static_cast<std::size_t>(t.unit)];
        return o.side != side && o.alive() && !o.hidden;
    }
    case Target::Kind::Castle:
        return castleSideOf(t.cell) == otherSide(side);
    case Target::Kind::House:
        return cell(t.cell).house->side != side;
    }
    return false;
}

// Meant for castle cells alone, which lie on row 0 or on the last row. With a cubeZ of 9 the split
// falls at row 4.
Side BattleState::castleSideOf(Cell c) const {
    // Red's castle stands beyond its half's last row, blue's before its first.
    return c.z >= cubeZ / 2 ? Side::Red : Side::Blue;
}

// --- turns ---

void BattleState::beginTurn(Side s, Step& step) {
    if (!cycle.beginTurn(s)) return;
    ++turn;
    // Set, not added: energy left from the turn before is lost.
    energy = energyPerTurn;
    CastleState& c = castle(s);
    c.aims.clear();
    c.fired = false;
    castleCandidates(s);
    attacker = -1;
    nextStep = -1;
    timerEnds = tick + turnTicksOf(s);
    Event& e = step.emit(EventKind::TurnStarted);
    e.side = s;
    e.amount = static_cast<int>(timerEnds - tick);
    Event& en = step.emit(EventKind::EnergyChanged);
    en.side = s;
    en.amount = energy;
    // The marks go before the turnStart hooks and the fires, so both meet the units as the release
    // leaves them.
    toys::releaseLightningMarks(step);
    for (Unit& u : units)
        if (u.onBoard() && u.endTermAct && (!u.lockAttack || u.tomb)) abilityOf(u).turnStart(step, u.id);
    burnCells(step);
}

void BattleState::burnCells(Step& step) {
    // Every fire burns at every turn start, either side's, in the order the fires were laid: what
    // stands first on its cell takes the damage. A house, whichever side's; an enemy of the fire that
    // nothing hides (a held or disguised one is out of the fire's reach as of a search's); or that
    // enemy's castle when the cell holds one of its parts.
    for (Fire& f : fires) {
        const Side enemy = otherSide(f.side);
        const Target t = targetAt(f.at);
        const Unit* u = t.kind == Target::Kind::Unit ? &units[static_cast<std::size_t>(t.unit)] : nullptr;
        if (t.kind == Target::Kind::House)
            step.hitHouse(f.at, f.damage);
        else if (u && u->side == enemy && !u->hidden)
            step.hitUnit(t.unit, f.damage, -1);
        else if (t.kind == Target::Kind::Castle && castleSideOf(f.at) == enemy)
            step.hitCastle(enemy, f.damage);
        // Counted down whether or not anything stood in the fire: one laid with 2 burns at the
        // next two turn starts and is then removed.
        --f.burns;
    }
    std::erase_if(fires, [](const Fire& f) { return f.burns <= 0; });
}

// Ends the move phase, by the button or by the timer. Only the first passes `acted`, so a side
// that lets the time run out is not marked as active here.
void BattleState::closeMoves(bool acted, Step& step) {
    const Side s = cycle.inTurn();
    if (acted) cycle.acted(s);
    if (!cycle.closeMoves()) return;
    timerEnds = -1;
    Event& e = step.emit(EventKind::MovesClosed);
    e.side = s;
    // Tested before the attacks, so the last turn has moves but no attack order. Every beginTurn
    // counts, so a maxTurn of 20 gives each side ten turns.
    if (turn >= maxTurn) {
        endAtTurnLimit(step);
        return;
    }
    for (Unit& u : units)
        if (u.onBoard() && u.termAct && (!u.lockAttack || u.tomb)) abilityOf(u).turnChange(step, u.id);
    // The other side's units start as finished, so one that dies during this order reports no end
    // of an attack.
    for (Unit& u : units)
        u.attackFinish = u.side != s;
    nextStep = tick + ticks::kAttackDelay;
}

void BattleState::endAtTurnLimit(Step& step) {
    // No castle fell: the result is judged from both sides' tallies (units kept, castle lives), as the
    // result screen judges it, not named here.
    outcome = {true, Side::None, "turnLimit"};
    cycle.end(EndCause::TurnLimit);
    timerEnds = nextStep = -1;
    Event& e = step.emit(EventKind::MatchEnded);
    e.text = outcome.cause;
}

void BattleState::castleCandidates(Side s) {
    CastleState& c = castle(s);
    // Cleared first, so a race without a zone is left with no candidates and a bowCount of 0.
    c.candidates.clear();
    c.bowCount = 0;
    const auto zone = castleZone(c.race, s, cubeZ);
    if (!zone) return;
    // Looks at a cell in the same order as targetAt, but reports obstacles as well and passes over
    // a unit that is no longer alive.
    const TargetLine line = targetLine(c.race, s, *zone, cubeX, cubeZ, [&](Cell at) {
        CellContent cc;
        if (!onBoard(at)) return cc;
        const CellState& here = cell(at);
        if (here.house) return CellContent{Occupant::House, here.house->side};
        if (const Unit* u = unitAt(at); u && u->alive()) return CellContent{Occupant::Unit, u->side};
        if (here.castle) return CellContent{Occupant::Castle, castleSideOf(at)};
        if (here.obstacle) return CellContent{Occupant::Other, Side::None};
        return cc;
    });
    c.candidates = line.cells;
    c.bowCount = line.bowCount;
}

void BattleState::startDrain(Side s, Step& step) {
    // The first drain wins: a second side that gives up or runs out of units while one castle
    // drains changes nothing.
    if (draining != Side::None || outcome.over || s == Side::None) return;
    draining = s;
    const CastleState& c = castle(s);
    Effect drain;
    drain.kind = EffectKind::Drain;
    drain.side = s;
    // A castle with 30 of 60 lives has a fill of 0.5 and drains in half of kDrainFull; the 0.5
    // added below rounds to the nearest tick. One set up with 0 lives drains without delay instead
    // of dividing by zero.
    const double fill = c.firstLives > 0 ? static_cast<double>(std::max(0, c.lives)) / c.firstLives : 0;
    step.schedule(drain, static_cast<long>(fill * ticks::kDrainFull + 0.5));
}

void BattleState::decideDrains(Step& step) {
    if (draining != Side::None || outcome.over || cycle.phase() == Phase::Waiting) return;
    // A side is out when it has no unit on the board and none left to place; a side set up without
    // slots is exempt. Red is looked at first, so if both run out in the same tick red's castle
    // drains and blue wins.
    for (Side s : {Side::Red, Side::Blue})
        if (!slotsOf(s).empty() && unitsOnBoard(s) == 0 && unitsToPlace(s) == 0) {
            startDrain(s, step);
            return;
        }
}

void BattleState::landCastleShot(const Effect& e, Step& step) {
    // What stands first on the cell when the projectile lands takes the blow: a house, else a unit
    // that nothing hides (a held or disguised unit is out of every volley's reach, as of a search's).
    auto strikeCell = [&](Cell c) {
        // Lets a cannon blast at the edge pass over the cells that lie beyond the board.
        if (!onBoard(c)) return;
        if (cell(c).house) {
            step.hitHouse(c, e.amount);
        } else if (const Unit* u = unitAt(c); u && u->alive() && !u->hidden) {
            step.hitUnit(u->id, e.amount, -1);
        }
    };
    Event& landed = step.emit(EventKind::ShotLanded);
    landed.side = e.side;
    landed.to = e.cell;
    if (e.step == "heal") {
        // The unit may have died between the shot and its landing, so it is asked again here.
        if (e.target.unit >= 0 && units[static_cast<std::size_t>(e.target.unit)].alive())
            step.healUnit(e.target.unit, e.amount);
        return;
    }
    if (e.step == "lightning") {
        // Only the other side's units and houses, and on through every one of them next to one struck.
        for (const ChainLink& l :
             lightningChain(e.cell, [&](Cell c) { return isEnemy(e.side, targetAt(c)); }))
            strikeCell(l.at);
        return;
    }
    strikeCell(e.cell);
    if (e.step == "cannon")
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                strikeCell(Cell{e.cell.x + dx, e.cell.z + dz});
}

// --- the clock ---

Events BattleState::advance(long n) {
    // Ticks run one at a time, so advancing by 10 gives the same events as ten advances by 1. An n
    // of 0 or less does nothing.
    Events events;
    for (long i = 0; i < n; ++i)
        runTick(events);
    return events;
}

void BattleState::runTick(Events& events) {
    ++tick;
    Step step{*this, events};
    // Runs before this tick's effects, so it answers blows dealt since the last tick began.
    breakGuards(step);
    // Effects due now settle in the order they are due, then made; one may schedule another for now.
    for (;;) {
        auto due = std::min_element(effects.begin(), effects.end(), [](const Effect& a, const Effect& b) {
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (due == effects.end() || due->due > tick) break;
        // Copied and erased before it settles, because settling may schedule or cancel effects and
        // so move the list.
        const Effect e = *due;
        effects.erase(due);
        settleEffect(e, step);
    }
    // After the effects, so a last unit removed in this very tick already counts.
    decideDrains(step);
    timersRunOut(step);
    settleAbilities(step);
}

void BattleState::breakGuards(Step& step) {
    for (Unit& u : units) {
        // Under a guard the unit shows kGuardedLives while its real lives wait in guardLives, and
        // -1 means no guard. Any other number of lives shows that the guard was touched; the
        // stored lives then return without that blow taken off.
        if (u.guardLives < 0 || u.lives == kGuardedLives) continue;
        u.lives = u.guardLives;
        u.guardLives = -1;
        Event& e = step.emit(EventKind::StatusChanged);
        e.unit = u.id;
        e.amount = u.lives;
        e.text = "shieldBroken";
    }
}

void BattleState::settleAbilities(Step& step) {
    // Goes by index and takes each unit anew, so the walk holds even if a hook adds units; an
    // added one is settled in the same pass.
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].onBoard()) abilityOf(units[i]).settle(step, units[i].id);
}

void BattleState::settleEffect(const Effect& e, Step& step) {
    if (e.kind == EffectKind::Death) {
        Unit& u = units[static_cast<std::size_t>(e.unit)];
        u.doing = Doing::Gone;
        Event& ev = step.emit(EventKind::UnitRemoved);
        ev.unit = e.unit;
        ev.to = e.cell;
        return;
    }
    if (e.kind == EffectKind::Drain) {
        CastleState& c = castle(e.side);
        Event& hit = step.emit(EventKind::CastleHit);
        hit.side = e.side;
        hit.amount = std::max(0, c.lives);
        c.lives = 0;
        // The turn limit can end the match while a castle drains. The castle still empties, but
        // the result already given stands.
        if (outcome.over) return;
        outcome = {true, otherSide(e.side), c.gaveUp ? "giveUp" : "drain"};
        cycle.end(EndCause::Castle);
        timerEnds = nextStep = -1;
        Event& end = step.emit(EventKind::MatchEnded);
        end.side = outcome.winner;
        end.text = outcome.cause;
        return;
    }
    if (e.kind == EffectKind::CastleShot) {
        landCastleShot(e, step);
        return;
    }
    // What follows belongs to a unit's ability, so an effect without a unit ends here.
    if (e.unit < 0) return;
    const Unit& u = units[static_cast<std::size_t>(e.unit)];
    const Ability& a = abilityOf(u);
    step.landing = e.kind != EffectKind::Strike && e.kind != EffectKind::Counter;
    // Clears the flag on every way out of the switch, so no later hit is taken for part of this
    // landing.
    struct Landed {
        Step& step;
        ~Landed() { step.landing = false; }
    } landed{step};
    switch (e.kind) {
    case EffectKind::Walk:
        a.arrived(step, e.unit, e);
        return;
    case EffectKind::Strike:
        a.hitFrame(step, e.unit, e);
        return;
    case EffectKind::Shot:
        a.landed(step, e.unit, e);
        return;
    default:
        // Kinds without a hook of their own, such as leaps, counters and auras, share this one;
        // the ability tells them apart by the effect passed along.
        a.effectDue(step, e.unit, e);
        return;
    }
}

void BattleState::timersRunOut(Step& step) {
    if (outcome.over) return;
    if (timerEnds >= 0 && tick >= timerEnds) {
        // Switched off before acting, because beginTurn sets it anew for the move phase.
        timerEnds = -1;
        if (cycle.phase() == Phase::Placement)
            beginTurn(Side::Red, step);
        else if (cycle.phase() == Phase::Moves)
            closeMoves(false, step);
    }
    if (nextStep >= 0 && tick >= nextStep && cycle.phase() == Phase::Attacks) {
        // One attack phase uses this timer twice. First startAttackOrder succeeds and the
        // attackers go; once the order has finished it is due again and the other side's turn
        // begins. It is cleared beforehand because nextAttacker sets it again at once when no unit
        // can attack.
        nextStep = -1;
        if (cycle.startAttackOrder())
            nextAttacker(step);
        else if (!cycle.attackOrderRunning())
            beginTurn(otherSide(cycle.inTurn()), step);
    }
}

// --- the value's own ---

namespace {
void put(std::ostringstream& o, Cell c) {
    o << tileName(c);
}
} // namespace

// hash() is taken over this text, so a change in wording, order or fields changes the hash of
// every state.
std::string BattleState::dump() const {
    std::ostringstream o;
    o << "tick " << tick << " turn " << turn << "/" << maxTurn << " phase " << static_cast<int>(cycle.phase())
      << " " << cycle.word() << " energy " << energy << " timer " << timerEnds << " next " << nextStep
      << " attacker " << attacker << " random " << random.seed << "+" << random.drawn << "\n";
    o << "cycle idle " << cycle.idle(Side::Red) << cycle.idle(Side::Blue) << cycle.idleLastTurn(Side::Red)
      << cycle.idleLastTurn(Side::Blue) << " order " << cycle.attackOrderRunning() << cycle.attacking()
      << "\n";
    for (int i = 0; i < 2; ++i) {
        const CastleState& c = castles[i];
        o << (i ? "blue" : "red") << " castle " << c.race << " " << c.level << " " << c.lives << "/"
          << c.firstLives << " bows " << c.bowCount << " aims";
        for (Cell a : c.aims) {
            o << " ";
            put(o, a);
        }
        o << " candidates";
        for (Cell a : c.candidates) {
            o << " ";
            put(o, a);
        }
        o << " dmg " << c.damage << " cost " << c.arrowEnergy << " fired " << c.fired << " gaveUp "
          << c.gaveUp << " left " << left[i] << " spawned " << spawned[i] << "\n";
        for (const Slot& s : slots[i])
            o << "  slot " << s.toy << " " << s.level << " x" << s.left << "\n";
    }
    for (const Unit& u : units) {
        o << "unit " << u.id << " " << u.name << " " << u.toy << " L" << u.level << " "
          << chessKindName(u.kind) << " at ";
        put(o, u.at);
        o << " " << doingName(u.doing) << " lives " << u.lives << "/" << u.firstLives << " dmg " << u.damage
          << " mve " << u.moveEnergy << " mvd " << u.moveDistance << " attd " << u.attackDistance << " flags "
          << u.react << u.termAct << u.endTermAct << u.tomb << u.shield << u.lockMove << u.lockAttack
          << u.attackFinish << u.hidden << " status " << u.status.myStatue << " " << u.status.attackBuff
          << " " << u.status.walkNuff << " " << u.status.poisoner << " marks " << u.marks[0] << ","
          << u.marks[1] << "," << u.marks[2] << "," << u.marks[3] << " held " << u.markedAt << " "
          << u.lockedBeforeMark << " guard " << u.guardLives << "\n";
    }
    for (int z = 0; z <= cubeZ; ++z)
        for (int x = 0; x <= cubeX; ++x) {
            const CellState& c = cell({x, z});
            // Cells in their default state are left out, so a missing line means an empty cell.
            if (c == CellState{}) continue;
            o << "cell " << tileName(x, z) << " obstacle " << c.obstacle << " castle " << c.castle;
            if (c.house)
                o << " house " << sideWord(c.house->side) << " " << c.house->lives << "/"
                  << c.house->firstLives;
            o << "\n";
        }
    for (const Fire& f : fires)
        o << "fire " << tileName(f.at) << " " << sideWord(f.side) << " " << f.damage << " x" << f.burns
          << "\n";
    // Written in list order, not by due tick, so the order in which effects were made shows in the
    // text and in the hash.
    for (const Effect& e : effects) {
        o << "effect " << e.id << " " << effectName(e.kind) << " due " << e.due << " unit " << e.unit << " "
          << sideWord(e.side) << " target " << static_cast<int>(e.target.kind) << ":" << e.target.unit << ":";
        put(o, e.target.cell);
        o << " cell ";
        put(o, e.cell);
        o << " amount " << e.amount << " count " << e.count << " " << e.step << "\n";
    }
    if (draining != Side::None) o << "draining " << sideWord(draining) << "\n";
    if (outcome.over) o << "over " << sideWord(outcome.winner) << " " << outcome.cause << "\n";
    return o.str();
}

std::uint64_t BattleState::hash() const {
    // FNV-1a over the dump: the dump writes every field, so two states hash alike only when equal.
    std::uint64_t h = 14695981039346656037ull;
    // Read as unsigned char, so that a byte above 127 does not spread its sign over the upper bits
    // of the hash.
    for (unsigned char c : dump()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string_view doingName(Doing d) {
    switch (d) {
    case Doing::Idle:
        return "idle";
    case Doing::Walking:
        return "walking";
    case Doing::Attacking:
        return "attacking";
    case Doing::Dying:
        return "dying";
    case Doing::Gone:
        return "gone";
    }
    // Reached only by a value outside the enum, since every named state returns above.
    return "?";
}

std::string_view effectName(EffectKind k) {
    // Indexed by the enum's number, so the names must keep the order of EffectKind, and a new kind
    // needs its name at the same place.
    static constexpr std::string_view names[] = {"walk",      "strike",     "shot",    "leap",
                                                 "dogFlight", "counter",    "tomb",    "aura",
                                                 "death",     "castleShot", "ability", "drain"};
    return names[static_cast<int>(k)];
}

std::string_view eventName(EventKind k) {
    // The same rule holds here: the position in the table is the number of the EventKind, and a
    // kind beyond "matchEnded" would read past the end.
    static constexpr std::string_view names[] = {
        "refused",       "placementOpened", "unitSpawned", "unitMoved",      "walkEnded",
        "attackStarted", "noTarget",        "unitHit",     "shieldAbsorbed", "unitHealed",
        "unitDied",      "unitRemoved",     "shotFired",   "shotLanded",     "castleHit",
        "houseHit",      "houseBuilt",      "houseFell",   "energyChanged",  "turnStarted",
        "movesClosed",   "attackerChosen",  "attackEnded", "turnEnded",      "castleAimed",
        "castleFired",   "gaveUp",          "left",        "statusChanged",  "abilityUsed",
        "matchEnded"};
    return names[static_cast<int>(k)];
}

} // namespace tt
