#pragma once
// BattleState: the whole battle as one plain value, like a chess engine's position. No scene object and
// no frame time lives in it: copy it, compare it, hash it, and two copies fed the same calls at the
// same ticks stay equal tick by tick.
//
// What it holds: the board's cells (obstacles, houses) and the fires burning on them, every unit ever
// placed (kind, side, stats at its level, hook flags and locks, status effects, cell, what it is
// doing), both castles (lives, castle skill state), each side's deck slots, the energy of the side in turn,
// the turn cycle with its timers as tick numbers, the attack order, the battle's random source, and every
// effect under way (a walk, a strike due at its hit frame, a shot in flight, a leap, a counter pending, a
// tomb, an aura, a death clip) as a typed record with the tick it comes due.
//
// How it moves: `apply(call)` judges one relayed call against the state (who sent it, the phase, and
// reach, price and counts on the board) and, when it is allowed, applies it at the current tick;
// `advance(ticks)` runs the clock, tick by tick, settling every effect that comes due and every timer
// that runs out. Both return what happened as events, in order, for a scene to play later (a walk, a
// blow, a number, a sound). A refused call changes nothing and says why.
//
// How an ability plugs in: every unit's toy name finds its Ability (rules/ability.h), a set of pure
// functions the state calls at the engine's operations (attack, hit frame, landing, move, a hit taken,
// turn change, turn start, death, target and destination scores). An ability changes the state only
// through a Step (the state plus the events of this step): hits, heals, effects scheduled for a later
// tick, the end of its attack. Its own timed work is an Effect of kind Ability naming its step, which
// comes back to it through Ability::effectDue at the due tick.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/random.h"
#include "rules/board.h"
#include "rules/chess_kind.h"
#include "rules/status_stack.h"
#include "rules/ticks.h"
#include "rules/turn_cycle.h"

namespace tt {

// The battle's random source: the same stream the scene draws its choices among equal targets from
// (the engine's generator, seeded with the battle's seed when the placement opens), so the state and
// every client's scene choose alike. As a value it is its seed and the count of numbers drawn, which
// fix the generator's position; the generator itself rides along, like AbilityIndex, no part of it.
struct BattleRandom {
    std::uint64_t seed = 1;
    std::uint64_t drawn = 0;
    BattleRandom() = default;
    explicit BattleRandom(std::uint64_t s) : seed(s), gen_(s) {}
    // A whole number in [0, count); 0, drawing nothing, for a count below 1.
    int below(int count);
    friend bool operator==(const BattleRandom& a, const BattleRandom& b) {
        return a.seed == b.seed && a.drawn == b.drawn;
    }

  private:
    eng::Random gen_{1};
};

// One level of a toy's stat record.
struct UnitStats {
    int lives = 0;
    int damage = 0;
    int moveEnergy = 0;
    int moveDistance = 0;
    int attackDistance = 0;
    int typel = 0; // placement class 0..3
    friend bool operator==(const UnitStats&, const UnitStats&) = default;
};

// What a unit is busy with; Idle between orders.
enum class Doing {
    Idle,
    Walking,   // on its way to the cell a move put it on (the cell is already its own)
    Attacking, // an attack is open: waiting for its hit frame, a landing or a follow-up
    Dying,     // a lethal hit: the death clip plays, then the unit leaves the board
    Gone,      // left the board; the record stays so unit numbers never move
};

class Ability;

// A unit's ability, found once by its toy's name when the unit is placed, so the state's steps never
// look a name up per tick. A lookup kept beside the value, no part of it: units equal but for it are
// equal, and the dump (and with it the hash) leaves it out.
struct AbilityIndex {
    const Ability* ability = nullptr;
    friend bool operator==(const AbilityIndex&, const AbilityIndex&) { return true; }
};

// A unit's lives while James's shield marker stands on it: no blow reaches them.
inline constexpr int kGuardedLives = 100000;

struct Unit {
    int id = -1;      // index in BattleState::units, stable for the whole match
    std::string name; // "red<N>" / "blue<N>", the name the relayed calls use
    std::string toy;  // deck-slot toy name ("Adam", "Mattew", ...)
    Side side = Side::None;
    int level = 1;
    int slot = -1; // the deck slot it came from
    CHESS_TYPE kind = CHESS_TYPE::PAWN;
    int firstLives = 0;
    int lives = 0;
    int damage = 0;
    int moveEnergy = 0;
    int moveDistance = 0;
    int attackDistance = 0;
    int typel = 0;
    Cell at;
    Doing doing = Doing::Idle;
    // Hook flags and locks, as the abilities set them.
    bool react = false;      // every hit reaches Ability::react
    bool termAct = false;    // Ability::turnChange at each turn change
    bool endTermAct = false; // Ability::turnStart at each turn start
    bool tomb = false;
    bool shield = false; // the next hit is absorbed at the cost of one life
    // James's shield marker: while it stands the unit's lives read kGuardedLives and the marker keeps
    // the lives it found (-1: no marker). The first tick that finds them changed (a hit, or a heal
    // capped at full lives) gives those back and ends the marker: the blow costs nothing, the heal is
    // lost, and `shield` stays until the next hit takes it.
    int guardLives = -1;
    bool lockMove = false;
    bool lockAttack = false;
    bool hidden = false;       // out of every enemy search, chain and splash (a disguise, a lightning mark)
    bool attackFinish = false; // done for the current attack phase
    // A lightning mark holds it (rules/toys/lightning_mark.h): the turn count when the mark took hold
    // (-1: none), and whether its moves were locked already then.
    int markedAt = -1;
    bool lockedBeforeMark = false;
    StatusStack status; // buffs, auras, walk nerf, poison
    // Small counters an ability keeps on its unit (turns seen, charges, a companion's unit id), by the
    // ability's own index; the base behaviour uses none.
    std::array<int, 4> marks{};
    AbilityIndex abilityIndex;

