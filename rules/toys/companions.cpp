// What the toys leave on the board: Esteban's fire tile, Zeki's puppet, the tombs, the boar, the dogs
// and Matthew's afterimages (their rules are with their makers; here are the pieces that outlive a
// single attack).
//
// Esteban. Ranged (shot at 33 ticks, landing a shot's flight later): the landing strikes what the attack
// named
//   and lays a fire tile on the target's tile, whatever the strike found, with int(0.4 x his damage).
//   The fire burns at the next four turn starts of either side: a house on the tile or an enemy unit
//   takes the damage, a castle part makes a castle hit. Then it goes out. A second fire on a burning
//   tile burns beside the first, each for its own four turn starts.
//
// Zeki. A scripted puppet with no stats of its own: it glides on a move order (3 tiles a second, no
//   range shown) and never joins the attack order, since its attack does nothing and would never end.
//   A castle attack order only turns it toward the castle.
//
// Tombs (Gili, Jerome, Rudolph): a tomb is the unit itself in another state (lives, locks, a counter of
//   turn changes), not a separate record: it is hashed with the unit.

#include "rules/ability.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

class EstebanAbility : public SliderAbility {
  public:
    static constexpr float kFireShare = 0.4f;
    static constexpr int kBurns = 4;

    void landed(Step& step, int self, const Effect& shot) const override {
        if (!shotLands(step, self, shot)) return;
        // The fire goes where the shot was aimed, whatever the blow found there, beside any fire
        // already burning there.
        const Unit& u = unit(step, self);
        const int damage = share(u.damage, kFireShare);
        step.state.fires.push_back(Fire{shot.target.cell, u.side, damage, kBurns});
        Event& fire = used(step, self, "fire");
        fire.to = shot.target.cell;
        fire.amount = damage;
        step.finishAttack(self);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int scan) const override {
        return scan - 10 * enemiesAround(s, s.units[static_cast<std::size_t>(self)].side, goal);
    }
};

// Zeki is a scripted puppet: his attack would do nothing and never end, so he never joins the order.
class ZekiAbility : public SliderAbility {
  public:
    void enabled(Step& step, int self) const override { unit(step, self).lockAttack = true; }
    void attack(Step& step, int self, const Target&) const override { step.finishAttack(self); }
};

} // namespace

TT_RULES_ABILITY(Esteban, EstebanAbility)
TT_RULES_ABILITY(Zeki, ZekiAbility)

void linkCompanions() {}

} // namespace tt::toys
