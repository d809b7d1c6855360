// Benchmarks of the back-end store on each database, measured through the client as the game calls it.
//   backend_store_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// With PostgreSQL it first prints the two stores side by side (rounds taken in turn, so that both see
// the same machine): 10,000 reads of four rows and the three-row transaction, each store's median and
// PostgreSQL's ratio to SQLite beside the goal (at most 2x). `--side-by-side` stops after that.
// The PostgreSQL cases run in a schema of their own (dropped afterwards) on the server TT_BENCH_PG
// names (a libpq "key=value" connection string, e.g. "host=127.0.0.1 port=5432 user=tt dbname=bench");
// without it they are skipped.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench_store.h"
#include "services/backend/client.h"

namespace {

enum class Store { Sqlite, Postgres };

using benchstore::benchPostgres;

struct Bench {
    benchstore::Place place;
    std::unique_ptr<backend::SqliteService> service;
    std::unique_ptr<backend::Client> client;
    std::string userInfo, userTicket, userWindow, toy, toyCastle;

    explicit Bench(Store store) : place(store == Store::Postgres) {
        service = std::make_unique<backend::SqliteService>(place.options);
        client = std::make_unique<backend::Client>(*service);
        client->initialize();
        client->customSignUp("bench", "bench-pass");
        client->createNickname("bench");
        userInfo = client->insertRow("userInfo", {}).json["inDate"];
        userTicket = client->insertRow("userTicket", {}).json["inDate"];
        toy = client->insertRow("toy", {}).json["inDate"];
        toyCastle = client->insertRow("toyCastle", {}).json["inDate"];
        userWindow = client->insertRow("userWindow", {{"Nick", std::string("bench")}}).json["inDate"];
    }
    ~Bench() {
        client.reset();
        service.reset();
    }
};

// The battle result's write: three rows, sets mixed with calculated additions, one SQL transaction.
// False (the case skipped) for PostgreSQL without a server to run on.
bool available(benchmark::State& state, Store store) {
    if (store == Store::Sqlite || !benchPostgres().empty()) return true;
    state.SkipWithError("set TT_BENCH_PG to a PostgreSQL connection string to run this case");
    return false;
}

void BM_ThreeRowCalculatedTransaction(benchmark::State& state, Store store) {
    if (!available(state, store)) return;
    Bench b(store);
    // A match's settlement: tickets, wallet and public record in one transaction, each a new match.
    long match = 0;
    for (auto _ : state) {
        backend::Reply r = b.client->settleMatch("bench-" + std::to_string(++match), "win",
                                                 {true, true, false}, "", backend::Json::array());
        if (!r.ok()) state.SkipWithError(r.status.c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_ThreeRowCalculatedTransaction, SQLite, Store::Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ThreeRowCalculatedTransaction, PostgreSQL, Store::Postgres)
    ->Unit(benchmark::kMicrosecond);

// The start-up read: the player's four rows in one transaction read, 10,000 times per iteration.
void BM_TenThousandReadsOfFourRows(benchmark::State& state, Store store) {
    if (!available(state, store)) return;
    Bench b(store);
    const std::vector<backend::RowRead> reads = {{"userInfo", b.userInfo, ""},
                                                 {"userTicket", b.userTicket, ""},
                                                 {"toy", b.toy, ""},
                                                 {"toyCastle", b.toyCastle, ""}};
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            backend::Reply r = b.client->transactionRead(reads);
            if (!r.ok()) state.SkipWithError(r.status.c_str());
            benchmark::DoNotOptimize(r);
        }
    }
}
BENCHMARK_CAPTURE(BM_TenThousandReadsOfFourRows, SQLite, Store::Sqlite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_TenThousandReadsOfFourRows, PostgreSQL, Store::Postgres)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the scheduler kept of some processes: time on a core and time waiting in its run queue, in
// ms (/proc/PID/schedstat), and how often they went to sleep (voluntary switches: each is a wake-up
// later). Read for this process's threads, and for a PostgreSQL server's processes when it runs on
// this machine.
struct Sched {
    double cpuMs = 0, queuedMs = 0, sleeps = 0;
};

Sched schedOf(const std::vector<std::filesystem::path>& procs) {
    Sched out;
    for (const auto& p : procs) {
        std::ifstream stat(p / "schedstat");
        double run = 0, wait = 0;
        if (stat >> run >> wait) {
            out.cpuMs += run / 1e6;
            out.queuedMs += wait / 1e6;
        }
        std::ifstream status(p / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("voluntary_ctxt_switches:")) out.sleeps += std::stod(line.substr(24));
    }
    return out;
}

std::vector<std::filesystem::path> ownThreads() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec))
        out.push_back(e.path());
    return out;
}

// The server processes serving the store's connections (named after its schema), if this machine
// can see them.
std::vector<std::filesystem::path> serverProcesses(const Bench& b) {
    std::vector<std::filesystem::path> out;
    if (b.place.schema().empty()) return out;
    backend::sql::PgDb db(benchPostgres());
    auto st = db.prepare("SELECT pid FROM pg_stat_activity WHERE application_name=?");
    st.bind(1, b.place.schema());
    while (st.step()) {
        const std::filesystem::path p = "/proc/" + std::to_string(st.integer(0));
        if (std::filesystem::exists(p / "schedstat")) out.push_back(p);
    }
    return out;
}

// Rounds of each store in turn; each round's wall time, this process's CPU time and the scheduler's
// figures of this process and of the server's, scaled to `per` calls.
struct Rounds {
    std::vector<double> wall[2], cpu[2];
    std::vector<Sched> client[2], server[2];
};

