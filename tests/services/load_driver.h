// Simulated players against the servers as they run in production: two toytactics-backend processes
// on one PostgreSQL database and two toytactics-rooms processes sharing their rooms through Redis,
// all on loopback. Each player connects over WebSocket from a loopback address of its own (a crowd
// from many hosts, as the servers' per-address limits expect), signs up, writes its three rows, reads
// them, makes calculated three-row transactions, and plays a relayed match against a player on the
// other relay process. At the end every player's rows are read straight from the database and must
// hold exactly what its committed transactions add up to.
//
// Every transaction is guarded by the count of transactions before it, so a player that lost its
// back end mid-call can send the same transaction again to the other one without applying it twice:
// "409" then means the lost try had committed. A transaction applied in part would show as rows that
// disagree with each other and with the count.
//
// The players run as coroutines on a few event loops, not a thread each. The ctest case (label
// "load") and bench/services/load_bench run this same driver.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace loadtest {

struct Settings {
    int players = 200;
    int transactions = 10; // three-row transactions per player (at least, with `seconds`)
    int matches = 100;     // relayed matches of two players each (at most players / 2)
    int calls = 40;        // relayed calls each player of a match sends
    // > 0: the players go on making transactions this long. They start them together, once every
    // player has signed in and written its rows.
    double seconds = 0;
    // SIGKILL one back-end process when its players are half way through their transactions: they
    // carry on against the other one.
    bool killBackend = false;
    int loops = 4; // event loops (threads) the players share
    // The relay drops calls over its per-client rate, so a player paces its calls at least this far
    // apart.
    std::chrono::microseconds callSpacing{2000};
    std::string backendExe, roomsExe;
    // host:port of the Redis server. The store gets a schema of its own on the PostgreSQL server
    // TT_TEST_PG names (a libpq connection string).
    std::string redis;
    std::filesystem::path folder; // the servers' folders and outputs; removed afterwards
    // A run that has not ended by then is stopped and reported, so that a stuck player cannot hang it.
    std::chrono::seconds limit{240};
};

struct Latency {
    std::string op;
    std::size_t count = 0;
    double p50Ms = 0, p99Ms = 0;
};

struct Outcome {
    // Every fault found, one line each: a failed or 5xx call, a lost connection where none was
    // killed, a relayed call lost or out of order, a player's rows off from its transactions.
    std::vector<std::string> faults;
    std::vector<Latency> latencies; // sign-in apart: password hashing is most of it
    long transactions = 0;          // committed, all players
    long relayedCalls = 0;          // delivered, all players
    int failovers = 0;              // players' calls that lost their back end and went to the other
    long inDoubt = 0;               // transactions whose answer was lost: sent again, settled by their guard
    long committedAtKill = -1;      // transactions in when the back end was killed (-1: none was)
    double seconds = 0;
    std::string report() const; // a table of the latencies and the totals, for a person to read
};

Outcome run(const Settings& settings);

} // namespace loadtest