    bool alive() const { return doing != Doing::Dying && doing != Doing::Gone && lives > 0; }
    bool onBoard() const { return doing != Doing::Gone; }
    friend bool operator==(const Unit&, const Unit&) = default;
};

// The unit's ability (its index, or by its toy's name for a unit made by hand).
const Ability& abilityOf(const Unit& u);

// What an attack is aimed at.
struct Target {
    enum class Kind { None, Unit, Castle, House };
    Kind kind = Kind::None;
    int unit = -1; // Kind::Unit
    Cell cell;     // the cell the target stands on
    friend bool operator==(const Target&, const Target&) = default;
};

// A house standing on a cell (Adam's), with its side and lives.
struct House {
    Side side = Side::None;
    int firstLives = 0;
    int lives = 0;
    friend bool operator==(const House&, const House&) = default;
};

struct CellState {
    bool obstacle = false;      // a race obstacle blocks the cell for good
    bool castle = false;        // a castle part stands here
    std::optional<House> house; // a house stands here (and is what an enemy attacks first)
    friend bool operator==(const CellState&, const CellState&) = default;
};

// A fire burning on a cell (Esteban's). Each fire burns on its own: a second fire laid on a burning
// cell burns beside the first, each for its own damage and its own turn starts.
struct Fire {
    Cell at;
    Side side = Side::None; // whose fire it is: it burns the other side's units and castle
    int damage = 0;
    int burns = 0; // turn starts it still has to burn
    friend bool operator==(const Fire&, const Fire&) = default;
};

struct CastleState {
    std::string race; // "HUMAN", "ELF", "UNDEAD", "GOBLINE"
    int level = 1;
    int firstLives = 0;
    int lives = 0;
    // The castle skill of its side's turn: aims placed this turn and whether the volley went.
    int bowCount = 0; // aims a turn (the Human arrow count)
    std::vector<Cell> aims;
    std::vector<Cell> candidates; // the cells the skill may aim at, as the turn's start found them
    int damage = 0;               // what one projectile takes (the Elf heal: what it gives)
    int arrowEnergy = 0;          // the energy a volley costs
    bool fired = false;
    bool gaveUp = false; // its side gave up: the castle drains
    friend bool operator==(const CastleState&, const CastleState&) = default;
};

struct Slot {
    std::string toy;
    int level = 1;
    int left = 0; // units still to place
    UnitStats stats;
    friend bool operator==(const Slot&, const Slot&) = default;
};

// An effect under way: something earlier work started that comes due at a later tick.
enum class EffectKind {
    Walk,       // a walker's path walk or a slider's glide: arrives at `due`
    Strike,     // a melee attack's hit frame
    Shot,       // a ranged unit's projectile in flight: lands at `due`
    Leap,       // a leaper in the air (Nero, Rudolph): lands at `due`
    DogFlight,  // a companion in flight (Hunter's dogs): bites at `due`
    Counter,    // a counter-attack pending (Charlie): strikes back at `due`
    Tomb,       // a tomb lying on a cell: rises or crumbles at `due`
    Aura,       // an aura held on units (Bianca): tested again at `due`
    Death,      // a death clip: the unit leaves the board at `due`
    CastleShot, // a castle volley's projectile: lands at `due` on `cell` (`step`: "arrow", "cannon",
                // "lightning", or "heal" on the unit `target.unit`), carrying `amount`
    Ability,    // a toy's own timed step, named by `step`: back to Ability::effectDue
    Drain,      // a castle of `side` drains (its side gave up, or has no unit left): falls at `due`
};

struct Effect {
    int id = -1; // in the order effects were made; equal due ticks settle in this order
    EffectKind kind = EffectKind::Ability;
    long due = 0;
    int unit = -1; // the unit whose effect it is (-1: a castle's)
    Side side = Side::None;
    Target target;
    Cell cell;
    int amount = 0;   // damage, heal, a count: what the effect carries
    int count = 0;    // a repeat count, a stack number
    std::string step; // Ability: the ability's own name for this step
    friend bool operator==(const Effect&, const Effect&) = default;
};

// What happened, for a scene to play later. `tick` is the tick it happened at.
enum class EventKind {
    Refused, // a call was refused: `text` says why, nothing changed
    PlacementOpened,
    UnitSpawned,    // unit, to
    UnitMoved,      // unit, from, to, amount = price
    WalkEnded,      // unit arrived at `to`
    AttackStarted,  // unit attacks `other` (a unit) or the castle/house at `to`
    NoTarget,       // unit had nothing to attack: its attack ended at once
    UnitHit,        // unit took `amount` from `other` (-1: a castle, fire, poison)
    ShieldAbsorbed, // unit's shield took the blow for one life
    UnitHealed,     // unit gained `amount`
    UnitDied,       // unit's lethal hit: its death clip starts
    UnitRemoved,    // unit left the board (end of the death clip)
    ShotFired,      // unit's projectile leaves toward `to`
    ShotLanded,     // it lands
    CastleHit,      // side's castle took `amount`
    HouseHit,       // the house on `to` took `amount`
    HouseBuilt,     // a house of `side` with `amount` lives on `to`
    HouseFell,      // the house on `to` fell
    EnergyChanged,  // side's energy is `amount`
    TurnStarted,    // side's move phase, timer `amount` ticks
    MovesClosed,    // side's move phase ended
    AttackerChosen, // unit is next in the attack order
    AttackEnded,    // unit's attack ended
    TurnEnded,      // side's attacks are done
    CastleAimed,    // side's castle aimed at `to`
    CastleFired,    // side's castle fired its aims
    GaveUp,         // side gave up
    Left,           // side left the match
    StatusChanged,  // unit's status `text` changed
    AbilityUsed,    // unit used its ability `text`
    MatchEnded,     // `side` won (None at the turn limit: judged from the tallies); `text` the cause
};

struct Event {
    EventKind kind = EventKind::Refused;
    long tick = 0;
    int unit = -1;
    int other = -1;
    Side side = Side::None;
    Cell from;
    Cell to;
    int amount = 0;
    std::string text;
    friend bool operator==(const Event&, const Event&) = default;
};
using Events = std::vector<Event>;

// One argument of a relayed call.
struct CallArg {
    bool isText = false;
    int number = 0;
    std::string text;
    static CallArg of(int n) { return {false, n, {}}; }
    static CallArg of(std::string t) { return {true, 0, std::move(t)}; }
    friend bool operator==(const CallArg&, const CallArg&) = default;
};

// A relayed call as the state applies it: its name, the side that sent it and its arguments.
struct BattleCall {
    std::string name;
    Side from = Side::None;
    std::vector<CallArg> args;
    friend bool operator==(const BattleCall&, const BattleCall&) = default;
};

// The match's rules, the same on both clients: the turn limit, the first turn a side may give up in,
// and the placement's and a move phase's length.
struct MatchRules {
    // 15 turns a side: a match that neither castle decides ends there and the result screen weighs it.
    int maxTurn = 30;
    // Giving up is offered only after each side had three turns, so an unlucky start is not abandoned
    // before the board has developed.
    int giveUpTurn = 6;
    long placementTicks = ticks::kPlacement;
    long turnTicks = ticks::kTurn;
    friend bool operator==(const MatchRules&, const MatchRules&) = default;
};

// What set the battle up, both clients alike.
struct BattleSetup {
    struct SideSetup {
        std::string race = "HUMAN";
        int castleLevel = 1;
        int castleLives = 1000;
        int castleDamage = 0;
        int castleEnergy = 0;
        std::vector<Slot> slots; // eight, in deck order
    };
    SideSetup red, blue;
    std::uint64_t seed = 1;
    int cubeX = 8, cubeZ = 14;
    long placementTicks = 0; // 0: the default of rules/ticks.h
    long turnTicks = 0;
    int maxTurn = MatchRules{}.maxTurn;
    int giveUpTurn = MatchRules{}.giveUpTurn; // a side may give up from this turn on
    int energyPerTurn = 24;
    // The map's obstacles laid from the seed, as the red client lays them (rules/obstacle_layout.h);
    // off for a board set up by hand and for the tutorial, whose map has none.
    bool layObstacles = false;
};

// The end of a match.
struct MatchOutcome {
    bool over = false;
    Side winner =
        Side::None;    // the side whose castle stands; None at the turn limit (judged from the tallies)
    std::string cause; // "castle", "giveUp", "left", "turnLimit", "drain"
    friend bool operator==(const MatchOutcome&, const MatchOutcome&) = default;
};

class BattleState;

// One step of the state: where abilities and calls make their changes, collecting the events.
struct Step {
    BattleState& state;
    Events& events;
    // Settling a landing (a shot, a leap, a dog, a toy's dash): the scene lands these in its frame's
    // update, before that frame's clips advance, so a clip one starts (an attack, a counter) reaches
    // its events a tick sooner than one a hit frame or the clock starts.
    bool landing = false;
    // `ticks` into a clip started now, as the scene's clip reaches them.
    long clipTicks(long ticks) const { return landing ? ticks - 1 : ticks; }

