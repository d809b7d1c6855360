#pragma once
// The back end's referee (services/backend/referee.h) as the battle's own rules: a relayed match's
// record turned into the battle's call log, set up from the server's rows, and played again headless
// (battle_replay.h); a computer match's log checked against the player's rows and the computer's own
// way of drawing its side, then played again, the computer's moves with it. Given to every back end
// above the battle (toytactics-backend, the game's embedded one); the store itself knows none of it.

#include <memory>

#include "rules/call_log.h"
#include "services/backend/referee.h"

namespace tt {

// The battle's timings the matches were played with: the game's own, unless a test plays shorter ones.
struct RefereeRules {
    int placeTime = CallLog{}.placeTime, countTime = CallLog{}.countTime, maxTurn = CallLog{}.maxTurn;
};

std::shared_ptr<backend::MatchReferee> replayReferee(RefereeRules rules = {});

} // namespace tt
