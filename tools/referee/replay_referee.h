#pragma once
// The back end's referee (services/backend/referee.h) as the battle's own rules: a relayed match's
// record turned into the battle's call log, set up from the server's rows, and played again headless
// (tools/replay). Built into the servers above the battle; the store itself knows none of it.

#include <memory>

#include "services/backend/referee.h"

namespace tt {

std::shared_ptr<backend::MatchReferee> replayReferee();

} // namespace tt
