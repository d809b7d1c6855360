// The map's obstacles on the battle state are the ones the scene lays: for every map kind (big blocks
// turned by their drawn quarter turn on the Human and Undead maps, small blocks on the Gobline and Elf
// maps) and several seeds, the cells the state blocks are the tiles the red client's scene covered.
#include <gtest/gtest.h>

#include <set>

#include "battle/match_log.h"
#include "rules/battle_state.h"
#include "rules/obstacle_layout.h"
#include "tests/match/ai_stage.h"

namespace tt::testing {
namespace {

// The tiles the scene's obstacles stand on: everything on a tile but units, castle parts and houses.
std::set<std::string> sceneObstacles(BattleHub& hub) {
    std::set<std::string> out;
    for (int x = 0; x <= hub.CubeX; ++x)
        for (int z = 0; z <= hub.CubeZ; ++z)
            if (const eng::Object* t = hub.tile({x, z}))
                for (int i = 0; i < t->childCount(); ++i)
                    if (t->child(i)->tag() == "Untagged") out.insert(tileName(x, z));
    return out;
}

std::set<std::string> stateObstacles(const CallLog& header) {
    BattleSetup setup;
    setup.red.race = header.race[0];
    setup.blue.race = header.race[1];
    setup.seed = header.seed;
    setup.layObstacles = true;
    const BattleState s(setup);
    std::set<std::string> out;
    for (int x = 0; x <= s.cubeX; ++x)
        for (int z = 0; z <= s.cubeZ; ++z)
            if (s.cell({x, z}).obstacle) out.insert(tileName(x, z));
    return out;
}

TEST(StateObstacles, TheStateBlocksTheTilesTheScenesObstaclesCover) {
    struct Map {
        const char* red;
        const char* blue;
    };
    // Gobline and Undead lead whatever the other side plays; Elf before Human.
    const Map maps[] = {{"HUMAN", "HUMAN"}, {"UNDEAD", "ELF"}, {"ELF", "HUMAN"}, {"HUMAN", "GOBLINE"}};
    for (const Map& m : maps)
        for (int level = 1; level <= 3; ++level) { // another deck, another seed
            SCOPED_TRACE(std::string(m.red) + " against " + m.blue + ", toys at level " +
                         std::to_string(level));
            AiBattle b(7, /*withComputer=*/false);
            const Slots deck = {{"Adam", level, 1}, {"Rania", level, 1}};
            b.enter(deck, deck, m.red, m.blue);
            ASSERT_TRUE(b.until([&] { return !b.hub().zoom().MainCameraMove; }, 10));
            const std::set<std::string> scene = sceneObstacles(b.hub());
            EXPECT_FALSE(scene.empty()) << "the map laid no obstacle";
            EXPECT_EQ(stateObstacles(logHeaderOf(b.record())), scene);
        }
}

// A block's cells from the table: the anchor plus the shape's offsets in the drawn quarter turn, and
// nothing for a value out of range.
TEST(StateObstacles, ABigBlockCoversItsShapeTurnedAtItsAnchor) {
    EXPECT_EQ(bigBlockCells({1, 3, 3, "LeftBlue"}, 8, 14),
              (std::vector<Cell>{{2, 4}, {3, 4}, {2, 3}, {3, 3}}));
    EXPECT_EQ(bigBlockCells({0, 1, 1, "RightRed"}, 8, 14), (std::vector<Cell>{{5, 10}, {5, 11}, {5, 12}}));
    for (const BigBlock& out : {BigBlock{2, 0, 0, "LeftBlue"}, BigBlock{0, 4, 0, "LeftBlue"},
                                BigBlock{0, 0, 4, "LeftBlue"}, BigBlock{0, 0, 0, "Middle"}})
        EXPECT_TRUE(bigBlockCells(out, 8, 14).empty()) << out.ranL << " " << out.ranT << " " << out.ranRot;
}

} // namespace
} // namespace tt::testing
