// Ranged pawn toys: Rania's three shots, Jerome's tomb.
//
// Both shoot: the shot leaves at the hit frame of the ranged clip, 33 ticks (0.55 s) after the
// attack starts, and lands when its arc comes down: from the launcher one unit above the body, over
// an apex 2.5 above the board, on an arc clock twice the scene's (the state's kShotFlight). The damage
// comes at the landing, on what the attack named when it started.
//
// Rania. At most three shots in one attack phase: after a landing that leaves her alive, unlocked
//   and not finished, with fewer than three shots made, she searches again and shoots the next
//   target the attack order gives her; the third landing, or a search that finds nothing, ends her
//   attack once. Her turn-change hook resets the count. Each shot is its own effect under way, so a
//   target order that comes while the previous shot flies is the next shot, not the end of this one.
//
// Jerome. His first lethal hit leaves a tomb: he stays on his tile with int(0.5 x his first lives)
//   as lives and first lives, locked out of the attack order, still his side's target. The third
//   turn change with the tomb standing (either side's) raises him with int(0.7 x his first lives);
//   a lethal hit on the tomb removes him for good, at once, without a death clip. The same tomb
//   lives every time (taken once, from his loaded stats).

#include "rules/ability.h"
#include "rules/toys/tomb.h"
#include "rules/toys/toy_kit.h"
#include "rules/toys/toys.h"

namespace tt::toys {

namespace {

class RaniaAbility : public WalkerAbility {
  public:
    static constexpr int kFollowUps = 2; // three shots in a phase
    enum Mark { kShots };

    void enabled(Step& step, int self) const override { unit(step, self).termAct = true; }
    void turnChange(Step& step, int self) const override { unit(step, self).marks[kShots] = 0; }

    // Each shot is its own effect under way: the next one starts only after this one has landed.
    void landed(Step& step, int self, const Effect& shot) const override {
        if (shotLands(step, self, shot)) followUpOrFinish(step, self, kShots, kFollowUps);
    }
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, s.units[static_cast<std::size_t>(self)].damage, -30);
    }
};

class JeromeAbility : public WalkerAbility {
  public:
    void enabled(Step& step, int self) const override { tomb::enabled(step, self); }
    void death(Step& step, int self) const override { tomb::death(step, self); }
    void turnChange(Step& step, int self) const override { tomb::turnChange(step, self); }
    int placeScore(const BattleState& s, int self, Cell goal, int) const override {
        return neighbourhood(s, self, goal, s.units[static_cast<std::size_t>(self)].damage, -30);
    }
};

} // namespace

TT_RULES_ABILITY(Rania, RaniaAbility)
TT_RULES_ABILITY(Jerome, JeromeAbility)

void linkRangedPawns() {}

} // namespace tt::toys