    Event& emit(EventKind kind);
    // A blow of `damage` on a unit; `attacker` the striking unit or -1. Follows the unit's shield,
    // lethal hits (death clip, the attack phase handed on), and `react`.
    void hitUnit(int unit, int damage, int attacker);
    void healUnit(int unit, int heal);
    void hitCastle(Side castle, int damage);
    void hitHouse(Cell at, int damage);
    // Whatever the target is, the blow of `damage` from `attacker` lands on it, if it is still there.
    void strike(const Target& target, int damage, int attacker);
    // Schedules an effect `after` ticks from now; returns its id.
    int schedule(Effect e, long after);
    // Drops every effect of `unit` of kind `kind`.
    void cancel(int unit, EffectKind kind);
    // The unit's attack on `target` begins, told as AttackStarted (NoTarget when nothing is in reach),
    // and its ability takes it on; without a target the ability ends it at once.
    void startAttack(int unit, const Target& target);
    // Ends the unit's open attack exactly once and hands the attack phase on.
    void finishAttack(int unit);
};

class BattleState {
  public:
    BattleState() = default;
    explicit BattleState(const BattleSetup& setup);

    // --- the value ---
    long tick = 0;
    int cubeX = 8, cubeZ = 14;
    std::vector<CellState> cells; // (cubeX + 1) * (cubeZ + 1), row by row
    std::vector<Fire> fires;      // in the order they were laid, which is the order they burn in
    std::vector<Unit> units;
    CastleState castles[2]; // red, blue
    std::vector<Slot> slots[2];
    int spawned[2] = {0, 0}; // units placed per side, for their names
    int energy = 0;          // of the side in turn
    int energyPerTurn = 24;
    int turn = 0; // turns started so far
    int maxTurn = MatchRules{}.maxTurn;
    int giveUpTurn = MatchRules{}.giveUpTurn;
    TurnCycle cycle;
    long timerEnds = -1; // the tick the placement or the move phase runs out; -1 none
    long placementTicks = ticks::kPlacement, turnTicks = ticks::kTurn;
    long nextStep = -1; // the tick the attack order or the next turn start goes on; -1 none
    int attacker = -1;  // the unit whose attack is open in the attack order
    BattleRandom random;
    std::vector<Effect> effects;
    int nextEffectId = 0;
    bool left[2] = {false, false};
    MatchOutcome outcome;
    // A castle drains (`Side::None`: none): from then on neither castle takes a hit.
    Side draining = Side::None;

