// Queen toys: Bianca's aura, Grace's row volley.
//
// Bianca. During her own side's turn (its move and attack phases), every ally on one of the eight
//   tiles around her has its damage doubled by the status "bianca"; an ally that leaves the eight
//   tiles loses the doubling, and so does every ally still in it when she dies. The aura pauses while
//   she glides (from her move order to her arrival: 20 ticks a tile at 3 tiles a second) and stands
//   still during the other side's turn and the placement. The scene tested it at every physics step,
//   so at a turn start one client could read the doubled damage a frame before the other. Here the
//   aura is settled as one step of its own, from positions, the side in turn and her being alive and
//   standing, after every other step of a call or a tick: whatever order the turn start's other steps
//   run in (burning tiles, disguises, afterimages, marks), the damage it leaves is the same. Entering
//   needs a distance below 1.5, leaving above 1.5 and a status that is still "bianca" or "atbf".
//   Destination score: her damage less 20 per enemy around.
//
// Grace. At her hit frame (33 ticks into a ranged attack) one shot leaves toward every enemy unit,
//   castle part and house on her target's row, and her attack ends there: the attack phase goes on
//   while the shots fly. Each shot lands a shot's flight later and deals her damage to what it was
//   aimed at, if it is still there and not dying; each castle part hit is a castle hit. Target score:
//   the sum of the lowest-of values along the row. Destination score: the scan's value less 50 per
//   enemy around.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

#include <cmath>

namespace tt::toys {

namespace {

// --- Bianca ---

class BiancaAbility : public AnyTargetSliderAbility {
  public:
    static constexpr float kReach = 1.5f;

    // The aura is settled once per call and tick, after everything else in it: membership follows
    // from where the units stand, who is in turn and Bianca standing still, never from the order in
    // which the other steps of that call or tick ran.
    void settle(Step& step, int self) const override {
        const Unit& b = unit(step, self);
        if (!b.alive() || b.doing == Doing::Walking) return;
        const Phase p = step.state.cycle.phase();
        if ((p != Phase::Moves && p != Phase::Attacks) || step.state.cycle.inTurn() != b.side) return;
        for (std::size_t i = 0; i < step.state.units.size(); ++i) {
            Unit& u = step.state.units[i];
            if (u.id == self || u.side != b.side || !u.onBoard()) continue;
            const float d = distance(u.at, b.at);
            const bool listed = holds(step.state, self, u.id);
            if (!listed && d < kReach) {
                enter(step, self, u.id);
            } else if (listed && d > kReach && auraShown(u)) {
                leave(step, self, u.id);
            }
        }
    }

    void death(Step& step, int self) const override {
        for (std::size_t i = 0; i < step.state.units.size(); ++i) {
            const int id = step.state.units[i].id;
            if (holds(step.state, self, id) && auraShown(step.state.units[i])) leave(step, self, id);
        }
        std::erase_if(step.state.effects,
                      [&](const Effect& e) { return e.unit == self && e.kind == EffectKind::Aura; });
    }

    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, unit(s, self).damage, -20);
    }

    // Whether `ally` holds this Bianca's aura.
    static bool holds(const BattleState& s, int self, int ally) {
        for (const Effect& e : s.effects)
            if (e.unit == self && e.kind == EffectKind::Aura && e.target.unit == ally) return true;
        return false;
    }

  private:
    static float distance(Cell a, Cell b) {
        const float dx = static_cast<float>(a.x - b.x), dz = static_cast<float>(a.z - b.z);
        return std::sqrt(dx * dx + dz * dz);
    }
    // A unit whose status has since become another effect keeps its place on the list untouched.
    static bool auraShown(const Unit& u) {
        return u.status.myStatue == "atbf" || u.status.myStatue == "bianca";
    }

    static void enter(Step& step, int self, int ally) {
        Unit& u = unit(step, ally);
        u.status.affected("bianca", unit(step, self).damage, u.damage, u.moveEnergy);
        step.schedule(effectFor(EffectKind::Aura, u.side, self, {}, unitTarget(step.state, ally)), kLasting);
        Event& e = step.emit(EventKind::StatusChanged);
        e.unit = ally;
        e.other = self;
        e.amount = u.damage;
        e.text = "bianca";
    }
    static void leave(Step& step, int self, int ally) {
        Unit& u = unit(step, ally);
        u.status.disAffected("bianca", unit(step, self).damage, u.damage, u.moveEnergy);
        std::erase_if(step.state.effects, [&](const Effect& e) {
            return e.unit == self && e.kind == EffectKind::Aura && e.target.unit == ally;
        });
        Event& e = step.emit(EventKind::StatusChanged);
        e.unit = ally;
        e.other = self;
        e.amount = u.damage;
        e.text = "biancaEnded";
    }
};

// --- Grace ---

class GraceAbility : public SliderAbility {
  public:
    // The volley: one shot at every enemy unit, castle part and house on the target's row; the
    // attack ends here and the shots land while the attack phase goes on.
    void hitFrame(Step& step, int self, const Effect& strike) const override {
        const Unit& g = unit(step, self);
        if (g.attackFinish) return;
        for (Cell c : row(step.state, strike.target.cell.z)) {
            const Target t = enemyAt(step.state, g.side, c);
            if (t.kind == Target::Kind::None) continue;
            step.schedule(effectFor(EffectKind::Shot, g.side, self, {}, t, c), ticks::kLauncherShotFlight);
            Event& e = step.emit(EventKind::ShotFired);
            e.unit = self;
            e.from = g.at;
            e.to = c;
        }
        step.finishAttack(self);
    }

    // A shot whose target has gone or is dying strikes nothing.
    void landed(Step& step, int self, const Effect& shot) const override {
        Event& e = step.emit(EventKind::ShotLanded);
        e.unit = self;
        e.to = shot.cell;
        const Unit& g = unit(step, self);
        const Target now = step.state.targetAt(shot.cell);
        if (now.kind != shot.target.kind || now.unit != shot.target.unit || !step.state.isEnemy(g.side, now))
            return;
        step.strike(now, g.damage, self);
    }

    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& g = unit(s, self);
        return lowestOfCells(s, g.side, row(s, t.cell.z), g.damage);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 50 * enemiesAround(s, unit(s, self).side, goal);
    }

  private:
    static std::vector<Cell> row(const BattleState& s, int z) {
        std::vector<Cell> out;
        for (int x = 0; x <= s.cubeX; ++x)
            out.push_back({x, z});
        return out;
    }
};

} // namespace

TT_RULES_ABILITY(Bianca, BiancaAbility)
TT_RULES_ABILITY(Grace, GraceAbility)

void linkQueens() {}

} // namespace tt::toys
