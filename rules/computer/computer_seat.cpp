#include "rules/computer/computer_seat.h"

#include "rules/battle_calls.h"
#include "rules/replay_state.h"

namespace tt {

bool computerActs(const BattleState& s) {
    if (s.outcome.over) return false;
    return (s.cycle.phase() == Phase::Placement && s.unitsToPlace(Side::Blue) > 0) ||
           (s.cycle.phase() == Phase::Moves && s.cycle.inTurn() == Side::Blue);
}

void ComputerSeat::block(Cell c) {
    if (state_.onBoard(c)) state_.cell(c).obstacle = true;
}

void ComputerSeat::look() {
    const bool now = computerActs(state_);
    if (now && !acting_) {
        planned_ = computerCalls(state_);
        next_ = 0;
    }
    // Once its moment is over (the turn ran out, the match ended) what it had still planned is void.
    if (!now) planned_.clear(), next_ = 0;
    acting_ = now;
}

void ComputerSeat::runTo(long tick) {
    while (state_.tick < tick) {
        state_.advance(1);
        look();
    }
}

std::vector<BattleCall> ComputerSeat::callsAt(long now, const CallLog& log) {
    for (; seen_ < log.calls.size(); ++seen_) {
        const LoggedCall& c = log.calls[seen_];
        if (!findCall(c.name)) continue;
        // A call takes effect at the start of its tick: after the tick before it has run.
        runTo(c.tick - 1);
        state_.apply(battleCallOf(c));
        look();
    }
    runTo(now - 1);
    std::vector<BattleCall> due;
    for (; next_ < planned_.size() && planned_[next_].tick + 1 <= now; ++next_)
        if (planned_[next_].tick + 1 == now) due.push_back(planned_[next_].call);
    return due;
}

} // namespace tt
