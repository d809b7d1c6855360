// The race obstacles drawn on the red client arrive on the blue client tile for tile, for all four
// maps; against the computer nothing is sent. A relayed block that does not fit is refused.
#include <gtest/gtest.h>

#include "battle/battle_hub.h"
#include "battle/obstacles.h"
#include "services/rooms/room_view.h"
#include "tests/battle/support/hub_match.h"

namespace tt::testing {
namespace {

// Every tile that holds something other than a castle point.
std::vector<std::string> blocked(BattleHub& hub) {
    std::vector<std::string> out;
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z) {
            auto* t = hub.tile({x, z});
            if (!t || t->childCount() == 0) continue;
            const std::string& tag = t->child(0)->tag();
            if (tag == "redCastle" || tag == "blueCastle") continue;
            out.push_back(t->name() + ":" + std::to_string(t->childCount()));
        }
    return out;
}

class ObstacleRelay : public ::testing::TestWithParam<const char*> {};

TEST_P(ObstacleRelay, BothBoardsHoldTheSameObstacles) {
    TwoClientMatch m(defaultDeck(GetParam()), defaultDeck("HUMAN"));
    m.frames(5);
    const auto red = blocked(m.red().hub());
    EXPECT_EQ(red, blocked(m.blue().hub())) << GetParam();
    const std::string race = GetParam();
    if (race == "GOBLINE" || race == "ELF") {
        EXPECT_EQ(red.size(), 6u) << race;
    }
    for (auto* c : {&m.red(), &m.blue()})
        EXPECT_EQ(c->world().log().count(eng::LogKind::Warning, "dropped"), 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, ObstacleRelay, ::testing::Values("HUMAN", "ELF", "UNDEAD", "GOBLINE"));

TEST(ObstacleRelayChecks, ABlockOnATakenOrMissingTileIsRefused) {
    TwoClientMatch m(defaultDeck("GOBLINE"), defaultDeck("HUMAN"));
    m.frames(5);
    const auto before = blocked(m.blue().hub());
    auto& view = *m.red().hub().relay;
    // Before the start: stamped to take effect on arrival (-1), as the hub stamps its own layout.
    view.call("SmallLockedShare", rooms::Target::Others, -1, 0, 4, 14, 0); // a castle tile
    view.call("SmallLockedShare", rooms::Target::Others, -1, 9, 2, 9, 0);  // no such shape
    view.call("SmallLockedShare", rooms::Target::Others, -1, 0, 12, 9, 0); // off the board
    m.frames(3);
    EXPECT_EQ(blocked(m.blue().hub()), before);
    EXPECT_EQ(m.blue().world().log().count(eng::LogKind::Warning, "dropped"), 3);
}

TEST(ObstacleRelayChecks, AgainstTheComputerTheLayoutIsLaidAndNotSent) {
    MatchClient c("obst", 9);
    c.enterBattle(11, true, defaultDeck("ELF"), defaultDeck("HUMAN"));
    c.world().step();
    EXPECT_EQ(blocked(c.hub()).size(), 6u);
    EXPECT_EQ(c.world().log().count(eng::LogKind::Error, "no relay"), 0);
}

} // namespace
} // namespace tt::testing
