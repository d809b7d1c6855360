// Slider toys of the second set: Farrell, Dino, Vincent, Wallace, Rudy, Edgar, Sabrina, Ryan.
//
// Sliders glide straight to their new tile at 3 units a second (20 ticks a tile); the move order puts
// the unit on its new tile at once. Default target score: the lowest-of value (the lives the hit
// would take); default destination score: left as the target scan made it.
//
// Farrell. The first hit that leaves him below half his first lives (and does not kill him) enrages
//   him for good: damage doubled once. Destination score, enraged: less 50 per enemy around.
//
// Dino. Enters crouched: move- and attack-locked, out of the attack order. Any hit stands him up
//   (also a lethal one) and resets his count; standing, each turn change that reaches him counts, and
//   at the second he crouches again. Destination score: the scan's value less 5 per enemy unit, plus
//   10 per enemy castle part or house around.
//
// Vincent. His death releases his boar once, with int(0.5 x his damage): it charges the nearest tile
//   holding an enemy castle part (ties to the lower column, then row), trampling every enemy unit and
//   any house on the tiles it steps through on the greedy 8-neighbour way there, and rams the castle.
//   All of it is dealt at the death, from the board as it stands; the run is drawing only. No castle
//   on the board: the boar stays put. Destination score: less 4 per enemy around.
//
// Wallace. The first hit that leaves him below half his first lives (and does not kill him) kills his
//   deer: damage doubled, move distance 1, for good. Destination score: less 10 per enemy around.
//
// Rudy. After each hit (heavy clip: 39 ticks) he dashes to the mirror tile beyond the target (2 x
//   target - himself) when it is on the board and empty, at 5 units a second (12 ticks a unit), and
//   chains to the next enemy thing around him he has not hit in this chain ((x+1, z+1) first ...
//   (x-1, z-1) last). No mirror tile, no next link, a lock or his death ends the chain and his attack
//   once. Destination score: the scan's value less 30 per enemy around.
//
// Edgar. A hit by an enemy unit disguises him: enemy searches pass him by during the enemy's turns
//   for the next five turn starts (his own side's turn starts put his tag back, the enemy's take it
//   away); the fifth turn start ends the disguise. Castle shots, poison and a second hit while
//   disguised change nothing. Target score 0; destination score his damage.
//
// Sabrina. Her hit frame (27 ticks) shoots along the line from her through the target, with the step
//   as it is (not shortened: a target two rows away hits every second row), 16 steps from her own
//   tile: every enemy thing on it is hit, allies and dying units are passed through, the castle once.
//   Target score: the sum of lowest-of values along the line.
//
// Ryan. His hit frame (27 ticks) sweeps the occupied tiles of his own 3 x 3 block that lie within 1.8
//   of the target (an orthogonal target: 6 tiles; a diagonal one: 4), the castle once; allies and his
//   own tile untouched. Target score: the same sum of lowest-of values. Destination score: the scan's
//   value plus 5 per enemy around.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

#include <algorithm>
#include <cmath>

namespace tt::toys {

namespace {

float flatDistance(Cell a, Cell b) {
    const float dx = static_cast<float>(a.x - b.x), dz = static_cast<float>(a.z - b.z);
    return std::sqrt(dx * dx + dz * dz);
}

// --- Farrell, Wallace: a change for good below half lives ---

class FarrellAbility : public SliderAbility {
  public:
    enum Mark { kEnraged };
    void enabled(Step& step, int self) const override { unit(step, self).react = true; }
    // A hit that kills him ends it here: a dying Farrell does not rage.
    void react(Step& step, int self, int) const override {
        Unit& f = unit(step, self);
        if (f.marks[kEnraged] != 0 || !f.alive() || !belowHalf(f)) return;
        f.marks[kEnraged] = 1;
        f.damage *= 2;
        used(step, self, "rage");
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        const Unit& f = unit(s, self);
        return f.marks[kEnraged] ? scan - 50 * enemiesAround(s, f.side, goal) : scan;
    }
};

class WallaceAbility : public SliderAbility {
  public:
    enum Mark { kOnFoot };
    void enabled(Step& step, int self) const override { unit(step, self).react = true; }
    // Below half his lives his deer falls: he fights on foot, harder and slower, for good.
    void react(Step& step, int self, int) const override {
        Unit& w = unit(step, self);
        if (w.marks[kOnFoot] != 0 || !w.alive() || !belowHalf(w)) return;
        w.marks[kOnFoot] = 1;
        w.damage *= 2;
        w.moveDistance = 1;
        used(step, self, "deerDied");
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 10 * enemiesAround(s, unit(s, self).side, goal);
    }
};

// --- Dino ---

class DinoAbility : public SliderAbility {
  public:
    static constexpr int kStandTurns = 2;
    enum Mark { kStood };

