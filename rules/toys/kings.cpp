// King toys: Murphy's area strike, Rex's heal.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

// Murphy: at his hit frame every enemy unit and house on the 3 x 3 block around his target's tile
// takes his full damage, one after another in block order (each hit's reactions run before the
// next), and the enemy castle once if the block holds any of its parts. His score for a target is
// the whole block's: the candidate's lowest-of value plus that of every enemy thing on its block (so
// the candidate counts twice, and each castle part once, though the strike hits the castle once).
class MurphyAbility : public WalkerAbility {
  public:
    void hitFrame(Step& step, int self, const Effect& strike) const override {
        if (step.state.units[static_cast<std::size_t>(self)].doing != Doing::Attacking) return;
        Event& e = used(step, self, "ring");
        e.to = strike.target.cell;
        strikeCells(step, self, blockCells(step.state, strike.target.cell),
                    step.state.units[static_cast<std::size_t>(self)].damage);
        step.finishAttack(self);
    }
    int targetScore(const BattleState& s, int self, const Target& t) const override {
        const Unit& u = s.units[static_cast<std::size_t>(self)];
        return std::max(0, Ability::lowestOf(s, self, t)) +
               lowestOfCells(s, u.side, blockCells(s, t.cell), u.damage);
    }
    // The computer reads what the target scan for the same tile left.
    int placeScore(const BattleState&, int, Cell, int scan) const override { return scan; }
};

// Rex: counts every turn change that reaches him, either side's; the one that finds the count at 3
// heals every living ally on the eight tiles around him by 40 % of his damage (capped at their first
// lives) and starts the count again: the 4th, 7th, 10th ... turn change after he was placed.
class RexAbility : public WalkerAbility {
  public:
    static constexpr float kHealShare = 0.4f;
    static constexpr int kHealEvery = 3;
    enum Mark { kCount };

    void enabled(Step& step, int self) const override {
        step.state.units[static_cast<std::size_t>(self)].termAct = true;
    }

    void turnChange(Step& step, int self) const override {
        Unit& u = step.state.units[static_cast<std::size_t>(self)];
        if (u.marks[kCount] == kHealEvery) {
            u.marks[kCount] = 0;
            const int heal = share(u.damage, kHealShare);
            Event& e = used(step, self, "heal");
            e.to = u.at;
            for (Cell c : blockCells(step.state, u.at)) {
                const int ally = allyAt(step.state, u.side, c);
                if (ally >= 0 && ally != self) step.healUnit(ally, heal);
            }
        }
        ++step.state.units[static_cast<std::size_t>(self)].marks[kCount];
    }

    int targetScore(const BattleState& s, int self, const Target& t) const override {
        return std::max(0, Ability::lowestOf(s, self, t));
    }
    // With the heal due at the next turn change he is worth more among fewer enemies.
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        const Unit& u = s.units[static_cast<std::size_t>(self)];
        const int per = healDue(u) ? -100 : -50;
        return scan + per * enemiesAround(s, u.side, goal);
    }
    static bool healDue(const Unit& u) { return u.marks[kCount] == kHealEvery; }
};

} // namespace

TT_RULES_ABILITY(Murphy, MurphyAbility)
TT_RULES_ABILITY(Rex, RexAbility)

void linkKings() {}

} // namespace tt::toys
