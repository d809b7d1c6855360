// The referee's verdicts on relayed calls, as a table of calls, senders and turn-cycle snapshots.
#include <gtest/gtest.h>

#include "rules/referee.h"

namespace tt {
namespace {

constexpr Side R = Side::Red, B = Side::Blue, N = Side::None;

struct Case {
    const char* call;
    Side from;
    bool direct;
    Side named;
    Phase phase;
    Side inTurn;
    const char* refusal; // nullptr: allowed
};

const Case kCases[] = {
    // The start: red's, once.
    {"allPlace", R, false, N, Phase::Waiting, N, nullptr},
    {"allPlace", B, false, N, Phase::Waiting, N, "only red starts the battle"},
    {"allPlace", B, true, N, Phase::Waiting, N, nullptr},
    {"allPlace", R, false, N, Phase::Placement, N, "the battle has started"},
    // Turn starts and the attack order's targets are the battle's own steps: no client sends them.
    {"RedTurn", B, false, N, Phase::Attacks, B, "unknown call"},
    {"BlueTurn", R, false, N, Phase::Attacks, R, "unknown call"},
    {"sendTarget", R, false, N, Phase::Attacks, R, "unknown call"},
    // The move phase: its own side's, and only while it runs.
    {"ChangingTurn", R, false, N, Phase::Moves, R, nullptr},
    {"ChangingTurn", B, false, N, Phase::Moves, R, "sent by the side not in turn"},
    {"ChangingTurn", R, false, N, Phase::Attacks, R, "this turn's move phase has already ended"},
    {"ChangingTurn", R, false, N, Phase::Placement, N, "no move phase runs"},
    {"ChangingTurn", R, false, N, Phase::Ended, R, "the match has ended"},
    {"MovingToy", B, false, N, Phase::Moves, B, nullptr},
    {"MovingToy", R, false, N, Phase::Moves, B, "sent by the side not in turn"},
    {"MovingToy", B, true, N, Phase::Moves, B, nullptr},
    {"MovingToy", B, false, N, Phase::Attacks, B, "no move phase runs"},
    {"HumanArrow", R, false, N, Phase::Moves, R, nullptr},
    {"GoblinShoot", B, false, N, Phase::Moves, R, "sent by the side not in turn"},
    {"ElfShoot", R, false, N, Phase::Attacks, R, "no move phase runs"},
    {"UndeadLighting", R, false, N, Phase::Ended, R, "the match has ended"},
    // Placing: a side its own units, in the placement or its own move phase.
    {"redTeamSpawn", R, false, R, Phase::Placement, N, nullptr},
    {"redTeamSpawn", B, false, R, Phase::Placement, N, "a side places only its own units"},
    {"blueTeamSpawn", B, false, B, Phase::Moves, B, nullptr},
    {"blueTeamSpawn", B, false, B, Phase::Moves, R, "not in the placement or the side's move phase"},
    {"blueTeamSpawn", B, false, B, Phase::Attacks, B, "not in the placement or the side's move phase"},
    {"blueTeamSpawn", B, false, B, Phase::Ended, B, "the match has ended"},
    // Giving up: only for oneself, at any time until the end.
    {"GiveUpShoot", B, false, B, Phase::Moves, R, nullptr},
    {"GiveUpShoot", R, false, B, Phase::Moves, R, "a side gives up only for itself"},
    {"GiveUpShoot", R, false, N, Phase::Moves, R, "no such side"},
    {"GiveUpShoot", R, false, R, Phase::Ended, R, "the match has ended"},
    // Obstacles are laid by red; digests name their sender.
    {"BigLockedShare", R, false, N, Phase::Waiting, N, nullptr},
    {"SmallLockedShare", B, false, N, Phase::Waiting, N, "only red lays obstacles"},
    {"MatchDigest", B, false, B, Phase::Ended, R, nullptr},
    {"MatchDigest", B, false, R, Phase::Ended, R, "a digest names its sender's side"},
    {"NoSuchCall", R, true, N, Phase::Moves, R, "unknown call"},
    // A battle held by a stage: every call is refused; only the stage's own direct placements go
    // through.
    {"ChangingTurn", R, true, N, Phase::Held, N, "the battle is held"},
    {"MovingToy", B, true, N, Phase::Held, N, "the battle is held"},
    {"HumanShoot", R, true, N, Phase::Held, N, "the battle is held"},
    {"GiveUpShoot", R, false, R, Phase::Held, N, "the battle is held"},
    {"blueTeamSpawn", B, true, B, Phase::Held, N, nullptr},
    {"redTeamSpawn", R, true, R, Phase::Held, N, nullptr},
    {"blueTeamSpawn", B, false, B, Phase::Held, N, "the battle is held"},
    {"MatchDigest", B, false, B, Phase::Held, N, nullptr},
};

TEST(Referee, JudgesEachCallAgainstTheSenderAndTheTurnCycle) {
    for (const Case& c : kCases) {
        const auto why = judge(Call{c.call, c.from, c.direct, c.named}, TurnSnapshot{c.phase, c.inTurn});
        SCOPED_TRACE(std::string(c.call) + " from " + std::to_string(static_cast<int>(c.from)) +
                     " in phase " + std::to_string(static_cast<int>(c.phase)));
        if (c.refusal) {
            ASSERT_TRUE(why.has_value());
            EXPECT_EQ(*why, c.refusal);
        } else {
            EXPECT_FALSE(why.has_value()) << *why;
        }
    }
}

} // namespace
} // namespace tt