template <class Call> Rounds inTurn(Bench* stores[2], int rounds, int callsPerRound, double per, Call call) {
    Rounds out;
    const std::vector<std::filesystem::path> servers[2] = {serverProcesses(*stores[0]),
                                                           serverProcesses(*stores[1])};
    auto scaled = [](const Sched& a, const Sched& b, double k) {
        return Sched{(b.cpuMs - a.cpuMs) * k, (b.queuedMs - a.queuedMs) * k, (b.sleeps - a.sleeps) * k};
    };
    for (int r = 0; r < rounds; ++r)
        for (int s = 0; s < 2; ++s) {
            const Sched client0 = schedOf(ownThreads()), server0 = schedOf(servers[s]);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = processCpuMs();
            for (int i = 0; i < callsPerRound; ++i)
                call(*stores[s]);
            const double scale = per / callsPerRound;
            out.wall[s].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() *
                scale);
            out.cpu[s].push_back((processCpuMs() - c0) * scale);
            out.client[s].push_back(scaled(client0, schedOf(ownThreads()), scale));
            out.server[s].push_back(scaled(server0, schedOf(servers[s]), scale));
        }
    return out;
}

Sched medianOf(const std::vector<Sched>& v) {
    std::vector<double> cpu, queued, sleeps;
    for (const Sched& s : v) {
        cpu.push_back(s.cpuMs);
        queued.push_back(s.queuedMs);
        sleeps.push_back(s.sleeps);
    }
    return {median(cpu), median(queued), median(sleeps)};
}

void printSideBySide(const char* what, const char* unit, const Rounds& r, double calls) {
    const double sq = median(r.wall[0]), pg = median(r.wall[1]);
    std::printf("%-40s SQLite %9.2f %s  PostgreSQL %9.2f %s  ratio %5.2fx  goal <= 2x\n", what, sq, unit, pg,
                unit, sq > 0 ? pg / sq : 0.0);
    std::printf("%-40s SQLite %9.2f %s  PostgreSQL %9.2f %s  (this process's CPU)\n", "", median(r.cpu[0]),
                unit, median(r.cpu[1]), unit);
    // A call's share, in microseconds: where PostgreSQL's wall time went beside SQLite's.
    const double us = 1000.0 / calls;
    const Sched c0 = medianOf(r.client[0]), c1 = medianOf(r.client[1]), s1 = medianOf(r.server[1]);
    std::printf("%-40s bench: SQLite CPU %6.1f us, waiting for a core %6.1f us, %4.2f sleeps; PostgreSQL CPU "
                "%6.1f us, waiting %6.1f us, %4.2f sleeps\n",
                "  a call", c0.cpuMs * us, c0.queuedMs * us, c0.sleeps / calls, c1.cpuMs * us,
                c1.queuedMs * us, c1.sleeps / calls);
    if (!r.server[1].empty() && s1.sleeps > 0)
        std::printf("%-40s server: CPU %6.1f us, waiting for a core %6.1f us, %4.2f sleeps (wake-ups)\n", "",
                    s1.cpuMs * us, s1.queuedMs * us, s1.sleeps / calls);
}

// The server's durability, printed beside the figures: a commit's cost hangs on it. SQLite's store
// commits in WAL mode with synchronous=NORMAL (a commit is on disk at the next checkpoint: a power
// cut may lose the last ones, never the file), the promise PostgreSQL makes with fsync on and
// synchronous_commit off; a server with fsync off is a test server, and its figures flatter it.
void printServerSettings() {
    backend::sql::PgDb db(benchPostgres());
    std::string line;
    for (const char* name : {"fsync", "synchronous_commit", "full_page_writes"}) {
        auto st = db.prepare("SELECT current_setting(?)");
        st.bind(1, name);
        st.step();
        line += std::string(line.empty() ? "" : ", ") + name + "=" + st.text(0);
    }
    std::printf("PostgreSQL server: %s%s\n", line.c_str(),
                line.find("fsync=off") != std::string::npos ? "  (a test server: not production-like)" : "");
}

void sideBySide() {
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("machine load %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    printServerSettings();
    Bench sqlite(Store::Sqlite), postgres(Store::Postgres);
    Bench* stores[2] = {&sqlite, &postgres};
    auto readsOf = [](const Bench& b) {
        return std::vector<backend::RowRead>{{"userInfo", b.userInfo, ""},
                                             {"userTicket", b.userTicket, ""},
                                             {"toy", b.toy, ""},
                                             {"toyCastle", b.toyCastle, ""}};
    };
    const std::vector<backend::RowRead> reads[2] = {readsOf(sqlite), readsOf(postgres)};
    const Rounds r = inTurn(stores, 10, 1000, 10000, [&](Bench& b) {
        backend::Reply reply = b.client->transactionRead(reads[&b == &postgres]);
        if (!reply.ok()) std::printf("a read failed: %s\n", reply.status.c_str());
    });
    printSideBySide("10,000 reads of four rows", "ms", r, 10000);
    long match = 0;
    const Rounds t = inTurn(stores, 10, 100, 1, [&](Bench& b) {
        backend::Reply reply = b.client->settleMatch("side-" + std::to_string(++match), "win",
                                                     {true, true, false}, "", backend::Json::array());
        if (!reply.ok()) std::printf("a settlement failed: %s\n", reply.status.c_str());
    });
    printSideBySide("three-row transaction, a call", "ms", t, 1);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bool only = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--side-by-side") == 0) only = true;
    if (!benchPostgres().empty()) sideBySide();
    if (only) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
