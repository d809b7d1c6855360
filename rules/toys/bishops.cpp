// Bishop toys: Neal's rage, Baxter's splash, Tailor's heal shot, Yaro's poison, Jefferson's spear.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

// Neal: the first hit that leaves him below half his first lives enrages him for good: his damage
// doubles once, and from then his blow slashes the 3 x 3 block around himself (each enemy unit and
// house once, the castle once) instead of the one target.
class NealAbility : public AnyTargetSliderAbility {
  public:
    enum Mark { kEnraged };

    void enabled(Step& step, int self) const override { unit(step, self).react = true; }

    void react(Step& step, int self, int) const override {
        Unit& n = unit(step, self);
        if (n.marks[kEnraged] != 0 || !belowHalf(n)) return;
        n.marks[kEnraged] = 1;
        n.damage *= 2;
        used(step, self, "rage");
    }

    void hitFrame(Step& step, int self, const Effect& strike) const override {
        const Unit& n = unit(step, self);
        if (n.doing != Doing::Attacking) return;
        if (n.marks[kEnraged] == 0)
            step.strike(strike.target, n.damage, self);
        else
            strikeCells(step, self, blockCells(step.state, n.at), n.damage);
        step.finishAttack(self);
    }

    // Calm he keeps clear of crowds; enraged every enemy thing around is one more slash.
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        const Unit& n = unit(s, self);
        if (n.marks[kEnraged] == 0) return neighbourhood(s, self, goal, n.damage, -10);
        int w = scan;
        for (Cell c : blockCells(s, goal))
            if (enemyAt(s, n.side, c).kind != Target::Kind::None) w += n.damage;
        return w;
    }
};

// Baxter: his shot splashes where it lands: every enemy unit and house on the 3 x 3 block around the
// tile his target stood on when he let fly, the castle once.
class BaxterAbility : public SliderAbility {
  public:
    void landed(Step& step, int self, const Effect& shot) const override {
        const Unit& b = unit(step, self);
        if (b.doing != Doing::Attacking) return;
        strikeCells(step, self, blockCells(step.state, shot.target.cell), b.damage);
        step.finishAttack(self);
    }
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& b = unit(s, self);
        return lowestOfCells(s, b.side, blockCells(s, t.cell), b.damage);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 5 * enemiesAround(s, unit(s, self).side, goal);
    }
};

// Tailor: his attack is a melee blow. At every turn change that reaches him he aims a heal shot at
// the most wounded unit of his side within two tiles, himself included (ties to the lowest column,
// then the lowest row); it lands a shot's flight later and heals by his damage, capped at first
// lives, if the unit is still his side's. It is no attack and ends none; a new heal shot replaces
// one still in the air.
class TailorAbility : public AnyTargetSliderAbility {
  public:
    static constexpr int kReach = 2;

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }

    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (unit(step, self).doing != Doing::Attacking) return;
        step.strike(strike.target, unit(step, self).damage, self);
        step.finishAttack(self);
    }

    void turnChange(Step& step, int self) const override {
        const Unit& t = unit(step, self);
        int missing = 0;
        const int patient = mostWounded(step.state, t.side, t.at, missing);
        if (patient < 0) return;
        cancelStep(step, self, "heal");
        const Target aim = unitTarget(step.state, patient);
        step.schedule(unitEffect(step.state, self, EffectKind::Ability, "heal", aim),
                      ticks::kLauncherShotFlight);
        Event& ev = step.emit(EventKind::ShotFired);
        ev.unit = self;
        ev.other = patient;
        ev.to = aim.cell;
        ev.text = "heal";
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.step != "heal") return;
        const Unit& p = unit(step, e.target.unit);
        if (p.alive() && p.side == unit(step, self).side)
            step.healUnit(e.target.unit, unit(step, self).damage);
    }

    // The computer sends him where the most lives are missing around.
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        int missing = 0;
        mostWounded(s, unit(s, self).side, goal, missing);
        return missing > 0 ? missing : scan;
    }

  private:
    static int mostWounded(const BattleState& s, Side side, Cell at, int& missing) {
        missing = 0;
        int best = -1;
        forSquare(s, at, kReach, [&](Cell c) {
            const int ally = allyAt(s, side, c);
            if (ally < 0) return;
            const Unit& u = unit(s, ally);
            if (u.firstLives - u.lives > missing) {
                missing = u.firstLives - u.lives;
                best = ally;
            }
        });
        return best;
    }
};