    // The match's rules as one value (a stage, the replay or a test sets them before the placement).
    MatchRules rules() const { return {maxTurn, giveUpTurn, placementTicks, turnTicks}; }
    void setRules(const MatchRules& r) {
        maxTurn = r.maxTurn;
        giveUpTurn = r.giveUpTurn;
        placementTicks = r.placementTicks;
        turnTicks = r.turnTicks;
    }
    // The length of side `s`'s next move phase: the short one when the side did nothing in its last.
    long turnTicksOf(Side s) const { return cycle.idleLastTurn(s) ? ticks::kIdleTurn : turnTicks; }

    // --- the steps ---
    Events apply(const BattleCall& call);
    Events advance(long ticks);

    // --- reads ---
    CellState& cell(Cell c) { return cells[static_cast<std::size_t>(c.z * (cubeX + 1) + c.x)]; }
    const CellState& cell(Cell c) const { return cells[static_cast<std::size_t>(c.z * (cubeX + 1) + c.x)]; }
    bool onBoard(Cell c) const { return tt::onBoard(c, cubeX, cubeZ); }
    Unit* unitAt(Cell c);
    const Unit* unitAt(Cell c) const;
    Unit* unitNamed(std::string_view name);
    const Unit* unitNamed(std::string_view name) const;
    CastleState& castle(Side s) { return castles[s == Side::Blue ? 1 : 0]; }
    const CastleState& castle(Side s) const { return castles[s == Side::Blue ? 1 : 0]; }
    std::vector<Slot>& slotsOf(Side s) { return slots[s == Side::Blue ? 1 : 0]; }
    const std::vector<Slot>& slotsOf(Side s) const { return slots[s == Side::Blue ? 1 : 0]; }
    // Nothing stands on the cell: no living unit, obstacle, castle part or house.
    bool free(Cell c) const;
    // What an attack on this cell would hit: a house first, then a unit, then a castle part.
    Target targetAt(Cell c) const;
    // Nothing earlier work started still plays out: no effect under way, no attack open.
    bool settled() const;
    int unitsOnBoard(Side s) const;
    int unitsToPlace(Side s) const;

