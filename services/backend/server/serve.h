#pragma once
// The back-end network server's command line and run (toytactics-backend): its executable's main calls
// this with the referee that settles matches (built where the battle's rules are linked in).

#include <memory>

#include "services/backend/referee.h"

namespace backend {

// Parses the command line, serves until SIGINT or SIGTERM and returns the exit code.
int serveBackend(int argc, char** argv, std::shared_ptr<MatchReferee> referee);

} // namespace backend