    void enabled(Step& step, int self) const override {
        Unit& d = unit(step, self);
        d.react = true;
        d.termAct = true;
        crouch(step, self);
    }
    // Any hit stands him up, a lethal one too; the count starts again.
    void react(Step& step, int self, int) const override {
        Unit& d = unit(step, self);
        d.lockAttack = false;
        d.lockMove = false;
        d.marks[kStood] = 0;
    }
    void turnChange(Step& step, int self) const override {
        Unit& d = unit(step, self);
        if (d.lockMove || ++d.marks[kStood] < kStandTurns) return;
        d.marks[kStood] = 0;
        crouch(step, self);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        const Unit& d = unit(s, self);
        for (Cell c : blockCells(s, goal)) {
            const Target t = enemyAt(s, d.side, c);
            if (t.kind == Target::Kind::Unit)
                scan -= 5;
            else if (t.kind != Target::Kind::None)
                scan += 10;
        }
        return scan;
    }

  private:
    static void crouch(Step& step, int self) {
        Unit& d = unit(step, self);
        d.lockAttack = true;
        d.lockMove = true;
        used(step, self, "crouch");
    }
};

// --- Vincent ---

class VincentAbility : public SliderAbility {
  public:
    static constexpr float kBoarShare = 0.5f;
    static constexpr float kRamReach = 1.5f;

    // His boar charges the nearest enemy castle tile the moment he falls, trampling what is on its
    // way: all of it is dealt now, from the board as it stands; its run is for the eye only.
    void death(Step& step, int self) const override {
        BattleState& s = step.state;
        const Unit& v = unit(s, self);
        const Side enemy = otherSide(v.side);
        const int damage = share(v.damage, kBoarShare);
        std::optional<Cell> goal;
        float best = 10000;
        for (int x = 0; x <= s.cubeX; ++x)
            for (int z = 0; z <= s.cubeZ; ++z) {
                const Cell c{x, z};
                const Target t = s.targetAt(c);
                if (t.kind == Target::Kind::Castle && s.castleSideOf(c) == enemy &&
                    flatDistance(c, v.at) < best) {
                    best = flatDistance(c, v.at);
                    goal = c;
                }
            }
        if (!goal) return; // no castle on the board: the boar stays where he fell
        Event& e = used(step, self, "boar");
        e.from = v.at;
        e.to = *goal;
        Cell at = v.at;
        const int maxSteps = (s.cubeX + 1) * (s.cubeZ + 1);
        for (int steps = 0; flatDistance(at, *goal) > kRamReach && steps < maxSteps; ++steps) {
            std::optional<Cell> next;
            float d = 10000;
            forBlock(s, at, [&](Cell c) {
                if (flatDistance(c, *goal) < d) {
                    d = flatDistance(c, *goal);
                    next = c;
                }
            });
            if (!next || *next == at) break;
            at = *next;
            const Target t = s.targetAt(at);
            if (t.kind == Target::Kind::Unit && unit(s, t.unit).side == enemy)
                step.hitUnit(t.unit, damage, -1);
            else if (t.kind == Target::Kind::House)
                step.hitHouse(at, damage); // a house of either side is in the way
        }
        step.hitCastle(enemy, damage);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 4 * enemiesAround(s, unit(s, self).side, goal);
    }
};

// --- Rudy ---

class RudyAbility : public SliderAbility {
  public:
    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (unit(step, self).attackFinish) return;
        step.strike(strike.target, unit(step, self).damage, self);
        const Unit& r = unit(step, self);
        if (!canGoOn(r)) return endChain(step, self);
        remember(step, self, strike.target);
        const Cell mirror{2 * strike.target.cell.x - r.at.x, 2 * strike.target.cell.z - r.at.z};
        if (!step.state.free(mirror)) return endChain(step, self);
        // The board changes at once: he stands on the mirror tile before his body gets there.
        const Cell from = r.at;
        unit(step, self).at = mirror;
        const double units = flatDistance(from, mirror);
        step.schedule(unitEffect(step.state, self, EffectKind::Ability, "dash", {}, mirror),
                      std::max<long>(1, ticks::of(units * ticks::kRudyDashPerUnit)));
        Event& e = used(step, self, "dash");
        e.from = from;
        e.to = mirror;
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.step != "dash") return;
        const Unit& r = unit(step, self);
        if (!canGoOn(r)) return endChain(step, self);
        // The last in block order wins: (x+1, z+1) before (x+1, z) ... before (x-1, z-1).
        Target next;
        forBlock(step.state, r.at, [&](Cell c) {
            const Target t = enemyAt(step.state, r.side, c);
            if (t.kind != Target::Kind::None && !hitBefore(step.state, self, t)) next = t;
        });
        if (next.kind == Target::Kind::None) return endChain(step, self);
        step.startAttack(self, next);
    }