// Yaro: at every turn change that reaches him he poisons each enemy on the eight tiles around him he
// has not poisoned before (the status "pos", a tenth of his damage), then every unit he has poisoned
// whose status is still "pos" takes a quarter of his damage. His death lifts one stack from each.
// Whom he has poisoned is a lasting record of his, one per unit.
class YaroAbility : public AnyTargetSliderAbility {
  public:
    static constexpr float kMarkShare = 0.1f;
    static constexpr float kHitShare = 0.25f;

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }

    void turnChange(Step& step, int self) const override {
        const Unit& y = unit(step, self);
        const int mark = share(y.damage, kMarkShare);
        Event& e = used(step, self, "poison");
        e.to = y.at;
        for (Cell c : blockCells(step.state, y.at)) {
            const Target t = enemyAt(step.state, y.side, c);
            if (t.kind != Target::Kind::Unit || poisoned(step.state, self, t.unit)) continue;
            Unit& v = unit(step, t.unit);
            v.status.affected("pos", mark, v.damage, v.moveEnergy);
            step.schedule(unitEffect(step.state, self, EffectKind::Ability, "poisoned", t), kLasting);
        }
        const int hit = share(unit(step, self).damage, kHitShare);
        for (int v : victims(step.state, self))
            if (unit(step, v).alive() && unit(step, v).status.myStatue == "pos") step.hitUnit(v, hit, -1);
    }

    void death(Step& step, int self) const override {
        for (int v : victims(step.state, self)) {
            Unit& u = unit(step, v);
            if (u.onBoard() && u.status.myStatue == "pos")
                u.status.disAffected("pos", 1, u.damage, u.moveEnergy);
        }
        cancelStep(step, self, "poisoned");
    }

    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, unit(s, self).damage, 20);
    }

  private:
    static bool poisoned(const BattleState& s, int self, int victim) {
        for (const Effect& e : s.effects)
            if (e.unit == self && e.step == "poisoned" && e.target.unit == victim) return true;
        return false;
    }
    static std::vector<int> victims(const BattleState& s, int self) {
        std::vector<int> out;
        for (const Effect& e : s.effects)
            if (e.unit == self && e.kind == EffectKind::Ability && e.step == "poisoned")
                out.push_back(e.target.unit);
        return out;
    }
};

// Jefferson: his blow runs on as a spear rush: after the target, the three tiles beyond it on the
// line from him through the target each take the blow (an off-board tile is skipped, the rush goes
// on), and every castle tile on the line is a castle hit of its own.
class JeffersonAbility : public SliderAbility {
  public:
    static constexpr int kRush = 3;

    void hitFrame(Step& step, int self, const Effect& strike) const override {
        const Unit& j = unit(step, self);
        if (j.doing != Doing::Attacking) return;
        const int d = j.damage;
        step.strike(strike.target, d, self);
        for (Cell c : rushCells(step.state, j.at, strike.target.cell)) {
            bool castle = false;
            strikeCell(step, self, c, d, castle);
            if (castle) step.hitCastle(otherSide(j.side), d);
        }
        step.finishAttack(self);
    }
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& j = unit(s, self);
        return std::max(0, Ability::lowestOf(s, self, t)) +
               lowestOfCells(s, j.side, rushCells(s, j.at, t.cell), j.damage);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 5 * enemiesAround(s, unit(s, self).side, goal);
    }

  private:
    // target + n x (target - him), n = 1 .. 3: the line's steps 2 .. 4 from him.
    static std::vector<Cell> rushCells(const BattleState& s, Cell from, Cell target) {
        return lineCells(s, from, target, 2, kRush + 1);
    }
};

} // namespace

TT_RULES_ABILITY(Neal, NealAbility)
TT_RULES_ABILITY(Baxter, BaxterAbility)
TT_RULES_ABILITY(Tailor, TailorAbility)
TT_RULES_ABILITY(Yaro, YaroAbility)
TT_RULES_ABILITY(Jefferson, JeffersonAbility)

void linkBishops() {}

} // namespace tt::toys
