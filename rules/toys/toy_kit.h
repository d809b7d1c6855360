#pragma once
// What the toys' abilities share on the battle's state: the square of cells around a cell, the enemy
// count every "so much per enemy around the destination" score is built on, the lives a hit would take
// (the lowest-of score), and the area strikes (a block, one cell) with the castle hit once however
// many of its parts the area holds.
//
// "What stands on a cell" is what an attack there would hit: a house first, then a living unit, then
// a castle part (BattleState::targetAt), and it is an enemy as the state's own target search judges it.

#include "rules/ability.h"
#include "rules/battle_state.h"

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace tt::toys {

// A unit of the state by its id.
inline Unit& unit(Step& step, int id) {
    return step.state.units[static_cast<std::size_t>(id)];
}
inline const Unit& unit(const BattleState& s, int id) {
    return s.units[static_cast<std::size_t>(id)];
}

// An AbilityUsed event of the unit, named `text`.
Event& used(Step& step, int self, std::string_view text);

// Calls f(cell) for every on-board cell of the square of `radius` around `c`, column by column
// (dx -radius .. radius outer, dz inner). Radius 1 is the 3 x 3 block, its centre included.
void forSquare(const BattleState& s, Cell c, int radius, const std::function<void(Cell)>& f);
inline void forBlock(const BattleState& s, Cell c, const std::function<void(Cell)>& f) {
    forSquare(s, c, 1, f);
}

// The target on `c` when it is the enemy of `mine` (a unit, a house or a castle part of the other
// side); Kind::None otherwise.
Target enemyAt(const BattleState& s, Side mine, Cell c);
// The living ally of `mine` standing on `c` (not a house, not a castle, not hidden), or -1.
int allyAt(const BattleState& s, Side mine, Cell c);

// Enemy units of `mine` on the square of `radius` around `goal`, the goal included; houses and castle
// parts do not count.
int enemiesAround(const BattleState& s, Side mine, Cell goal, int radius = 1);

// What an enemy target would lose to a hit of `damage`: the smaller of its lives (the castle's, the
// house's, the unit's) and the damage; -1 when it is no enemy target.
int lowestOf(const BattleState& s, Side mine, const Target& t, int damage);
// The lowest-of values summed over cells, each cell's enemy once (castle parts each count).
int lowestOfCells(const BattleState& s, Side mine, const std::vector<Cell>& cells, int damage);

// A blow of `damage` from `unit` on the enemy standing on `c`; castle parts are collected in
// `castleHit` so that the caller hits the castle once. Returns whether something was hit.
bool strikeCell(Step& step, int unit, Cell c, int damage, bool& castleHit);
// strikeCell on every cell of `cells` in order, then the castle once if any of them held a part.
void strikeCells(Step& step, int unit, const std::vector<Cell>& cells, int damage);
// The 3 x 3 block's cells around `c`, on the board, in block order.
std::vector<Cell> blockCells(const BattleState& s, Cell c);

// One of the eight tiles around (diagonals included), not the tile itself.
inline bool beside(Cell a, Cell b) {
    const int dx = a.x - b.x, dz = a.z - b.z;
    return !(dx == 0 && dz == 0) && dx >= -1 && dx <= 1 && dz >= -1 && dz <= 1;
}

// The side whose move phase a turn change ends (the side in turn when the hooks run).
Side endingSide(const BattleState& s);

// Drops the unit's own timed steps of that name (Ability effects).
void cancelStep(Step& step, int unit, std::string_view name);
// Whether the unit has an effect of that kind (and, for Ability effects, that step) under way.
bool hasEffect(const BattleState& s, int unit, EffectKind kind, std::string_view name = {});

// The due tick of a lasting record (whom a toy has poisoned, a cage): it never comes due by itself;
// its toy drops it.
inline constexpr long kLasting = std::numeric_limits<long>::max() / 2;

// Lives below half the first lives, compared as the scene does in floats (exactly half is not below).
inline bool belowHalf(const Unit& u) {
    return static_cast<float>(u.firstLives) * 0.5f > static_cast<float>(u.lives);
}

// A further strike, shot or leap inside the open attack (Walter, Rania, a chain): the unit's next
// target from where it stands now, its attack started again; the attack ends here when nothing is in
// reach. Answers whether a follow-up started.
bool followUp(Step& step, int self);
// After a strike or a landing of a toy with a few follow-ups a phase (Walter, Rania): one more, while
// the unit has used fewer than `most` (counted in its mark `mark`) and may still attack; otherwise its
// attack ends here.
void followUpOrFinish(Step& step, int self, int mark, int most);

// A slider that scores every target in reach alike (0), as the walkers do: its pick among them is
// drawn, not the one its blow would hurt most (Baba, Bianca, Edgar, James, Neal, Tailor, Yaro).
class AnyTargetSliderAbility : public SliderAbility {
  public:
    int targetScore(const BattleState&, int, const Target&) const override { return 0; }
};

// A slider whose blow falls on an area drawn from where it stands toward its target (Sabrina's line,
// Ryan's and Justin's sweeps): at the hit frame every enemy in the area is struck, the castle once,
// and the attack ends; a target is worth the lives the area's blows would take.
class AreaSliderAbility : public SliderAbility {
  public:
    void hitFrame(Step& step, int self, const Effect& strike) const override;
    int targetScore(const BattleState& s, int self, const Target& target) const override;

  protected:
    // The area's cells, on the board, for a unit on `from` aiming at `target`.
    virtual std::vector<Cell> area(const BattleState& s, Cell from, Cell target) const = 0;
};

// The template landing's first half: the shot lands (ShotLanded) and, while the attack is still
// open, its blow falls on what the shot was aimed at. Answers whether the attack was open.
bool shotLands(Step& step, int self, const Effect& shot);

// The cells on the line from `from` through `through`, stepping by their difference as it is (not
// shortened): steps first .. last (0 is `from`, 1 `through`), on the board only.
std::vector<Cell> lineCells(const BattleState& s, Cell from, Cell through, int first, int last);

// Whole-number share of an amount, as the abilities take it (truncated toward zero).
inline int share(int amount, float part) {
    return static_cast<int>(static_cast<float>(amount) * part);
}

} // namespace tt::toys