    void death(Step& step, int self) const override { cancelStep(step, self, "hit"); }

    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 30 * enemiesAround(s, unit(s, self).side, goal);
    }

  private:
    static bool canGoOn(const Unit& r) { return r.alive() && !r.lockAttack && !r.attackFinish; }
    // What this chain has hit, so that no link is struck twice.
    static void remember(Step& step, int self, const Target& t) {
        step.schedule(unitEffect(step.state, self, EffectKind::Ability, "hit", t), kLasting);
    }
    static bool hitBefore(const BattleState& s, int self, const Target& t) {
        return std::any_of(s.effects.begin(), s.effects.end(), [&](const Effect& e) {
            return e.unit == self && e.kind == EffectKind::Ability && e.step == "hit" && e.target == t;
        });
    }
    static void endChain(Step& step, int self) {
        cancelStep(step, self, "hit");
        cancelStep(step, self, "dash");
        step.finishAttack(self);
    }
};

// --- Edgar ---

class EdgarAbility : public AnyTargetSliderAbility {
  public:
    static constexpr int kDisguiseTurns = 5;
    enum Mark { kTurnsDisguised };

    void enabled(Step& step, int self) const override {
        unit(step, self).react = !unit(step, self).endTermAct;
    }

    // Only an enemy unit's blow dresses him in its look.
    void react(Step& step, int self, int attacker) const override {
        Unit& e = unit(step, self);
        if (attacker < 0 || attacker == self || e.endTermAct || unit(step, attacker).side == e.side) return;
        e.hidden = true;
        e.react = false;
        e.endTermAct = true;
        e.marks[kTurnsDisguised] = 0;
        Event& ev = used(step, self, "disguise");
        ev.other = attacker;
    }

    // His own side's turn starts show him, the enemy's hide him; the fifth ends the disguise.
    void turnStart(Step& step, int self) const override {
        Unit& e = unit(step, self);
        if (!e.endTermAct || !e.alive()) return;
        e.hidden = step.state.cycle.inTurn() != e.side;
        if (++e.marks[kTurnsDisguised] < kDisguiseTurns) return;
        e.hidden = false;
        e.react = true;
        e.endTermAct = false;
        e.marks[kTurnsDisguised] = 0;
        used(step, self, "disguiseEnded");
    }

    int placeScore(const BattleState& s, int self, Cell, int) const override { return unit(s, self).damage; }
};

// --- Sabrina ---

class SabrinaAbility : public AreaSliderAbility {
  public:
    static constexpr int kReach = 16;

  protected:
    // The shot flies the line from her through the target with the step as it is, so a target two rows
    // away is hit on every second row; allies and the dying are passed through, the castle hit once.
    std::vector<Cell> area(const BattleState& s, Cell from, Cell target) const override {
        return lineCells(s, from, target, 0, kReach - 1);
    }
};

// --- Ryan ---

class RyanAbility : public AreaSliderAbility {
  public:
    static constexpr float kSweepReach = 1.8f;

    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan + 5 * enemiesAround(s, unit(s, self).side, goal);
    }

  protected:
    // The tiles of his own block within reach of the target: six for a target beside him, four for
    // a diagonal one, the one between for a target two tiles away.
    std::vector<Cell> area(const BattleState& s, Cell at, Cell target) const override {
        std::vector<Cell> out;
        for (Cell c : blockCells(s, at))
            if (flatDistance(c, target) < kSweepReach) out.push_back(c);
        return out;
    }
};

} // namespace

TT_RULES_ABILITY(Farrell, FarrellAbility)
TT_RULES_ABILITY(Wallace, WallaceAbility)
TT_RULES_ABILITY(Dino, DinoAbility)
TT_RULES_ABILITY(Vincent, VincentAbility)
TT_RULES_ABILITY(Rudy, RudyAbility)
TT_RULES_ABILITY(Edgar, EdgarAbility)
TT_RULES_ABILITY(Sabrina, SabrinaAbility)
TT_RULES_ABILITY(Ryan, RyanAbility)

void linkSliders() {}

} // namespace tt::toys
