// Rook toys of the first set: Baba's cage, James's shields.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

// Baba: a hit from an enemy unit standing on one of the eight tiles around him cages it, while he
// holds no cage and is not locked himself: the captive is move- and attack-locked for as long as the
// cage stands. The cage opens (the locks lifted) once Baba is no longer beside the captive or falls
// below one life, and it is gone without lifting anything once the captive dies. A watch checks this
// at every tick and locks the captive again, so a lock some other effect lifted (a hit that stands a
// crouching rook up, a mark that lets go) is back on the next tick, the same on every copy.
class BabaAbility : public AnyTargetSliderAbility {
  public:
    enum Mark { kCaptive /* unit id + 1 */ };
    static constexpr int kNearBonusAbove = 300; // an enemy hitting this hard is worth caging
    static constexpr float kNearBonusShare = 0.2f;

    void enabled(Step& step, int self) const override { unit(step, self).react = true; }

    void react(Step& step, int self, int attacker) const override {
        const Unit& b = unit(step, self);
        if (attacker < 0 || attacker == self || b.lockAttack || b.marks[kCaptive] != 0) return;
        const Unit& a = unit(step, attacker);
        if (!a.onBoard() || a.side == b.side || !beside(b.at, a.at)) return;
        // The cage closes only on an attacker alone on its tile: Adam on his own house goes free.
        if (step.state.cell(a.at).house) return;
        unit(step, self).marks[kCaptive] = attacker + 1;
        lock(step, attacker);
        Event& e = used(step, self, "cage");
        e.other = attacker;
        e.to = a.at;
        step.schedule(
            unitEffect(step.state, self, EffectKind::Ability, "cage", unitTarget(step.state, attacker)), 1);
    }

    void effectDue(Step& step, int self, const Effect& e) const override {
        if (e.step != "cage") return;
        const Unit& b = unit(step, self);
        const int captive = b.marks[kCaptive] - 1;
        if (captive < 0) return;
        const Unit& c = unit(step, captive);
        if (!c.alive()) {
            open(step, self, false);
            return;
        }
        if (!b.onBoard() || b.lives < 1 || !beside(b.at, c.at)) {
            open(step, self, true);
            return;
        }
        lock(step, captive);
        step.schedule(e, 1);
    }

    void move(Step& step, int self, Cell from, Cell to) const override {
        SliderAbility::move(step, self, from, to);
        const int captive = unit(step, self).marks[kCaptive] - 1;
        if (captive >= 0 && !beside(to, unit(step, captive).at)) open(step, self, true);
    }

    void death(Step& step, int self) const override {
        const int captive = unit(step, self).marks[kCaptive] - 1;
        if (captive >= 0) open(step, self, unit(step, captive).alive());
    }

    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        const Unit& b = s.units[static_cast<std::size_t>(self)];
        int w = b.damage;
        for (Cell c : blockCells(s, goal)) {
            const Target t = enemyAt(s, b.side, c);
            if (t.kind != Target::Kind::Unit) continue;
            w -= 5;
            const int d = s.units[static_cast<std::size_t>(t.unit)].damage;
            if (d > kNearBonusAbove) w += share(d, kNearBonusShare);
        }
        return w;
    }

  private:
    static void lock(Step& step, int captive) {
        Unit& c = unit(step, captive);
        c.lockAttack = true;
        c.lockMove = true;
    }
    static void open(Step& step, int self, bool unlock) {
        const int captive = unit(step, self).marks[kCaptive] - 1;
        unit(step, self).marks[kCaptive] = 0;
        cancelStep(step, self, "cage");
        if (unlock && captive >= 0) {
            unit(step, captive).lockAttack = false;
            unit(step, captive).lockMove = false;
        }
        Event& e = used(step, self, "cageOpened");
        e.other = captive;
    }
};

// James: counts every turn change that reaches him; at a turn change of his own side with the count at
// 3 or more, every ally on the eight tiles around him that carries no marker of his gets one, and the
// count starts from 0. The marker parks the ally's lives (see Unit::guardLives): the next hit or heal
// changes nothing and breaks it. An ally shielded otherwise (Zaza) still gets one. Present from the
// first turn change, he shields at his side's second turn change and then at every second one.
class JamesAbility : public AnyTargetSliderAbility {
  public:
    static constexpr int kEvery = 3;
    enum Mark { kCount };

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }

    void turnChange(Step& step, int self) const override {
        Unit& j = unit(step, self);
        ++j.marks[kCount];
        if (j.marks[kCount] < kEvery || endingSide(step.state) != j.side) return;
        j.marks[kCount] = 0;
        Event& e = used(step, self, "shield");
        e.to = j.at;
        for (Cell c : blockCells(step.state, j.at)) {
            const int ally = allyAt(step.state, j.side, c);
            if (ally < 0 || ally == self || unit(step, ally).guardLives >= 0) continue;
            Unit& a = unit(step, ally);
            a.guardLives = a.lives;
            a.lives = kGuardedLives;
            a.shield = true;
            Event& s = step.emit(EventKind::StatusChanged);
            s.unit = ally;
            s.text = "shield";
        }
    }

    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, s.units[static_cast<std::size_t>(self)].damage, -50);
    }
};

} // namespace

TT_RULES_ABILITY(Baba, BabaAbility)
TT_RULES_ABILITY(James, JamesAbility)

void linkRooks() {}

} // namespace tt::toys
