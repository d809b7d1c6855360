#pragma once
// The computer's seat at a battle it does not own: the scene's battle (or a replay of it) hands it the
// calls it applied, in order, with their ticks, and asks at every tick start for the computer's calls
// that take effect then. The seat keeps a battle state of its own, built from the match's header and fed
// every applied call as the headless replay feeds it, so the computer decides on the state alone; at
// each moment it acts (the placement's opening, the start of its move phase) it asks computerCalls once
// and hands the calls out tick by tick.

#include <cstddef>
#include <vector>

#include "rules/battle_state.h"
#include "rules/call_log.h"
#include "rules/computer/computer_player.h"
#include "rules/stat_book.h"

namespace tt {

// Whether the state is at a moment the computer plays: its first deployment in the placement, or its
// own move phase.
bool computerActs(const BattleState& state);

class ComputerSeat {
  public:
    explicit ComputerSeat(BattleSetup setup) : state_(std::move(setup)) {}
    ComputerSeat(const CallLog& header, const StatBook& book) : ComputerSeat(setupOf(header, book)) {}

    // Cells the board blocks for good (the map's obstacles) that the match's header does not carry.
    void block(Cell c);
    // The computer's calls taking effect at tick `now`: first every call of `log` not seen yet is applied
    // at the start of its own tick (all of them are before `now`), and the clock runs up to `now`.
    std::vector<BattleCall> callsAt(long now, const CallLog& log);

    const BattleState& state() const { return state_; }

  private:
    void runTo(long tick);
    void look();

    BattleState state_;
    std::size_t seen_ = 0;
    bool acting_ = false;
    std::vector<TimedCall> planned_; // in order; each takes effect the tick after its sending
    std::size_t next_ = 0;
};

} // namespace tt
