// Benchmarks of the back-end store on each database, measured through the client as the game calls it.
//   backend_store_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The PostgreSQL cases run in a schema of their own (dropped afterwards) on the server TT_BENCH_PG
// names (a libpq "key=value" connection string, e.g. "host=127.0.0.1 port=5432 user=tt dbname=bench");
// without it they are skipped.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "services/backend/client.h"
#include "services/backend/pg_driver.h"
#include "services/backend/sqlite_service.h"

namespace {

namespace fs = std::filesystem;

enum class Store { Sqlite, Postgres };

std::string benchPostgres() {
    const char* s = std::getenv("TT_BENCH_PG");
    return s ? s : "";
}

struct Bench {
    fs::path dir;
    std::string schema;
    std::unique_ptr<backend::sql::PgDb> admin;
    std::unique_ptr<backend::SqliteService> service;
    std::unique_ptr<backend::Client> client;
    std::string userInfo, userTicket, userWindow, toy, toyCastle;

    explicit Bench(Store store) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("tt_backend_bench_" + std::to_string(rd()));
        backend::SqliteOptions o;
        o.folder = dir;
        if (store == Store::Postgres) {
            schema = "tt_bench_" + std::to_string(rd());
            admin = std::make_unique<backend::sql::PgDb>(benchPostgres());
            admin->exec("CREATE SCHEMA " + backend::sql::ident(schema));
            o.postgres = benchPostgres() + " options='-csearch_path=" + schema + "'";
            o.openPostgres = backend::sql::openPostgres;
        }
        o.seed = 1;
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        o.log = [](const std::string&) {};
        service = std::make_unique<backend::SqliteService>(o);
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
        if (admin) admin->exec("DROP SCHEMA " + backend::sql::ident(schema) + " CASCADE");
        std::error_code ec;
        fs::remove_all(dir, ec);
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

} // namespace

BENCHMARK_MAIN();
