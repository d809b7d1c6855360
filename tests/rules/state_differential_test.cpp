// Logs of real relayed matches (the two-client stress harness) replayed on the battle state alone
// end as the scene's own replay of the same log ends: the same cause, winner and castle lives; the same
// log with the calls older clients sent for the turn starts and targets ends alike on both. The longer
// run, with figures, is bench/rules/state_differential.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "battle/stat_seed.h"
#include "records/saver.h"
#include "rules/replay_state.h"
#include "rules/stat_book.h"
#include "rules/toy_table.h"
#include "tests/battle/support/stress_match.h"
#include "tools/replay/battle_replay.h"

namespace tt {
namespace {

TEST(StateDifferential, StressMatchLogsEndAlikeOnTheStateAndTheScene) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("tt_state_differential_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    Vaultmere::Saver saver(Vaultmere::SaverFolders{dir, dir, dir}, [](const std::string&) {});
    ASSERT_TRUE(seedStatRecords(saver, seedChartDir(), SeedMode::Overwrite).ok);
    const StatBook book = statBookOf(saver);
    const testing::StressConfig clocks{"60/60", {60, 0, 1}, {60, 0, 2}, 0};
    for (uint64_t seed : {4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto match = testing::stressMatch(seed, clocks, 4);
        std::istringstream in(match.log);
        std::string error;
        const auto log = readCallLog(in, error);
        ASSERT_TRUE(log) << error;
        const ReplayResult scene = replayBattle(*log);
        ASSERT_TRUE(scene.ok) << scene.error;
        const StateReplay state = replayState(*log, book);
        ASSERT_TRUE(scene.ended);
        ASSERT_TRUE(state.outcome.over) << state.final.dump();
        const bool fell = state.outcome.cause != "turnLimit";
        EXPECT_EQ(scene.cause, fell ? "castle" : "turn limit");
        EXPECT_EQ(scene.winner, state.outcome.winner);
        EXPECT_EQ(scene.castleLives[0], state.tally[0].castleLives);
        EXPECT_EQ(scene.castleLives[1], state.tally[1].castleLives);

        // The same match as an older client logged it, with the turn starts and targets it sent: both
        // replays pass over those calls and end exactly as before.
        CallLog old = *log;
        ASSERT_GE(old.calls.size(), 2u);
        const long first = old.calls[1].tick, last = old.calls.back().tick;
        old.calls.insert(old.calls.begin() + 1, LoggedCall{first, Side::Red, false, "RedTurn", {}, false});
        old.calls.insert(
            old.calls.end() - 1,
            LoggedCall{
                last, Side::Blue, false, "sendTarget", {std::string("blue1"), std::string("47")}, false});
        old.calls.insert(old.calls.end() - 1, LoggedCall{last, Side::Blue, false, "RedTurn", {}, false});
        const ReplayResult oldScene = replayBattle(old);
        ASSERT_TRUE(oldScene.ok) << oldScene.error;
        EXPECT_EQ(oldScene.digest, scene.digest);
        const StateReplay oldState = replayState(old, book, false);
        EXPECT_EQ(oldState.digest, state.digest);
        EXPECT_EQ(oldState.skipped, state.skipped + 3);
    }
    std::filesystem::remove_all(dir);
}

// Zeki has no stat record: a state built from a log fields him with his template's values, as the scene
// does, so he stands, is struck and dies like any unit (he used to stand with no lives: no enemy's
// target, a cell no one could enter).
TEST(StateDifferential, ZekiTakesTheFieldWithHisTemplatesValues) {
    std::string error;
    const StatBook* book = seededStatBook(&error);
    ASSERT_NE(book, nullptr) << error;
    for (int level : {1, 7}) {
        const UnitStats z = book->unit("Zeki", level);
        EXPECT_EQ(z.lives, kZekiLives);
        EXPECT_EQ(z.moveEnergy, kZekiMoveEnergy);
        EXPECT_EQ(z.moveDistance, kZekiMoveDistance);
        EXPECT_EQ(z.damage, 0);
    }
    CallLog log;
    log.slots[1] = {{"Zeki", 2, 1}};
    const BattleSetup setup = setupOf(log, *book);
    ASSERT_FALSE(setup.blue.slots.empty());
    EXPECT_EQ(setup.blue.slots[0].stats.lives, kZekiLives);
}

} // namespace
} // namespace tt
