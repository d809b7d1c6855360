#pragma once
// Seeded relayed matches from placement to the end, on real clocks: random decks from every toy, random
// races and castle levels, scripted touches on both sides (placements, moves, castle shots with and
// without a move while the volley flies, end-turn and idle turns, give-ups and, where asked, a player
// quitting mid-match), the whole battle state of both clients compared at every tick, and the end
// digests. Used by the CI test and the bench run.

#include <cstdint>
#include <string>

#include "tests/battle/support/hub_match.h"

namespace tt::testing {

struct StressConfig {
    const char* name;
    FrameClock red, blue;
    int delay;
    // Set: both decks field this toy in most slots (a focused match around one ability).
    const char* toy = nullptr;
    // A player may quit the match from the 7th turn on (about one turn in four); the other keeps
    // playing alone to the end.
    bool leaving = false;
};

struct StressResult {
    bool ended = false;     // both clients ended the match (the one still playing, after a leaving)
    Side left = Side::None; // the side whose player quit
    // How it ended (red's board): "castle", "give-up", "out-of-units", "turn-limit" or "dispute".
    std::string endKind;
    bool desynced = false; // some compared board differed
    bool disputed = false; // the end-of-match digests did not agree
    int errors = 0;        // error lines in either log
    int turns = 0;
    long ticksCompared = 0;
    int stalls = 0;         // a client held by the tick gate for more than a second
    double longestHold = 0; // seconds
    std::string log;        // the call log of red (of the client still playing, after a leaving)
    std::string endDigest;
    bool replayAgrees = false; // the replay of that log ended with that client's digest
    std::string detail;        // the first difference, or what went wrong
    std::string record;        // the room's record, as the relay hands it over once the players leave
    DeckSpec decks[2];         // red's and blue's
};

// One match; `maxTurn` bounds its length.
StressResult stressMatch(uint64_t seed, const StressConfig& clocks, int maxTurn);

} // namespace tt::testing
