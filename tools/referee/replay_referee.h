#pragma once
// The back end's referee (services/backend/referee.h) as the battle's own rules: a relayed match's
// record turned into the battle's call log, set up from the server's rows, and played again headless
// (tools/replay). Built into the servers above the battle; the store itself knows none of it.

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
