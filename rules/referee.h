#pragma once
// The referee of the relayed calls: whether a call may change the board, judged from who sent it and a
// small snapshot of the turn cycle, without a World. The hub asks it first in every handler; a call it
// refuses is dropped with the reason in the log and changes nothing. Both clients hold the same snapshot
// when they judge the same call (see the inbox in battle_hub.h), so they reach the same verdict.

#include <optional>
#include <string>
#include <string_view>

#include "rules/board.h"
#include "rules/turn_cycle.h"

namespace tt {

struct Call {
    std::string_view name;
    Side from = Side::None;  // the sender's side
    bool direct = false;     // this client's own direct call (the computer, the tutorial)
    Side named = Side::None; // the side a call names (GiveUpShoot, MatchDigest, the spawns)
};

// Nothing when the call may go on; otherwise why it is refused. Calls the referee does not know are
// refused.
std::optional<std::string> judge(const Call& call, const TurnSnapshot& board);

} // namespace tt
