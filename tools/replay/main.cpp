// toytactics-replay [--state] LOG: plays a logged battle again and prints its final digest and result.
// Without --state on a headless World (the scene's battle), with --state on the battle state alone.
// Exit 0 when replayed (and, when the log records the clients' final digest, the World's replay agrees
// with it), 1 when it differs, 2 when the log cannot be read or replayed.
#include <fstream>
#include <iostream>
#include <string_view>

#include "rules/replay_state.h"
#include "tools/replay/battle_replay.h"

namespace {

// The state's replay, its numbers from the seed records of this build.
int replayOnState(const tt::CallLog& log) {
    std::string failure;
    const tt::StatBook* book = tt::seededStatBook(&failure);
    if (!book) {
        std::cerr << "toytactics-replay: the stat records could not be seeded: " << failure << "\n";
        return 2;
    }
    const tt::StateReplay r = tt::replayState(log, *book, /*tickHashes=*/false);
    if (!r.computerMismatch.empty()) {
        std::cerr << "toytactics-replay: the log's computer moves are not the computer's: "
                  << r.computerMismatch << "\n";
        return 1;
    }
    std::cout << describe(r) << "\n";
    for (const std::string& why : r.refusals)
        std::cerr << "toytactics-replay: refused at " << why << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool onState = argc == 3 && std::string_view(argv[1]) == "--state";
    if (argc != 2 && !onState) {
        std::cerr << "usage: toytactics-replay [--state] LOG\n";
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path);
    if (!in) {
        std::cerr << "toytactics-replay: cannot open " << path << "\n";
        return 2;
    }
    std::string error;
    const auto log = tt::readCallLog(in, error);
    if (!log) {
        std::cerr << "toytactics-replay: " << path << ": " << error << "\n";
        return 2;
    }
    if (onState) return replayOnState(*log);
    const tt::ReplayResult r = tt::replayBattle(*log, {}, /*tickHashes=*/false);
    if (!r.ok) {
        std::cerr << "toytactics-replay: " << r.error << "\n";
        return 2;
    }
    std::cout << describe(r) << "\n";
    if (!log->endDigest.empty() && log->endDigest != r.digest) {
        std::cerr << "toytactics-replay: the clients ended with digest " << log->endDigest << "\n";
        return 1;
    }
    return 0;
}
