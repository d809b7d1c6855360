#pragma once
// `toy`: the state of one battle unit, on its unit body. A unit is two objects that share one name
// ("red<N>" / "blue<N>"): the body (the animated model with this component, a child of its side's
// team root "RedTeam" / "BlueTeam") and the move object (`move`: a child of its board tile, carrying
// the unit behaviour, the chess component and, for walkers, the path walk). This component takes
// hits and heals, faces the target, relays the hit frame of the attack animation to the behaviour and
// removes the unit when its death animation ends. It is data plus reactions, not a base class: each
// unit behaviour keeps a reference to it (`myInfo`).

#include "engine/component.h"
#include "engine/handle.h"
#include "rules/chess_kind.h"

#include <string>

namespace tt {

class toy : public eng::Component {
  public:
    // --- set by the spawner and the stat loader ---
    int TeamDir = 0; // -1 red, +1 blue
    int level = 0;
    int firstLives = 0;
    int lives = 0;
    int damage = 0;
    int moveEnergy = 0;
    int moveDistance = 0;
    int attackDistance = 0;
    eng::ObjectRef move; // the unit move object

    // --- attack state ---
    std::string enemyName;       // "Castle", "House" or the target unit's name
    eng::ObjectRef castleTarget; // kept for the template; nothing reads it
    eng::ObjectRef attackPot;    // the enemy team root
    eng::ObjectRef healthColor;  // the health bar's fill image "guage"
    eng::RoutineHandle AttackLook;
    eng::ObjectRef LookTarget; // what the body keeps facing during an attack
    eng::RoutineHandle damagedCheck;
    eng::RoutineHandle healCheck;
    float livePer = 0; // lives / firstLives after the last change; the bar moves toward it

    // --- sounds (clip names, template values) ---
    std::string weaponSound, spawnSound, attackSound, deathSound, footSound, damagedSound;

    // --- hook flags and locks ---
    bool react = false;      // every hit sends "react" to the move object
    bool termAct = false;    // the hub sends "termAct" at each turn change
    bool endTermAct = false; // the hub sends "endTermAct" at each turn start
    bool tomb = false;
    bool shield = false; // the next hit is absorbed at the cost of one life
    int typel = 0;       // placement class 0..3
    bool lockMove = false;
    bool lockAttack = false;
    int weight = 0; // score written by the behaviour's checkWeight / placeWeight
    bool attackFinish = false;
    CHESS_TYPE c_type = CHESS_TYPE::PAWN;

    // Takes one hit; `attacker` is the attacking unit's body, or nullptr (castle shots, fire, poison).
    void attacked(int damage, eng::Object* attacker);
    void healed(int heal);
    // Turns the body toward LookTarget and keeps it turned until LookTarget is cleared.
    void AttackRotation();

    // Animation events of the body's clips.
    void animAttack();      // hit frame of the attack clip
    void footSoundEffect(); // footfalls of the run clip
    void finishArrow() {}
    void deathEffect(); // end of the death clip: the unit leaves the board
    void DestroyHouse();

    // Whether "death" has been sent for the unit's current death (a lethal hit or the body's removal).
    bool dying() const { return dying_; }

    void enabled() override;
    void destroyed() override;

    TT_OPS(toy, eng::Component, TT_OP(animAttack), TT_OP(footSoundEffect), TT_OP(finishArrow),
           TT_OP(deathEffect), TT_OP(DestroyHouse), TT_OP(healed))

  private:
    // The bar follows the lives: it slides there on the board and is set at once off it.
    void showLives();
    eng::Routine damaged();
    eng::Routine healered();
    eng::Routine AttackRot();
    void die(int damage);
    void faceFlat(eng::Object& target);
    void updateLivePer();

    bool dying_ = false;
};

} // namespace tt
