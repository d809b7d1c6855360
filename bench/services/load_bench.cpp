// The load test's simulated players, as long and as many as asked: two toytactics-backend processes
// on one PostgreSQL database and two toytactics-rooms processes on one Redis, every player signing
// up, writing and reading its rows, making three-row transactions and playing a relayed match. Prints
// p50/p99 per operation and every fault found; exits 1 when there was one.
//   TT_TEST_PG=... TT_TEST_REDIS=host:port load_bench --players 200 --transactions 50 --seconds 60
// (the servers scripts/test.sh starts for the tests will do). --kill kills one back end mid-run.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "tests/services/load_driver.h"

int main(int argc, char** argv) {
    loadtest::Settings s;
    s.transactions = 50;
    s.calls = 200;
    s.limit = std::chrono::seconds(3600);
    s.backendExe = TT_BACKEND_EXE;
    s.roomsExe = TT_ROOMS_EXE;
    double seconds = 0;
    CLI::App app("Simulated players against two back-end and two relay processes.", "load_bench");
    app.add_option("--players", s.players, "players at once (default 200)")->check(CLI::Range(2, 60000));
    app.add_option("--transactions", s.transactions,
                   "three-row transactions per player, at least (default 50)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--matches", s.matches, "relayed matches, two players each (default 100)")
        ->check(CLI::Range(0, 30000));
    app.add_option("--calls", s.calls, "relayed calls per player of a match (default 200)")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--seconds", seconds, "go on making transactions this long (default 0: just the count)")
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--loops", s.loops, "event loops the players share (default 4)")->check(CLI::Range(1, 64));
    app.add_flag("--kill", s.killBackend, "SIGKILL one back end once half of the transactions are in");
    app.add_option("--backend", s.backendExe, "the toytactics-backend executable");
    app.add_option("--rooms", s.roomsExe, "the toytactics-rooms executable");
    CLI11_PARSE(app, argc, argv);
    s.seconds = seconds;
    const char* pg = std::getenv("TT_TEST_PG");
    const char* redis = std::getenv("TT_TEST_REDIS");
    if (!pg || !*pg || !redis || !*redis) {
        std::cerr << "load_bench: set TT_TEST_PG (a libpq connection string) and TT_TEST_REDIS (host:port)\n";
        return 2;
    }
    s.redis = redis;
    s.folder = std::filesystem::temp_directory_path() / ("tt_load_bench_" + std::to_string(::getpid()));
    const loadtest::Outcome out = loadtest::run(s);
    std::cout << s.players << " players, " << s.matches << " matches of " << s.calls << " calls each\n"
              << out.report();
    for (const auto& f : out.faults)
        std::cout << "fault: " << f << "\n";
    return out.faults.empty() ? 0 : 1;
}
