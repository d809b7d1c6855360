/*
 * Judges the calls that players send to a battle and carries out those that pass.
 * BattleState::apply hands each call to judgeCall, which finds its row in kCalls, compares field
 * count, field types and sender, and then runs the row's own check. Checks read a const state and
 * return a reason or nothing; effects change the state and report through the Step's events. The
 * effects lean on that order: they index the fields and dereference parsed tiles and looked-up
 * units without testing them again.
 */
#include "rules/battle_calls.h"

#include "rules/ability.h"
#include "rules/castle_skill.h"
#include "rules/chess_rules.h"
#include "rules/ticks.h"

#include <algorithm>

namespace tt {

namespace {

using Why = std::optional<std::string>;
Why no(std::string why) {
    return why;
}

// No bounds or type test here: judgeCall has matched the count and the types of the fields against
// the table row before a check or an effect reads them.
int num(const BattleCall& c, std::size_t i) {
    return c.args[i].number;
}
const std::string& text(const BattleCall& c, std::size_t i) {
    return c.args[i].text;
}

// The side a call names: by its name (the spawns) or by its first field (a give-up).
Side namedSide(const BattleCall& c) {
    if (c.name == "redTeamSpawn") return Side::Red;
    if (c.name == "blueTeamSpawn") return Side::Blue;
    if (c.name == "GiveUpShoot" && !c.args.empty()) return sideFromWord(c.args[0].text);
    return Side::None;
}

// Passes before the battle has started too, so a check that needs a certain phase must test it for
// itself.
Why running(const BattleState& s) {
    if (s.outcome.over || s.cycle.ended()) return no("the match has ended");
    if (s.cycle.held()) return no("the battle is held");
    return {};
}

Why inMoves(const BattleState& s) {
    if (auto w = running(s)) return w;
    if (s.cycle.phase() == Phase::Attacks) return no("this turn's move phase has already ended");
    if (s.cycle.phase() != Phase::Moves) return no("no move phase runs");
    return {};
}

// --- allPlace: the placement opens ---
Why checkStart(const BattleState& s, const BattleCall&) {
    if (s.cycle.phase() != Phase::Waiting) return no("the battle has started");
    return {};
}
void start(BattleState& s, const BattleCall&, Step& step) {
    s.cycle.start();
    // An absolute tick, not a countdown: timersRunOut begins red's turn once the clock reaches it.
    s.timerEnds = s.tick + s.placementTicks;
    Event& e = step.emit(EventKind::PlacementOpened);
    e.amount = static_cast<int>(s.placementTicks);
}

// --- the spawns: a unit of a deck slot on a free cell of the side's half ---
Why checkSpawn(const BattleState& s, const BattleCall& c) {
    if (auto w = running(s)) return w;
    const Side side = namedSide(c);
    // Both sides may place during the placement, but in a move phase only the side in turn may add
    // units.
    if (!(s.cycle.phase() == Phase::Placement ||
          (s.cycle.phase() == Phase::Moves && s.cycle.inTurn() == side)))
        return no("not in the placement or the side's move phase");
    // The slot comes from the sender, so its range is tested before it is cast to an unsigned
    // index below.
    const int slot = num(c, 1);
    const auto& slots = s.slotsOf(side);
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return no("no such slot");
    auto cell = parseTileName(text(c, 0), s.cubeX, s.cubeZ);
    if (!cell) return no("no such tile");
    if (!s.free(*cell)) return no("the tile is taken");
    if (!inPlacementHalf(side, cell->z, s.cubeZ)) return no("outside the side's half");
    if (slots[static_cast<std::size_t>(slot)].left < 1) return no("the slot has no unit left");
    return {};
}
void spawn(BattleState& s, const BattleCall& c, Step& step) {
    const Side side = namedSide(c);
    const int slotIndex = num(c, 1);
    Slot& slot = s.slotsOf(side)[static_cast<std::size_t>(slotIndex)];
    // A spawn is paid for with one unit of the slot, not with energy.
    --slot.left;
    s.placeUnit(step, side, slot.toy, slot.level, slot.stats, *parseTileName(text(c, 0), s.cubeX, s.cubeZ),
                slotIndex);
}

// --- MovingToy: a paid move of one of the side's units to a cell its piece reaches ---
std::optional<TileOffer> offerFor(const BattleState& s, const Unit& u, Cell to) {
    // Everything that free() rejects blocks the piece: obstacles, castles, houses, units on the
    // board and cells beyond the edge.
    BoardShape shape{s.cubeX, s.cubeZ, [&](int x, int z) { return !s.free(Cell{x, z}); }};
    // The sign differs by side because blue's back row is row 0 and red's is the last row.
    MoverStats m{u.kind, u.side == Side::Blue ? 1 : -1, u.moveEnergy, u.moveDistance};
    for (const TileOffer& o : reachableTiles(m, u.at, s.energy, shape))
        if (o.cell == to) return o;
    return std::nullopt;
}
Why checkMove(const BattleState& s, const BattleCall& c) {
    if (auto w = inMoves(s)) return w;
    auto to = parseTileName(text(c, 0), s.cubeX, s.cubeZ);
    if (!to) return no("no such tile");
    const Unit* u = s.unitNamed(text(c, 1));
    if (!u || !u->alive()) return no("no such unit");
    if (u->side != s.cycle.inTurn()) return no("not a unit of the side in turn");
    if (u->lockMove) return no("the unit may not move");
    auto offer = offerFor(s, *u, *to);
    if (!offer) return no("the unit cannot reach that tile");
    // The sender states the price it showed the player. Only a price equal to the one worked out
    // here passes, which is why moveUnit can take the call's own number off the energy.
    if (offer->price != num(c, 2)) return no("the price differs from the board's");
    if (offer->price > s.energy) return no("not enough energy");
    return {};
}
void moveUnit(BattleState& s, const BattleCall& c, Step& step) {
    Unit& u = *s.unitNamed(text(c, 1));
    const Cell from = u.at, to = *parseTileName(text(c, 0), s.cubeX, s.cubeZ);
    const int price = num(c, 2);
    s.energy -= price;
    s.cycle.acted(u.side);
    u.at = to;
    Event& e = step.emit(EventKind::UnitMoved);
    e.unit = u.id;
    e.from = from;
    e.to = to;
    e.amount = price;
    Event& en = step.emit(EventKind::EnergyChanged);
    en.side = u.side;
    en.amount = s.energy;
    // The ability hears of the move last, when the unit stands on its new cell and the energy is
    // paid, so its hook sees the finished move and its events follow these two.
    abilityOf(u.toy).move(step, u.id, from, to);
}

// --- ChangingTurn: the move phase ends; `acted` 1 when the end-turn button ended it ---
Why checkChangingTurn(const BattleState& s, const BattleCall&) {
    return inMoves(s);
}
void changingTurn(BattleState& s, const BattleCall& c, Step& step) {
    // With 0 the side is not marked as having acted by this call, just as when the move timer runs
    // out.
    s.closeMoves(num(c, 0) != 0, step);
}

// --- GiveUpShoot: a side gives up; its castle drains ---
Why checkGiveUp(const BattleState& s, const BattleCall& c) {
    if (auto w = running(s)) return w;
    const Side side = namedSide(c);
    if (side == Side::None) return no("no such side");
    if (s.cycle.phase() == Phase::Waiting) return no("the battle has not started");
    if (s.castle(side).gaveUp) return no("the side has already given up");
    return {};
}
// Giving up does not end the match at once: startDrain schedules a Drain effect, and the match
// ends when that settles. The flag is set first because the settling reads it to name the cause
// "giveUp" instead of "drain". If a castle already drains, startDrain changes nothing.
void giveUp(BattleState& s, const BattleCall& c, Step& step) {
    const Side side = namedSide(c);
    s.castle(side).gaveUp = true;
    Event& e = step.emit(EventKind::GaveUp);
    e.side = side;
    s.startDrain(side, step);
}

// --- playAlone: the other side left; the sender plays on alone ---
Why checkAlone(const BattleState& s, const BattleCall& c) {
    // `left` holds red at 0 and blue at 1, so a call from red looks at index 1, the other side's
    // flag.
    if (s.left[c.from == Side::Red ? 1 : 0]) return no("the other side has already left");
    return {};
}
void alone(BattleState& s, const BattleCall& c, Step& step) {
    const Side gone = otherSide(c.from);
    s.left[gone == Side::Blue ? 1 : 0] = true;
    Event& e = step.emit(EventKind::Left);
    e.side = gone;
}

// --- the castle skills: aims at cells of the turn's candidates, then one volley a turn ---
std::string_view raceOfAim(std::string_view call) {
    // Names not listed fall through to the goblin castle, so a castle call for a further race must
    // be added above that last line.
    if (call == "HumanArrow" || call == "HumanShoot") return kHuman;
    if (call == "ElfHeal" || call == "ElfShoot") return kElf;
    if (call == "UndeadLighting" || call == "UndeadShoot") return kUndead;
    return kGobline;
}
Why castleOfSideInTurn(const BattleState& s, const BattleCall& c) {
    if (auto w = inMoves(s)) return w;
    if (s.castle(s.cycle.inTurn()).race != raceOfAim(c.name)) return no("not the castle of the side in turn");
    return {};
}
Why checkAim(const BattleState& s, const BattleCall& c) {
    if (auto w = castleOfSideInTurn(s, c)) return w;
    const Cell at{num(c, 0), num(c, 1)};
    if (!s.onBoard(at)) return no("cell off the board");
    const std::string_view race = raceOfAim(c.name);
    if (race == kElf) return {}; // the heal needs no aim: the call only shows its rows
    const CastleState& castle = s.castle(s.cycle.inTurn());
    // The race is tested first because only the human call has a third field; the goblin and
    // undead calls carry two, and index 2 would lie past their end. With a bowCount of 2, a call
    // that says 3 is refused.
    if (race == kHuman && (num(c, 2) != castle.bowCount || num(c, 2) < 0 || num(c, 2) > kMaxBowCount))
        return no("arrow count differs from this board's");
    // The candidates are those stored by castleCandidates at the turn start or after the side's
    // last volley, not worked out afresh for each aim.
    const bool candidate =
        std::find(castle.candidates.begin(), castle.candidates.end(), at) != castle.candidates.end();
    if ((race == kHuman || race == kGobline) && !candidate) return no("not a candidate cell");
    if (race == kUndead) {
        const auto zone = castleZone(castle.race, s.cycle.inTurn(), s.cubeZ);
        if (!zone || !zone->contains(at.z)) return no("outside the zone");
    }
    return {};
}
void aim(BattleState& s, const BattleCall& c, Step& step) {
    const std::string_view race = raceOfAim(c.name);
    if (race == kElf) return;
    const Side side = s.cycle.inTurn();
    CastleState& castle = s.castle(side);
    const Cell at{num(c, 0), num(c, 1)};
    const int cap = race == kHuman ? castle.bowCount : race == kUndead ? kUndeadAimCap : kGoblineAimCap;
    const AimStep done = aimCell(castle.aims, at, cap, s.onBoard(at) && s.cell(at).castle);
    // When aimCell adds nothing the call still counts as accepted, but no event goes out.
    if (!done.added) return;
    Event& e = step.emit(EventKind::CastleAimed);
    e.side = side;
    e.to = at;
}
Why checkFire(const BattleState& s, const BattleCall& c) {
    if (auto w = castleOfSideInTurn(s, c)) return w;
    const CastleState& castle = s.castle(s.cycle.inTurn());
    // A volley with nothing aimed costs nothing and fires nothing (the heal needs no aim).
    if (raceOfAim(c.name) != kElf && castle.aims.empty()) return {};
    // The price is per volley, so three aimed cells cost as much as one.
    if (s.energy < castle.arrowEnergy) return no("not enough energy");
    return {};
}
void fire(BattleState& s, const BattleCall& c, Step& step) {
    const Side side = s.cycle.inTurn();
    CastleState& castle = s.castle(side);
    const std::string_view race = raceOfAim(c.name);
    // The counterpart of the early pass in checkFire: no energy is taken and the side is not
    // marked as having acted.
    if (race != kElf && castle.aims.empty()) return;
    s.cycle.acted(side);
    s.energy -= castle.arrowEnergy;
    castle.fired = true;
    Event& e = step.emit(EventKind::CastleFired);
    e.side = side;
    Event& en = step.emit(EventKind::EnergyChanged);
    en.side = side;
    en.amount = s.energy;
    if (race == kElf) {
        // Who is healed is decided at the shot, on the board as it stands: the side's units in its rows,
        // each where it is what stands first on its cell (a house built on a unit's cell stands before
        // it, as for every castle skill).
        const RowRange rows = elfHealRows(side, s.cubeZ);
        // Every healed unit gets its own effect bound to its id, so the heal finds it even if it
        // has moved by then. landCastleShot drops the heal of a unit that is no longer alive.
        for (const Unit& u : s.units)
            if (u.side == side && u.alive() && u.at.z >= rows.first && u.at.z <= rows.last &&
                !s.cell(u.at).house)
                step.schedule(effectFor(EffectKind::CastleShot, side, -1, "heal", unitTarget(s, u.id), u.at,
                                        castle.damage),
                              ticks::kElfHeal);
        return;
    }
    // One template for the whole volley, in which just the cell changes from shot to shot.
    // landCastleShot picks the kind of landing by the step text, so the words must match there.
    Effect shot = effectFor(EffectKind::CastleShot, side, -1,
                            race == kHuman     ? "arrow"
                            : race == kGobline ? "cannon"
                                               : "lightning",
                            {}, {}, castle.damage);
    const long gap = race == kGobline ? ticks::kCannonGap : ticks::kArrowGap;
    const long flight = race == kUndead ? ticks::kLightning : ticks::kShotFlight;
    long after = 0;
    // Shots leave in the order they were aimed, one gap apart, and each needs the full flight:
    // three aims land after flight, flight + gap and flight + 2 * gap.
    for (Cell at : castle.aims) {
        shot.cell = at;
        step.schedule(shot, after + flight);
        after += gap;
    }
    castle.aims.clear();
    // The shots are only scheduled so far, so these candidates show the board before any of them
    // lands.
    if (race == kHuman || race == kGobline) s.castleCandidates(side);
}

// An array cannot have zero elements, so this one holds a filler and the calls without fields take
// a span of length 0 over it.
constexpr CallField kNoFields[1] = {{"", false}};
constexpr CallField kSpawnFields[] = {{"tile", true}, {"slot", false}};
constexpr CallField kMoveFields[] = {{"tile", true}, {"unit", true}, {"useEnergy", false}};
constexpr CallField kActedFields[] = {{"acted", false}};
constexpr CallField kSideFields[] = {{"side", true}};
constexpr CallField kArrowFields[] = {{"x", false}, {"z", false}, {"bc", false}};
constexpr CallField kAimFields[] = {{"x", false}, {"z", false}};

// The order of a row's fields is the index that its check and effect pass to num and text: for a
// spawn, tile is 0 and slot is 1. A changed field list needs both functions changed with it.
const CallRule kCalls[] = {
    {"allPlace", std::span(kNoFields, 0), CallSender::Red, checkStart, start},
    {"playAlone", std::span(kNoFields, 0), CallSender::Either, checkAlone, alone},
    {"redTeamSpawn", kSpawnFields, CallSender::Named, checkSpawn, spawn},
    {"blueTeamSpawn", kSpawnFields, CallSender::Named, checkSpawn, spawn},
    {"MovingToy", kMoveFields, CallSender::InTurn, checkMove, moveUnit},
    {"ChangingTurn", kActedFields, CallSender::InTurn, checkChangingTurn, changingTurn},
    {"GiveUpShoot", kSideFields, CallSender::Named, checkGiveUp, giveUp},
    {"HumanArrow", kArrowFields, CallSender::InTurn, checkAim, aim},
    {"ElfHeal", kAimFields, CallSender::InTurn, checkAim, aim},
    {"UndeadLighting", kAimFields, CallSender::InTurn, checkAim, aim},
    {"GoblineCannon", kAimFields, CallSender::InTurn, checkAim, aim},
    {"HumanShoot", std::span(kNoFields, 0), CallSender::InTurn, checkFire, fire},
    {"ElfShoot", std::span(kNoFields, 0), CallSender::InTurn, checkFire, fire},
    {"UndeadShoot", std::span(kNoFields, 0), CallSender::InTurn, checkFire, fire},
    {"GoblinShoot", std::span(kNoFields, 0), CallSender::InTurn, checkFire, fire},
};

} // namespace

std::span<const CallRule> battleCalls() {
    return kCalls;
}

// These names have no row in kCalls, so judgeCall would refuse them as unknown; a replay has to
// ask here before applying a call.
bool retiredCall(std::string_view name) {
    return name == "RedTurn" || name == "BlueTurn" || name == "sendTarget";
}

const CallRule* findCall(std::string_view name) {
    for (const CallRule& r : kCalls)
        if (r.name == name) return &r;
    return nullptr;
}

// The tests build on each other: the row must exist before its fields can be compared, and the
// fields must match before namedSide or the row's check reads them.
std::optional<std::string> judgeCall(const BattleState& state, const BattleCall& call) {
    const CallRule* rule = findCall(call.name);
    if (!rule) return no("unknown call");
    if (call.args.size() != rule->fields.size()) return no("wrong number of fields");
    for (std::size_t i = 0; i < call.args.size(); ++i)
        if (call.args[i].isText != rule->fields[i].text)
            return no("field " + std::string(rule->fields[i].name) + " has the wrong type");
    switch (rule->sender) {
    case CallSender::Red:
        if (call.from != Side::Red) return no("only red sends " + std::string(rule->name));
        break;
    case CallSender::InTurn:
        if (call.from != state.cycle.inTurn()) return no("sent by the side not in turn");
        break;
    case CallSender::Named:
        // Tested before the comparison below, since a call without a sender that names no side
        // would otherwise match itself.
        if (namedSide(call) == Side::None) return no("no such side");
        if (call.from != namedSide(call)) return no("a side acts only for itself");
        break;
    case CallSender::Either:
        if (call.from == Side::None) return no("no sender");
        break;
    }
    return rule->check ? rule->check(state, call) : std::nullopt;
}

// A refusal leaves the state as it was and comes back as a single Refused event with a text such
// as "MovingToy: not enough energy". An accepted call takes effect at the current tick, and the
// abilities settle after it as they do at the end of a tick.
Events BattleState::apply(const BattleCall& call) {
    Events events;
    Step step{*this, events};
    if (auto why = judgeCall(*this, call)) {
        Event& e = step.emit(EventKind::Refused);
        e.side = call.from;
        e.text = call.name + ": " + *why;
        return events;
    }
    findCall(call.name)->effect(*this, call, step);
    settleAbilities(step);
    return events;
}

} // namespace tt
