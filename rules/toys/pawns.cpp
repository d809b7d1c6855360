// Pawn toys: Adam's house, Charlie's counter, Poco's death heal, Zaza's first hit.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toy_ticks.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

// Adam: at the first turn change that reaches him (either side's) a house rises on his tile with
// int(1.5 x his first lives) lives and his side's house tag. It stands first on the tile, so enemy
// target choice sees the house instead of Adam until it falls. Once only: the hook is dropped there,
// whether or not the house could stand (a tile that already holds one keeps it).
class AdamAbility : public WalkerAbility {
  public:
    static constexpr float kHouseShare = 1.5f;
    enum Mark { kTurnsSeen };

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }

    void turnChange(Step& step, int self) const override {
        Unit& u = unit(step, self);
        if (u.marks[kTurnsSeen]++ != 0) return;
        u.termAct = false;
        CellState& c = step.state.cell(u.at);
        if (c.house) return;
        const int lives = share(u.firstLives, kHouseShare);
        c.house = House{u.side, lives, lives};
        Event& e = step.emit(EventKind::HouseBuilt);
        e.unit = self;
        e.side = u.side;
        e.to = u.at;
        e.amount = lives;
    }

    int placeScore(const BattleState& s, int self, Cell, int) const override {
        return s.units[static_cast<std::size_t>(self)].damage;
    }
};

// Charlie: a hit from an enemy unit on one of the eight tiles around him starts a counter at half his
// base damage, unless he is locked or dying, or the attacker is the one he last answered since the
// last turn change. The counter lands at his melee hit frame after the hit (kCounterDelay) on the
// attacker it was started against: a second hit before that tick starts nothing and moves nothing,
// so which hit a client saw first cannot change whom the counter strikes. A counter never ends an
// attack; his own attacks strike at his base damage whatever a counter did meanwhile.
class CharlieAbility : public WalkerAbility {
  public:
    static constexpr float kCounterShare = 0.5f;
    enum Mark { kRealDamage, kLastAnswered /* unit id + 1 */ };

    void enabled(Step& step, int self) const override {
        Unit& u = unit(step, self);
        u.react = true;
        u.termAct = true;
        u.marks[kRealDamage] = u.damage;
    }

    void react(Step& step, int self, int attacker) const override {
        const Unit& u = unit(step, self);
        if (attacker < 0 || attacker == self || !u.alive() || u.lockAttack) return;
        if (u.marks[kLastAnswered] == attacker + 1 || counterPending(step.state, self)) return;
        const Unit& a = unit(step, attacker);
        if (!a.alive() || a.side == u.side || !beside(u.at, a.at)) return;
        unit(step, self).marks[kLastAnswered] = attacker + 1;
        step.schedule(unitEffect(step.state, self, EffectKind::Counter, {}, unitTarget(step.state, attacker),
                                 {}, share(u.marks[kRealDamage], kCounterShare)),
                      step.clipTicks(ticks::kCounterDelay));
        Event& ev = used(step, self, "counter");
        ev.other = attacker;
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.kind != EffectKind::Counter) return;
        if (!unit(step, self).alive()) return; // a counter dies with him
        const Unit& target = unit(step, e.target.unit);
        if (target.alive()) step.hitUnit(e.target.unit, e.amount, self);
    }

    void hitFrame(Step& step, int self, const Effect& strike) const override {
        Unit& u = unit(step, self);
        if (u.doing != Doing::Attacking) return;
        step.strike(strike.target, u.marks[kRealDamage], self);
        step.finishAttack(self);
    }

    void turnChange(Step& step, int self) const override { unit(step, self).marks[kLastAnswered] = 0; }

    int targetScore(const BattleState& s, int self, const Target& t) const override {
        return std::max(0, Ability::lowestOf(s, self, t));
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan + kPerEnemy * enemiesAround(s, s.units[static_cast<std::size_t>(self)].side, goal);
    }

  private:
    static constexpr int kPerEnemy = 5;
    static bool counterPending(const BattleState& s, int self) {
        for (const Effect& e : s.effects)
            if (e.kind == EffectKind::Counter && e.unit == self) return true;
        return false;
    }
};

// Poco: when a Poco dies, every other living Poco of its side is healed to full and gains an attack
// buff of 60 % of the dying Poco's damage. Once per Poco, at the lethal hit.
class PocoAbility : public WalkerAbility {
  public:
    static constexpr float kBuffShare = 0.6f;

    void death(Step& step, int self) const override {
        const Unit& dying = unit(step, self);
        const int buff = share(dying.damage, kBuffShare);
        for (Unit& other : step.state.units) {
            if (other.id == self || other.side != dying.side || other.toy != "Poco" || !other.alive())
                continue;
            step.healUnit(other.id, other.firstLives);
            other.status.affected("atbf", buff, other.damage, other.moveEnergy);
            Event& e = step.emit(EventKind::StatusChanged);
            e.unit = other.id;
            e.amount = buff;
            e.text = "atbf";
        }
    }
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, s.units[static_cast<std::size_t>(self)].damage, -10);
    }
};

// Zaza: she enters behind a shield prop. The first hit on her costs nothing, a lethal one included:
// her lives go back to full, the prop breaks, and from then on she is hit and dies as any unit.
class ZazaAbility : public WalkerAbility {
  public:
    enum Mark { kShieldUsed };

    void enabled(Step& step, int self) const override {
        Unit& u = unit(step, self);
        u.firstLives = u.lives;
        u.shield = u.marks[kShieldUsed] == 0;
        u.react = u.marks[kShieldUsed] == 0;
    }
    void react(Step& step, int self, int) const override {
        Unit& u = unit(step, self);
        if (u.marks[kShieldUsed] != 0 || u.lives == u.firstLives) return;
        u.react = false;
        restore(step, self);
    }
    // A first hit that was lethal even through the shield (she stood at one life) still costs
    // nothing: she stands again at full lives.
    void death(Step& step, int self) const override {
        if (unit(step, self).marks[kShieldUsed] != 0) return;
        Unit& u = unit(step, self);
        u.react = false;
        u.doing = Doing::Idle;
        step.cancel(self, EffectKind::Death);
        restore(step, self);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, s.units[static_cast<std::size_t>(self)].damage, -5);
    }

  private:
    static void restore(Step& step, int self) {
        Unit& u = unit(step, self);
        u.marks[kShieldUsed] = 1;
        u.shield = false;
        u.lives = u.firstLives;
        used(step, self, "shieldBroken");
    }
};

} // namespace

TT_RULES_ABILITY(Adam, AdamAbility)
TT_RULES_ABILITY(Charlie, CharlieAbility)
TT_RULES_ABILITY(Poco, PocoAbility)
TT_RULES_ABILITY(Zaza, ZazaAbility)

void linkPawns() {}

} // namespace tt::toys
