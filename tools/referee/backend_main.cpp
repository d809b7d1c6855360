// toytactics-backend: serves the back-end store to game clients over WebSocket (see
// services/backend/server/serve.cpp and --help), settling matches by replaying them.
#include "services/backend/server/serve.h"
#include "settlement/replay_referee.h"

int main(int argc, char** argv) {
    return backend::serveBackend(argc, argv, tt::replayReferee());
}
