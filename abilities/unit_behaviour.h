#pragma once
// The protocol every toy fights through, and the two shared handler sets.
//
// A unit behaviour sits on the unit's move object beside its chess component; nothing calls it
// directly. The battle hub, the chess component, the ranged shot and the computer opponent reach it
// only by named operations:
//   "nullTarget", "saveTarget"(target), "attack"  the target relay, in that order
//   "animAttack"                                  the hit frame of the body's attack clip
//   "Hitted"(target)                              the launcher's landing (ranged toys)
//   "move"(tile)                                  a paid move order, on every client
//   "checkWeight"(candidate), "placeWeight"(tile) scores for the target choice and the computer
//   "react"(attacker), "termAct", "endTermAct"    the hooks whose flags the toy sets on its `toy`
//   "death"                                       a lethal hit, or the body's removal
// Every attack that "attack" starts ends exactly once: `attackFinish` set, then one AttackTime() of
// the hub — at once without a target, at the hit frame (melee), at the landing (ranged). A hit frame
// or a landing with no attack open does nothing, and a unit whose attack was already ended by its own
// death does not hand the phase on a second time.
//
// UnitBehaviour holds the shared fields and handlers; WalkerToy (pawn and king toys: the path walk)
// and SliderToy (rook, bishop, queen and knight toys: one straight glide) add the move. A toy's own
// behaviour derives from one of them and replaces what its ability changes.

#include "battle/attack_step.h"
#include "engine/component.h"
#include "engine/handle.h"

#include <string>

namespace tt {

class BattleHub;
class CastleHub;
class ChessPiece;
class HouseHub;
class toy;

class UnitBehaviour : public eng::Component, public AttackStepState {
  public:
    eng::Ref<tt::BattleHub> BattleHub;
    eng::ObjectRef toy; // the unit body (template)
    eng::Ref<tt::toy> myInfo;
    eng::ObjectRef targetEn; // what the current attack is aimed at
    eng::Ref<tt::toy> enemyInfo;
    eng::Ref<tt::CastleHub> CastleHub; // the enemy castle
    eng::Ref<tt::HouseHub> HouseHub;   // the house the current attack is aimed at
    float mWalkingSpeed = 2.5f;
    eng::Ref<ChessPiece> chessTile; // the chess component on the same object
    eng::ObjectRef launcher;        // ranged toys: the launcher object carrying `shooter`
    std::string toyName;            // the deck-slot name whose stats the unit loads

    void enabled() override;

    virtual void nullTarget();
    virtual void saveTarget(eng::Object* en);
    virtual void attack();
    virtual void animAttack();
    virtual void Hitted(eng::Object* target);
    virtual void move(eng::Object* tile) = 0;
    virtual void death();
    virtual void checkWeight(eng::Object* en);
    virtual void placeWeight(eng::Object* goal);

    bool attackOpen() const { return attackOpen_; }
    // A strike, shot or leap of the open attack runs here (not between two steps, not dead), or the
    // unit is still on its way to the tile a move put it on.
    bool stepUnderWay() const override;
    virtual bool travelling() const { return false; }

    TT_OPS(UnitBehaviour, eng::Component, TT_OP(nullTarget), TT_OP(saveTarget), TT_OP(attack),
           TT_OP(animAttack), TT_OP(Hitted), TT_OP(move), TT_OP(death), TT_OP(checkWeight),
           TT_OP(placeWeight))

  protected:
    // Toy-specific steps after the shared enabling: hook flags, routines, sounds.
    virtual void setup() {}

    // The template hit on what `enemyName` names: the enemy castle, else the enemy unit of that name,
    // else the house. A target that is gone takes nothing.
    void strike(int damage);
    // Ends the open attack: attackFinish and one AttackTime(), unless the unit's death already did.
    void finishAttack();
    // The open attack ends with the unit's death, which has already moved the attack order on: nothing
    // of it is under way any more, whatever still stands on the tile (a tomb).
    void dropOpenAttack() { attackOpen_ = betweenSteps_ = false; }
    // The enemy unit body of that name under attackPot, or nullptr.
    eng::Object* enemyBody(const std::string& name) const;
    // Score forms.
    void weightZero() const;
    void weightLowestOf(eng::Object* en);
    // `base` plus `perEnemy` for each enemy unit in the 3 x 3 block around the goal tile.
    void weightNeighbourhood(eng::Object* goal, int base, int perEnemy) const;
    // The tile a move order names, or nullptr (logged) when it is no board tile.
    eng::Object* destination(eng::Object* tile) const;
    // Puts the move object on the destination at rest height.
    void standOn(eng::Object& dest);
    // The target search for a follow-up inside the open attack (another strike, shot or leap): every
    // client runs it on the same board at the same tick, and it gives one order or ends the attack.
    void followUpSearch();

    bool attackOpen_ = false;
    bool betweenSteps_ = false; // a step ended and the next order is due; cleared by the next order
};

// Pawn and king toys: the body walks the path that movingTile finds. Scores: every target 0; a
// destination is worth the unit's damage less 10 for each enemy unit around it.
class WalkerToy : public UnitBehaviour {
  public:
    void move(eng::Object* tile) override;
    void placeWeight(eng::Object* goal) override;
};

// Rook, bishop, queen and knight toys: the body glides straight to the move object. Scores: a target
// is worth the lives this hit would take (the smaller of its lives and the damage); a destination
// keeps the score the target scan left.
class SliderToy : public UnitBehaviour {
  public:
    void move(eng::Object* tile) override;
    void checkWeight(eng::Object* en) override;
    void placeWeight(eng::Object* goal) override;
    bool gliding() const { return moveToy.running(); }
    bool travelling() const override { return gliding(); }

  protected:
    void setup() override;
    // Sets the body's "Run" while gliding; toys with a mount or a companion run it too.
    virtual void running(bool on);
    eng::Routine moving();
    eng::Routine moveToy;
    float snapDistance = 0.06f;     // closer than this the body is put on the move object
    bool showRangeOnArrival = true; // a scripted piece (Zeki) has no range to show
};

} // namespace tt