    // --- the value's own ---
    std::uint64_t hash() const;
    std::string dump() const; // readable, for test failures
    friend bool operator==(const BattleState&, const BattleState&) = default;

    // --- the engine's own steps (the calls and the abilities reach them through a Step) ---
    // A new unit of `side` on `at` (named "red<N>"/"blue<N>" in placing order): its ability is enabled
    // and UnitSpawned told. `slot` the deck slot it came from, or -1 (a unit an ability makes).
    int placeUnit(Step& step, Side side, const std::string& toy, int level, const UnitStats& stats, Cell at,
                  int slot);
    void beginTurn(Side s, Step& step);      // a side's move phase: energy, timer, turn-start hooks
    void burnCells(Step& step);              // every fire burns once (a turn start's step)
    void closeMoves(bool acted, Step& step); // the move phase ends: turn-change hooks, attacks follow
    void nextAttacker(Step& step);           // the attack order goes on to its next unit, or ends
    // The unit's target among what its attack area reaches, the best score drawn from the random
    // source among ties; Kind::None when nothing is in reach.
    Target chooseTarget(int unit);
    bool isEnemy(Side side, const Target& t) const;
    Side castleSideOf(Cell c) const; // whose castle part would stand on this cell
    void endAtTurnLimit(Step& step);
    // Side `s`'s castle starts to drain, unless one castle already fell or drains.
    void startDrain(Side s, Step& step);
    // A side with a deck, no unit on the board and none left to place drains.
    void decideDrains(Step& step);
    // The cells side `s`'s castle skill may aim at now (and the Human arrow count), kept in its castle.
    void castleCandidates(Side s);

  private:
    void runTick(Events& events);
    void settleEffect(const Effect& e, Step& step);
    void landCastleShot(const Effect& e, Step& step);
    void timersRunOut(Step& step);
    // James's shield markers whose unit's lives changed on the last tick give them back.
    void breakGuards(Step& step);
    // Ability::settle of every unit on the board, in unit order: the last step of a call and a tick.
    void settleAbilities(Step& step);
};

// Readable names, for dumps and test output.
std::string_view doingName(Doing d);
std::string_view effectName(EffectKind k);
std::string_view eventName(EventKind k);

} // namespace tt
