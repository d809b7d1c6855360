// The computer's executor and deployment on the real board: energy and tomb checks, the bounded
// re-plan, the unit cap, queued placements re-checked, and where the reinforcements and the first
// deployment go.
#include <gtest/gtest.h>

#include <set>

#include "tests/match/ai_stage.h"

namespace tt::testing {
namespace {

const Slots kRed = {{"Adam", 1, 4}, {"Baba", 1, 2}, {"Neal", 1, 2},    {"Justin", 1, 2},
                    {"Poco", 1, 1}, {"Zaza", 1, 1}, {"Charlie", 1, 1}, {"Murphy", 1, 1}};
// Slot 0 pawns and slot 1 pawns for filling the board, slot 2 a rook, slot 3 a knight.
const Slots kBlue = {{"Adam", 1, 8}, {"Charlie", 1, 12}, {"Baba", 1, 2},   {"Justin", 1, 2},
                     {"Poco", 1, 0}, {"Zaza", 1, 0},     {"Walter", 1, 0}, {"Murphy", 1, 0}};

// Each test gets its own seeded battle and drives the computer's parts directly: planner() plans,
// executor() moves and places, spots() holds the army's pool.
struct Turn : ::testing::Test {
    AiBattle b{11};
    void SetUp() override {
        b.enter(kRed, kBlue);
        b.placementByHand();
    }
    // The unit's move object is the tile's child, and a tile's name is its x digit then its z
    // digit: (4, 2) gives "42".
    std::string tileOf(eng::Object* body) { return AiBattle::unit(body).move->parent()->name(); }
    // Stands a red unit on any tile (the deployment half does not allow red on blue's rows).
    void standOn(eng::Object* body, int x, int z) {
        // The move object marks the tile as taken, while the body hangs under the team with a
        // position of its own, so both have to be shifted.
        auto* move = AiBattle::unit(body).move.get();
        move->setParent(b.tile(x, z), true);
        move->transform().setPosition({static_cast<float>(x), 0.02f, static_cast<float>(z)});
        body->transform().setPosition({static_cast<float>(x), 0.02f, static_cast<float>(z)});
    }
    AiRecruit recruit(int slot) {
        for (auto& r : b.spots()._spawnTpot)
            if (r.slot == slot) return r;
        ADD_FAILURE() << "no recruit of slot " << slot;
        return {};
    }
    // Fills blue's rows with n units of slot `slot` from (0, 2) on.
    void fillBlue(int slot, int n, int& x, int& z) {
        // x and z belong to the caller, so a second call or a queueing loop carries on where this
        // one stopped. The scan passes occupied tiles and wraps after column 8: from (8, 2) it
        // goes to (0, 3).
        for (int i = 0; i < n; ++i) {
            while (b.tile(x, z)->childCount() > 0)
                if (++x > 8) x = 0, ++z;
            ASSERT_NE(b.placeBlue(slot, x, z), nullptr);
        }
    }
};

TEST_F(Turn, AMoveNeedsMoreEnergyThanItsPrice) {
    ASSERT_NE(b.placeRed(0, 4, 9), nullptr);
    auto* rook = b.placeBlue(2, 4, 2);
    ASSERT_NE(rook, nullptr);
    const int price = AiBattle::unit(rook).moveEnergy;
    b.bluePhase(true);
    // Energy equal to the price is the boundary: the comparison is strict, so the planned rook
    // stays.
    b.hub().energyCount = price;
    b.planner().TeamMove();
    EXPECT_EQ(tileOf(rook), "42") << "moved with just its price left";
    b.world().step(); // the end of the phase takes effect at the next tick
    EXPECT_TRUE(b.hub().attackPhaseStarted()) << "no planned unit can pay: the phase ends";

    b.hub().cycle().advanceTo(Phase::Moves, Side::Red);
    b.bluePhase(true);
    b.hub().turn = 4;
    // One point above the price is the least that lets the rook go, and paying leaves exactly 1.
    b.hub().energyCount = price + 1;
    b.planner().TeamMove();
    EXPECT_NE(tileOf(rook), "42");
    EXPECT_EQ(b.hub().energyCount, 1);
    EXPECT_FALSE(b.hub().cycle().idle(Side::Blue));
}

TEST_F(Turn, AUnitInItsTombIsNotMovedAndReplansAreBounded) {
    ASSERT_NE(b.placeRed(0, 4, 9), nullptr);
    auto* rook = b.placeBlue(2, 4, 2);
    ASSERT_NE(rook, nullptr);
    // With this child inactive the unit counts as in its tomb. The planner still plans it, as the
    // single toyPot entry below shows; it is the executor that declines the move.
    rook->findChild("Hips_jnt")->setActive(false);
    b.bluePhase(true);
    b.planner().TeamMove();
    EXPECT_EQ(tileOf(rook), "42");
    EXPECT_EQ(b.executor().toyPot.size(), 1u);
    EXPECT_EQ(b.executor().replans, 0);
    EXPECT_EQ(b.executor().checkCount, 0);
    b.world().step(); // the end of the phase takes effect at the next tick
    EXPECT_TRUE(b.hub().attackPhaseStarted());

    // Started often enough to re-plan: the re-plans stop at the bound and the phase ends.
    b.hub().cycle().advanceTo(Phase::Moves, Side::Red);
    b.bluePhase(true);
    b.hub().turn = 4;
    // Puts the start counter at its threshold, so this start re-plans. The rook is still in its
    // tomb, so a new plan helps no more than the last one did, and the bound has to end the loop.
    b.executor().checkCount = BattleAiMove::kReplanAfterStarts;
    b.planner().TeamMove();
    EXPECT_EQ(tileOf(rook), "42");
    EXPECT_EQ(b.executor().replans, BattleAiMove::kMaxReplansPerTurn);
    EXPECT_EQ(b.executor().checkCount, 0);
    b.world().step(); // the end of the phase takes effect at the next tick
    EXPECT_TRUE(b.hub().attackPhaseStarted());
    EXPECT_FALSE(b.executor().movingIn);
}

TEST_F(Turn, TheUnitCapHoldsAtTenOrMore) {
    int x = 0, z = 2;
    fillBlue(0, 8, x, z);
    b.bluePhase(true);
    auto& ex = b.executor();
    const size_t pool = b.spots()._spawnTpot.size();
    for (int i = 0; i < 12; ++i) {
        // A queued tile has no child yet, so the queue is asked as well; otherwise two entries
        // could aim at one tile and the second would be skipped, which would spoil the count.
        while (b.tile(x, z)->childCount() > 0 || ex.queued(b.tile(x, z)))
            if (++x > 8) x = 0, ++z;
        ex.spList.push_back({recruit(1), "blue", b.tile(x, z)});
        // Takes one entry out for each one queued, so pool and queue together keep their total.
        // Which entry goes does not matter, as only the size is compared.
        b.spots()._spawnTpot.erase(b.spots()._spawnTpot.begin());
    }
    ex.startSpawn();
    b.run(8);
    // Eight units stand and twelve wait: two fill the board to ten and the other ten return, which
    // takes the pool from pool - 12 to pool - 2.
    EXPECT_EQ(b.units(Side::Blue), 10);
    EXPECT_TRUE(ex.spList.empty());
    EXPECT_EQ(b.spots()._spawnTpot.size(), pool - 2) << "the dropped queue goes back to the army";
}

TEST_F(Turn, AboveTheCapOnlyOnePlacementIsMade) {
    int x = 0, z = 2;
    fillBlue(0, 8, x, z);
    fillBlue(1, 3, x, z);
    b.bluePhase(true);
    auto& ex = b.executor();
    for (int i = 0; i < 3; ++i) {
        while (b.tile(x, z)->childCount() > 0 || ex.queued(b.tile(x, z)))
            if (++x > 8) x = 0, ++z;
        ex.spList.push_back({recruit(1), "blue", b.tile(x, z)});
    }
    ex.startSpawn();
    b.run(8);
    // Eleven units already stand, one past the cap, yet the first queued placement still goes
    // through and gives 12; the cap then stops the other two.
    EXPECT_EQ(b.units(Side::Blue), 12);
}

TEST_F(Turn, AQueuedTileTakenMeanwhileIsSkipped) {
    b.bluePhase(true);
    auto& ex = b.executor();
    const size_t pool = b.spots()._spawnTpot.size();
    AiRecruit r = recruit(1);
    ex.spList.push_back({r, "blue", b.tile(2, 4)});
    ASSERT_NE(b.placeBlue(0, 2, 4), nullptr);
    ex.startSpawn(); // its first step runs at once
    EXPECT_EQ(b.tile(2, 4)->childCount(), 1);
    // recruit() copied the entry without taking it from the pool, so its return makes the pool one
    // larger than before.
    EXPECT_EQ(b.spots()._spawnTpot.size(), pool + 1) << "the recruit waits for a later turn";
}

TEST_F(Turn, ReinforcementsAroundEnemiesNeverShareATile) {
    auto* r1 = b.placeRed(0, 3, 8);
    auto* r2 = b.placeRed(0, 4, 8);
    ASSERT_TRUE(r1 && r2);
    // Neighbouring enemies have overlapping surroundings, and (3, 4) is queued already, so a clash
    // could come from the two enemies' picks or from the older entry.
    standOn(r1, 3, 5);
    standOn(r2, 4, 5);
    auto& ex = b.executor();
    ex.spList.push_back({recruit(0), "blue", b.tile(3, 4)}); // left over from an earlier turn
    b.hub().cycle().advanceTo(Phase::Moves, Side::Red);      // queued only: placements wait for blue's phase
    b.spots().blueRebirth();
    std::set<const eng::Object*> sites;
    for (auto& e : ex.spList) {
        EXPECT_TRUE(sites.insert(e.site.get()).second) << "two placements on " << e.site->name();
        EXPECT_EQ(e.site->childCount(), 0);
    }
    EXPECT_EQ(ex.spList.size(), 1u + 2 * BattleAiSpotList::kPerEnemy);
}

TEST_F(Turn, WithNoEnemyNearTwoReinforcementsComeOnFreeTiles) {
    b.hub().cycle().advanceTo(Phase::Moves, Side::Red);
    b.spots().blueRebirth();
    auto& ex = b.executor();
    ASSERT_EQ(ex.spList.size(), 2u);
    EXPECT_NE(ex.spList[0].site.get(), ex.spList[1].site.get());
    for (auto& e : ex.spList) {
        EXPECT_EQ(e.site->childCount(), 0);
        EXPECT_LE(e.site->transform().tileZ(), BattleAiSpotList::kLastSpawnRow);
    }
}

TEST_F(Turn, AFullDeploymentAreaEndsTheRandomTries) {
    // A child of any kind makes a tile count as taken, so plain objects are enough to fill rows 0
    // to 7. The search has to give up by itself here, with recruits still in the pool.
    for (int x = 0; x <= 8; ++x)
        for (int z = 0; z <= 7; ++z)
            if (b.tile(x, z)->childCount() == 0) b.world().createObject("block", b.tile(x, z));
    b.hub().cycle().advanceTo(Phase::Moves, Side::Red);
    b.spots().blueRebirth();
    EXPECT_TRUE(b.executor().spList.empty());
    EXPECT_FALSE(b.spots()._spawnTpot.empty());
}

int freeDeploymentTiles(AiBattle& b) {
    int n = 0;
    for (int z = 0; z <= BattleAiSpotList::kLastSpawnRow; ++z)
        for (int x = 0; x <= 8; ++x)
            n += b.tile(x, z)->childCount() == 0;
    return n;
}

TEST(AiDeploy, FirstDeploymentSizeByArmy) {
    for (int army : {7, 12, 40}) {
        SCOPED_TRACE(army);
        AiBattle b(static_cast<uint64_t>(army));
        Slots blue = {{"Adam", 1, army}};
        b.enter(kRed, blue);
        b.placementByHand();
        const int spots = freeDeploymentTiles(b);
        ASSERT_GE(spots, 40);
        b.hub().cycle().advanceTo(Phase::Moves, Side::Red); // queued only
        b.spots().blueBirth();
        const int n = b.spots().spawnNum;
        if (army == 7) {
            EXPECT_EQ(n, 7);
        }
        if (army == 12) {
            EXPECT_EQ(n, 8);
        }
        if (army == 40) {
            // Integer division rounds down: 45 free tiles allow 22 (half) or 27 (six tenths), and
            // either share is accepted.
            EXPECT_TRUE(n == spots * 5 / 10 || n == spots * 6 / 10) << n << " of " << spots;
        }
        EXPECT_EQ(static_cast<int>(b.executor().spList.size()), n);
        std::set<const eng::Object*> sites;
        for (auto& e : b.executor().spList)
            EXPECT_TRUE(sites.insert(e.site.get()).second);
    }
}

} // namespace
} // namespace tt::testing
