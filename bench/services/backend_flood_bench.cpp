// Another client's calls while the network back end is flooded with sign-ups (each a memory-hard
// password hash of a good fraction of a second). Goal: their median latency stays under 5 ms.
//   backend_flood_bench --benchmark_counters_tabular=true
// "limits off" floods with the credential-call limits disabled, so that every sign-up really hashes:
// what it measures is that hashing holds neither the store's lock nor the workers other calls need.
// "limits on" is the server as it runs, where a flood from one address soon answers "429".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "services/backend/net_server.h"
#include "services/backend/net_service.h"
#include "services/backend/sqlite_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void floodedLatency(benchmark::State& state, bool limits) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("tt_backend_flood_" + std::to_string(rd()));
    {
        backend::SqliteOptions o;
        o.folder = dir;
        o.seed = 1;
        o.log = [](const std::string&) {};
        if (!limits) o.credentialCallsPerConnection = o.credentialCallsPerAddress = 0;
        backend::SqliteService store(o); // interactive hashing cost, as deployed
        backend::NetworkServerSettings s;
        s.port = 0;
        backend::NetworkServer server(store, s);
        const std::uint16_t port = server.start();
        backend::NetworkServiceSettings ns;
        ns.port = port;
        ns.callTimeout = std::chrono::seconds(60);

        backend::NetworkService honest(ns);
        backend::Reply up =
            honest.call({backend::op::kCustomSignUp, "", {{"id", "honest"}, {"password", "honest-pass"}}});
        const std::string session = up.tokens.session.reveal();
        honest.call({backend::op::kInsertRow, session, {{"table", "userInfo"}}});

        std::atomic<bool> stop{false};
        std::atomic<int> signUps{0};
        std::vector<std::thread> flood;
        for (int f = 0; f < 4; ++f)
            flood.emplace_back([&, f] {
                backend::NetworkService n(ns);
                for (int i = 0; !stop; ++i) {
                    backend::Reply r = n.call({backend::op::kCustomSignUp,
                                               "",
                                               {{"id", "flood" + std::to_string(f) + "_" + std::to_string(i)},
                                                {"password", "flood-pass"}}});
                    if (r.ok()) ++signUps;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the flood under way

        std::vector<double> ms;
        bool even = false;
        for (auto _ : state) {
            // Alternately a call that needs no row and one that reads the store under its lock.
            const auto t0 = Clock::now();
            backend::Reply r =
                (even = !even) ? honest.call({backend::op::kServerStatus, "", {}})
                               : honest.call({backend::op::kReadOwnRows, session, {{"table", "userInfo"}}});
            const double took = std::chrono::duration<double>(Clock::now() - t0).count();
            if (!r.ok()) state.SkipWithError(("honest call failed: " + r.status).c_str());
            state.SetIterationTime(took);
            ms.push_back(took * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop = true;
        for (auto& t : flood)
            t.join();
        server.stop();
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            state.counters["median_ms"] = ms[ms.size() / 2];
            state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
            state.counters["max_ms"] = ms.back();
        }
        state.counters["flood_signups"] = signUps.load();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_OtherClientDuringSignUpFlood_LimitsOff(benchmark::State& state) {
    floodedLatency(state, false);
}
void BM_OtherClientDuringSignUpFlood_LimitsOn(benchmark::State& state) {
    floodedLatency(state, true);
}
BENCHMARK(BM_OtherClientDuringSignUpFlood_LimitsOff)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OtherClientDuringSignUpFlood_LimitsOn)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// A login's time for an unknown ID and for a known ID with a wrong password: the same, so the time
// does not tell which IDs exist.
void loginTime(benchmark::State& state, bool known) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("tt_backend_login_" + std::to_string(rd()));
    {
        backend::SqliteOptions o;
        o.folder = dir;
        o.log = [](const std::string&) {};
        backend::SqliteService store(o);
        store.call({backend::op::kCustomSignUp, "", {{"id", "known"}, {"password", "right-pass"}}});
        for (auto _ : state) {
            backend::Reply r = store.call({backend::op::kCustomLogin,
                                           "",
                                           {{"id", known ? "known" : "unknown"}, {"password", "wrong"}}});
            benchmark::DoNotOptimize(r);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
void BM_LoginUnknownId(benchmark::State& state) {
    loginTime(state, false);
}
void BM_LoginKnownIdWrongPassword(benchmark::State& state) {
    loginTime(state, true);
}
// Four tries each: a fifth failure would lock the known account.
BENCHMARK(BM_LoginUnknownId)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginKnownIdWrongPassword)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
