// How the back-end store's throughput grows with the threads that run its calls, on SQLite and on
// PostgreSQL (TT_BENCH_PG, a libpq "key=value" connection string; the cases run in a schema of their
// own, dropped afterwards): 1, 2, 4 and 8 workers, each its own player, for a few seconds each,
// the three-row transaction (a match's settlement) and the read of a player's four rows. Then
// 10,000 reads of four rows on one thread, PostgreSQL against SQLite. Each figure with its goal.
//   backend_workers_bench [seconds per case, default 3]
#include <sodium.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "services/backend/client.h"

namespace {

using Clock = std::chrono::steady_clock;

using benchstore::benchPostgres;

struct Player {
    std::unique_ptr<backend::Client> client;
    std::vector<backend::RowRead> rows; // its four rows
};

// A fresh store with `connections` connections and `players` players with their rows.
struct Store {
    benchstore::Place place;
    std::unique_ptr<backend::SqliteService> service;
    std::vector<Player> players;

    Store(bool postgres, int connections, int playerCount) : place(postgres) {
        place.options.connections = connections;
        service = std::make_unique<backend::SqliteService>(place.options);
        for (int i = 0; i < playerCount; ++i) {
            Player p;
            p.client = std::make_unique<backend::Client>(*service);
            backend::Client& c = *p.client;
            const std::string name = "bench" + std::to_string(i);
            c.initialize();
            c.storeTokens(c.customSignUp(name, "bench-pass"));
            c.createNickname(name);
            for (const char* table : {"userInfo", "userTicket", "toy", "toyCastle"})
                p.rows.push_back({table, c.insertRow(table, {}).json["inDate"], ""});
            c.insertRow("userWindow", {{"Nick", name}});
            players.push_back(std::move(p));
        }
    }
    ~Store() {
        players.clear();
        service.reset();
    }
};

enum class Work { Settle, Read };

// Calls a second with `workers` threads, each calling for its own player for `seconds`; -1 when a
// call failed.
double throughput(bool postgres, Work work, int workers, double seconds) {
    Store s(postgres, workers, workers);
    std::atomic<long> calls{0};
    std::atomic<bool> failed{false};
    std::barrier start(workers + 1);
    std::vector<std::thread> threads;
    const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            Player& p = s.players[static_cast<std::size_t>(w)];
            start.arrive_and_wait();
            const auto end = Clock::now() + span;
            long n = 0;
            while (Clock::now() < end) {
                const backend::Reply r =
                    work == Work::Settle
                        ? p.client->settleMatch("m" + std::to_string(w) + "-" + std::to_string(n), "win",
                                                {true, true, false}, "", backend::Json::array())
                        : p.client->transactionRead(p.rows);
                if (!r.ok()) {
                    std::fprintf(stderr, "a call failed: %s %s\n", r.status.c_str(), r.message.c_str());
                    failed = true;
                    break;
                }
                ++n;
            }
            calls += n;
        });
    start.arrive_and_wait();
    const auto t0 = Clock::now();
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    return failed ? -1 : static_cast<double>(calls.load()) / elapsed;
}

void scaling(bool postgres, Work work, double seconds, const char* goal) {
    const char* store = postgres ? "PostgreSQL" : "SQLite";
    const char* what = work == Work::Settle ? "three-row transactions" : "reads of four rows";
    double one = 0;
    for (int workers : {1, 2, 4, 8}) {
        const double rate = throughput(postgres, work, workers, seconds);
        if (workers == 1) one = rate;
        std::printf("%-10s %-22s %d workers: %9.0f calls/s  %5.2fx one worker's%s%s\n", store, what, workers,
                    rate, one > 0 ? rate / one : 0.0, workers == 8 ? "  goal: " : "",
                    workers == 8 ? goal : "");
        std::fflush(stdout);
    }
}

// Seconds for 10,000 reads of a player's four rows, one after another.
double tenThousandReads(bool postgres) {
    Store s(postgres, 1, 1);
    Player& p = s.players.front();
    const auto t0 = Clock::now();
    for (int i = 0; i < 10000; ++i)
        if (!p.client->transactionRead(p.rows).ok()) return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const bool postgres = !benchPostgres().empty();
    if (!postgres) std::printf("TT_BENCH_PG is not set: the PostgreSQL cases are skipped\n");
    std::printf("machine: %u hardware threads, load average now: ", std::thread::hardware_concurrency());
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("%.1f %.1f %.1f", load[0], load[1], load[2]);
    std::printf("\n");
    if (postgres) {
        scaling(true, Work::Settle, seconds, ">= 4x one worker's");
        scaling(true, Work::Read, seconds, ">= 4x one worker's");
    }
    // SQLite writes one transaction at a time whatever the workers; its readers go side by side.
    scaling(false, Work::Settle, seconds, "none (SQLite has one writer at a time)");
    scaling(false, Work::Read, seconds, ">= 4x one worker's");
    const double sqlite = tenThousandReads(false);
    std::printf("10,000 reads of four rows: SQLite %.3f s\n", sqlite);
    if (postgres) {
        const double pg = tenThousandReads(true);
        std::printf("10,000 reads of four rows: PostgreSQL %.3f s = %.2fx SQLite's  goal: <= 2x\n", pg,
                    sqlite > 0 ? pg / sqlite : 0.0);
    }
    return 0;
}
