// Two hundred players at once against the servers as they are deployed: two back-end processes on
// one PostgreSQL database and two relay processes on one Redis (the ones TT_TEST_PG and TT_TEST_REDIS
// name; scripts/test.sh starts both). Run alone with ctest -L load; bench/services/load_bench runs the
// same players longer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "tests/services/load_driver.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class Load : public ::testing::Test {
  protected:
    loadtest::Settings s;

    void SetUp() override {
        if (env("TT_TEST_PG").empty() || env("TT_TEST_REDIS").empty())
            GTEST_SKIP() << "the load test needs PostgreSQL and Redis: TT_TEST_PG and TT_TEST_REDIS are not "
                            "both set (scripts/test.sh starts both servers and sets them)";
        s.players = 200;
        s.matches = 100;
        s.transactions = 8;
        s.calls = 30;
        s.backendExe = TT_BACKEND_EXE;
        s.roomsExe = TT_ROOMS_EXE;
        s.redis = env("TT_TEST_REDIS");
        s.folder = std::filesystem::temp_directory_path() /
                   ("tt_load_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Runs the players and reports every fault; the latency table goes to the output either way.
    loadtest::Outcome runPlayers() {
        loadtest::Outcome out = loadtest::run(s);
        std::cout << out.report() << std::flush;
        std::string faults;
        for (std::size_t i = 0; i < out.faults.size() && i < 40; ++i)
            faults += out.faults[i] + "\n";
        EXPECT_TRUE(out.faults.empty()) << out.faults.size() << " faults, the first ones:\n" << faults;
        return out;
    }
};

TEST_F(Load, EveryPlayersSumsAreExactAndNoCallFails) {
    const loadtest::Outcome out = runPlayers();
    EXPECT_EQ(out.transactions, static_cast<long>(s.players) * s.transactions);
    EXPECT_EQ(out.relayedCalls, 2L * s.matches * 2 * s.calls);
    EXPECT_EQ(out.failovers, 0);
}

// The other back end takes over the killed one's players; the database shows whole transactions
// only, and every player still ends with all of its transactions made once.
TEST_F(Load, AKilledBackEndLeavesEveryTransactionWhole) {
    s.killBackend = true;
    const loadtest::Outcome out = runPlayers();
    EXPECT_GT(out.failovers, 0);
    // Transactions were under way on the killed process: their answers were lost.
    EXPECT_GT(out.inDoubt, 0);
    EXPECT_GT(out.committedAtKill, 0);
    EXPECT_LT(out.committedAtKill, out.transactions);
    EXPECT_EQ(out.transactions, static_cast<long>(s.players) * s.transactions);
    EXPECT_EQ(out.relayedCalls, 2L * s.matches * 2 * s.calls);
}

} // namespace
