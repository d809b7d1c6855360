#pragma once
// The battle's turn cycle as one state machine: the phase, the side in turn, and the few marks a phase
// carries (a local request to end the move phase, the attack order driven here, each side's idle
// turn). Every change is one of the operations below; an operation that does not fit the phase changes
// nothing and answers false. No World: the hub owns one and feeds it the relayed calls' decisions, the
// referee judges calls against its snapshot, and tests drive it through the same operations.
//
//   Waiting   --start-->          Placement
//   Placement --beginTurn(red)--> Moves(red)
//   Moves(s)  --closeMoves-->     Attacks(s)
//   Attacks(s)--beginTurn(~s)-->  Moves(~s)
//   any but Ended --end-->        Ended (keeps the side in turn and whether its move phase had ended)
//   any but Ended --hold-->       Held  (a stage, the tutorial, holds the battle: nobody acts)
//   Held      --resume(s)-->      Moves(s)

#include <string>

#include "rules/board.h"

namespace tt {

enum class Phase {
    Waiting,   // before the battle starts
    Placement, // both sides place at once
    Moves,     // the side in turn moves, aims and fires
    Attacks,   // the side in turn's units attack, one after another
    Ended,     // a castle fell or drains, or the turn limit was reached
    Held,      // a stage holds the battle ("stop"): no side acts and no pending turn start takes over
};

// Dispute: a relayed call came for a tick this client had already run (a broken peer); the boards can
// no longer be the same, so the match ends with no result.
enum class EndCause { None, Castle, TurnLimit, Dispute };

struct TurnSnapshot {
    Phase phase = Phase::Waiting;
    Side inTurn = Side::None; // in Moves and Attacks (and Ended, the side whose turn it was)
};

class TurnCycle {
  public:
    // --- operations ---
    // This client asks for the start once (the handshake and a direct caller may both ask).
    bool askStart();
    bool start(); // the placement opens
    bool
    beginTurn(Side s);    // a side's move phase: red after the placement, each side after the other's attacks
    bool askCloseMoves(); // this client asks to end the move phase (once, before the call comes back)
    bool closeMoves();    // the move phase has ended: the attacks follow
    bool startAttackOrder();  // this client drives the attack order (once per attack phase)
    bool finishAttackOrder(); // no unit is left to attack
    bool end(EndCause why);   // the match is over; the first cause stays
    void acted(Side s);       // the side did something this turn: its next turn gets the full time
    // A stage (the tutorial) holds the battle where it stands: no side is in turn, an attack order
    // stops, and no turn start or move-phase end is taken until the stage resumes it.
    bool hold();
    // The held battle goes on as the start of `s`'s move phase.
    bool resume(Side s);
    // Goes on through the cycle's own steps (start, red's turn, closing moves, the other side's turn)
    // until `phase` with `inTurn` (None: either side) is reached; false if it cannot be (Ended, or an
    // earlier phase). For stages and benchmarks that begin mid-match.
    bool advanceTo(Phase phase, Side inTurn = Side::None);

    // --- reads ---
    Phase phase() const { return phase_; }
    Side inTurn() const { return inTurn_; }
    TurnSnapshot snapshot() const { return {phase_, inTurn_}; }
    bool ended() const { return phase_ == Phase::Ended; }
    EndCause endCause() const { return cause_; }
    bool startAsked() const { return startAsked_; }
    // The move phase of the current turn has ended (also once the match ended in the attacks).
    bool movesClosed() const { return phase_ == Phase::Attacks || (ended() && before_ == Phase::Attacks); }
    bool attackOrderRunning() const { return orderRunning_; }
    // Input is held: the move phase is being closed, or attacks are still to come.
    bool attacking() const;
    bool idle(Side s) const;         // nothing done yet this turn (or in the side's last turn)
    bool idleLastTurn(Side s) const; // the side's previous turn passed with nothing done
    bool held() const { return phase_ == Phase::Held; }
    // "" before the start, "all" in the placement, "stop" while held, else the word of the side in turn.
    std::string word() const;

    friend bool operator==(const TurnCycle&, const TurnCycle&) = default;

  private:
    Phase phase_ = Phase::Waiting;
    Phase before_ = Phase::Waiting; // the phase the match ended in
    Side inTurn_ = Side::None;
    EndCause cause_ = EndCause::None;
    bool startAsked_ = false;
    bool closeAsked_ = false;
    bool orderRunning_ = false;
    bool orderDone_ = false;
    bool idle_[2] = {false, false};
    bool idleBefore_[2] = {false, false};
};

} // namespace tt
