#pragma once
// The ability protocol on the battle state: how a toy's behaviour answers the engine's operations, as
// functions of the state. An Ability holds no data of its own (one instance serves every unit of its
// toy); what a unit remembers lives on its Unit (flags, marks, status) and what is under way lives in
// the state's effects. Each operation gets the Step it runs in and the unit's id.
//
// The state calls, for a unit `self`:
//   enabled        once, when the unit is placed: set hook flags and marks
//   attack         its turn in the attack order found `target` (Kind::None: nothing in reach). Start
//                  the attack: schedule its hit frame (melee) or release (ranged), or end it at once
//   hitFrame       an Effect of kind Strike came due: a melee toy applies its blow and ends the
//                  attack; a ranged toy lets its shot fly (a Shot effect)
//   landed         an Effect of kind Shot came due: the projectile lands; apply the blow, end the attack
//   move           a paid move put the unit on `to` (already its cell): schedule its arrival
//   arrived        its Walk effect came due
//   react          the unit took a hit while its `react` flag is set (`attacker`: -1 when none)
//   turnChange     each turn change, while `termAct` is set (and the unit may attack, or lies as a tomb)
//   turnStart      each side's turn start, while `endTermAct` is set
//   death          a lethal hit: release what the unit holds; the death clip is the state's
//   effectDue      an Effect of kind Ability (or another kind the toy scheduled itself) came due
//   settle         after every applied call and every tick, once the rest of it is done: what a toy
//                  keeps true of the board as a whole (an aura) is brought up to date here, so no
//                  order of that call's or tick's other steps can change it
//   targetScore    the score of one attack candidate; the state keeps the best and draws among ties
//   placeScore     the score of a destination for the computer opponent; `scan` is what the target
//                  scan left for the same cell
// Every attack that `attack` starts must end exactly once through Step::finishAttack: at once without
// a target, at the hit frame (melee), at the landing (ranged). A unit's death ends its open attack
// itself; a hit frame or landing that finds no attack open does nothing.

#include <string_view>

#include "rules/battle_state.h"

namespace tt {

class Ability {
  public:
    virtual ~Ability() = default;

    virtual void enabled(Step& step, int self) const;
    virtual void attack(Step& step, int self, const Target& target) const;
    virtual void hitFrame(Step& step, int self, const Effect& strike) const;
    virtual void landed(Step& step, int self, const Effect& shot) const;
    // The template is the walker's path walk, tile by tile round what stands in the way.
    virtual void move(Step& step, int self, Cell from, Cell to) const;
    virtual void arrived(Step& step, int self, const Effect& walk) const;
    virtual void react(Step& step, int self, int attacker) const;
    virtual void turnChange(Step& step, int self) const;
    virtual void turnStart(Step& step, int self) const;
    virtual void death(Step& step, int self) const;
    virtual void effectDue(Step& step, int self, const Effect& effect) const;
    virtual void settle(Step& step, int self) const;
    virtual int targetScore(const BattleState& state, int self, const Target& candidate) const;
    virtual int placeScore(const BattleState& state, int self, Cell goal, int scan) const;

  protected:
    // Shared forms the toys pick from.
    // The template blow: the unit's damage on what the attack is aimed at, if it is still there.
    static void blow(Step& step, int self, const Target& target);
    // Score: the lives this hit would take (the smaller of the target's lives and the damage).
    static int lowestOf(const BattleState& state, int self, const Target& candidate);
    // `base` plus `perEnemy` for every enemy unit in the 3 x 3 block around `goal`.
    static int neighbourhood(const BattleState& state, int self, Cell goal, int base, int perEnemy);
    // Whether the unit's toy attacks through a projectile (the toy table's `ranged`).
    static bool ranged(const BattleState& state, int self);
    // The unit is on its way to `to` (already its cell) and arrives `duration` ticks from now.
    static void startWalk(Step& step, int self, Cell to, long duration);
};

// Pawn and king toys: a path walk, tile by tile. Every target scores 0 (a random draw among all in
// reach); a destination is worth the damage less 10 for each enemy around it.
class WalkerAbility : public Ability {
  public:
    int placeScore(const BattleState& state, int self, Cell goal, int scan) const override;
};

// Rook, bishop, queen and knight toys: one straight glide. A target is worth the lives the hit would
// take; a destination keeps the target scan's score.
class SliderAbility : public Ability {
  public:
    void move(Step& step, int self, Cell from, Cell to) const override;
    int targetScore(const BattleState& state, int self, const Target& candidate) const override;
    int placeScore(const BattleState& state, int self, Cell goal, int scan) const override;
};

// The effects toys and calls schedule, made in one expression. `effectFor`: of `kind` for the unit
// `unit` (-1: a castle's) of `side`, named `step`, aimed at `target`, on `cell`, carrying `amount`.
// `unitEffect`: the same for a unit of the state, on its own side. A repeat count is set after.
Effect effectFor(EffectKind kind, Side side, int unit, std::string_view step = {}, const Target& target = {},
                 Cell cell = {}, int amount = 0);
Effect unitEffect(const BattleState& s, int self, EffectKind kind, std::string_view step = {},
                  const Target& target = {}, Cell cell = {}, int amount = 0);
// A unit of the state as an attack's target, on the cell it stands on.
Target unitTarget(const BattleState& s, int unit);

// The ability of a toy: the one registered for its name, else the base behaviour of its move style
// (walker for pawns and kings, slider for the others).
const Ability& abilityOf(std::string_view toy);

// Registers a toy's ability (the toys' own files do this once, at start-up, through
// TT_RULES_ABILITY). A second registration for the same toy replaces the first. The ability must
// outlive every state (a static instance).
void registerAbility(std::string_view toy, const Ability& ability);

} // namespace tt

// In a toy's own file: `TT_RULES_ABILITY(Adam, AdamAbility)` registers one static AdamAbility for
// "Adam" at start-up. (Linked as a static library, an object file nothing refers to is dropped with its
// registration: a toys' table that refers to each file keeps them.)
#define TT_RULES_ABILITY(toyName, AbilityType)                                                               \
    namespace {                                                                                              \
    const AbilityType k##toyName##Ability{};                                                                 \
    const bool k##toyName##Registered = (::tt::registerAbility(#toyName, k##toyName##Ability), true);        \
    }
