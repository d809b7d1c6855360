#pragma once
// A logged battle played again on the battle state alone: no World, no scene. The state is built from
// the log's header (decks, races, castle levels, seed, rules) and the stat book; every logged call is
// applied at the start of the tick it took effect at, in the log's order; then the clock runs on until
// the match ends (or a while after the last call, when the log stops before the end).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/battle_state.h"
#include "rules/call_log.h"
#include "rules/stat_book.h"
#include "rules/tally.h"

namespace tt {

struct StateReplay {
    BattleState final;
    std::uint64_t digest = 0;              // the final state's hash
    std::vector<std::uint64_t> tickHashes; // the state's hash after each tick (when asked for)
    MatchOutcome outcome;
    SideTally tally[2]; // red, blue: what the result is judged from
    int applied = 0;    // calls the state applied
    int skipped = 0;    // calls the state has no part in (heartbeats, digests, obstacle layout...)
    std::vector<std::string> refusals; // "tick 240 MovingToy: why", for calls the state refused
    // A computer match whose logged computer calls differ from what the computer plays on the state:
    // why, at the first difference ("" when they agree). The replay stops there: the log is refused.
    std::string computerMismatch;
};

// `tickHashes`: keep the state's hash after every tick, to find where two runs part. Hashing the whole
// state each tick costs more than stepping it: a replay that wants only the end leaves it off.
// `lastTick`: the last tick the clients are known to have run (a record that ends mid-battle: the tick
// both players' heartbeats cover); the replay runs no tick past it. -1: the log ran to its end, and the
// clock runs on until the match ends, at most ticks::kRunOnAfterLog past the last call.
// `onTick`: shown the state and what happened after every tick, to compare it with another run's tick by
// tick.
StateReplay replayState(const CallLog& log, const StatBook& book, bool tickHashes = true, long lastTick = -1,
                        const std::function<void(const BattleState&, const Events&)>& onTick = {});
// The battle's own calls, which no player and no computer decides: the placement's end, and the turn
// starts and targets older clients sent (`retiredCall`; the state makes them itself). In direct play
// they are logged as made at once, like the computer's calls, but they are no computer move.
bool battlesOwnCall(std::string_view name);
// Side s's tally off a state: units received and left (unplaced plus on the board), castle lives.
// `received`: the units the side's deck brought to the battle, where the caller knows them (a log's
// header); -1 counts them off the board, where a unit an ability raised again (a tomb) is a second one.
SideTally tallyOf(const BattleState& state, Side s, int received = -1);
// A call's arguments as the relay and the log carry them.
rooms::Args argsOf(const BattleCall& call);
// The computer's call as a log keeps it: applied at the start of the tick after the one it was sent in.
LoggedCall loggedComputerCall(long sentAt, const BattleCall& call);
// The logged call as the state applies it (booleans and floats as whole numbers).
BattleCall battleCallOf(const LoggedCall& call);
// "digest 0123456789abcdef ticks 8123 end castle winner red castles 1200 0" (one line).
std::string describe(const StateReplay& r);

} // namespace tt
