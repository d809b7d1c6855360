#pragma once
// A logged battle played again headless: a World of its own built from the log's header (decks,
// races, castle levels, the battle's seed), the log's calls applied at their ticks, run to the end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle/match_result.h"
#include "rules/board.h"
#include "rules/call_log.h"
#include "rules/stat_book.h"

namespace tt {

class BattleHub;

struct ReplayResult {
    bool ok = false;
    std::string error;  // why it could not be replayed
    std::string digest; // the final board's digest, as the clients compute it
    long ticks = 0;
    bool ended = false;
    std::string cause; // "castle", "turn limit" or "" (not ended)
    Side winner = Side::None;
    int castleLives[2] = {};               // red, blue
    SideTally tally[2];                    // red, blue: what the result screen judges (when ended)
    std::vector<std::uint64_t> tickHashes; // the battle state after each tick (BattleHub::stateHash)
};

// `scratch`: a folder for the World's data (made and removed here); empty: one under the temp folder.
// `tickHashes`: keep the battle's hash after every tick, to find where two runs part; hashing the
// board each tick costs more than a judge that wants only the end can spare.
// `lastTick`: the last tick the clients are known to have run (a record that ends mid-battle); the
// replay runs no tick past it. -1: the battle runs on until it ends, as after the log's last call.
// `onTick`: shown the hub after every frame of the battle, to compare the scene's board with another
// run's tick by tick (the state's replay, in bench/rules/state_differential).
ReplayResult replayBattle(const CallLog& log, const std::filesystem::path& scratch = {},
                          bool tickHashes = true, long lastTick = -1,
                          const std::function<void(const BattleHub&)>& onTick = {});
// "digest 0123... ticks 8123 end castle winner red castles 1200 0" (one line).
std::string describe(const ReplayResult& r);

// The stat book of the seed charts this build plays with, for the battle state's replay: seeded and
// read once per process. nullptr, with `error` set, when the charts cannot be seeded.
const StatBook* seededStatBook(std::string* error = nullptr);

} // namespace tt
