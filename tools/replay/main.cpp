// toytactics-replay LOG: plays a logged battle again and prints its final digest and result.
// Exit 0 when replayed (and, when the log records the clients' final digest, the replay agrees with
// it), 1 when it differs, 2 when the log cannot be read or replayed.
#include <fstream>
#include <iostream>

#include "tools/replay/battle_replay.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: toytactics-replay LOG\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "toytactics-replay: cannot open " << argv[1] << "\n";
        return 2;
    }
    std::string error;
    const auto log = tt::readCallLog(in, error);
    if (!log) {
        std::cerr << "toytactics-replay: " << argv[1] << ": " << error << "\n";
        return 2;
    }
    const tt::ReplayResult r = tt::replayBattle(*log);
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
