// The computer opponent on the battle state: what it plans and sends, on small boards.
#include "rules/board.h"
#include "rules/castle_skill.h"
#include "rules/computer/computer_player.h"
#include "rules/state_text.h"
#include "support/state_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tt {
namespace {

using testing::refusal;

// Plays the computer's calls on the state at their ticks; the first refusal fails the test.
void play(BattleState& s, const std::vector<TimedCall>& calls) {
    // Ticks in the calls are absolute, so the state is advanced by the difference, and the first
    // check keeps that difference from going negative. A failed ASSERT returns from this helper
    // only: the calling test is marked failed but goes on with the board as it was left.
    for (const TimedCall& c : calls) {
        ASSERT_GE(c.tick, s.tick) << c.call.name;
        s.advance(c.tick - s.tick);
        const Events ev = s.apply(c.call);
        ASSERT_EQ(refusal(ev), "") << c.call.name << " at " << c.tick << "\n" << s.dump();
    }
}

int countNamed(const std::vector<TimedCall>& calls, std::string_view name) {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const TimedCall& c) { return c.call.name == name; }));
}

// Distance in king's steps: a diagonal neighbour is at 1, the cell itself at 0. From d8 to e9 both
// differences are 1, so the result is 1.
int chebyshev(Cell a, Cell b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

// Null means the unit was given no goal. Otherwise the pointer leads into the caller's vector and
// must not outlive it; passing a temporary is fine only when the result is used within the same
// expression. The named unit has to be on the board, since the lookup is dereferenced unchecked.
const ComputerGoal* goalOf(const std::vector<ComputerGoal>& goals, const BattleState& s,
                           std::string_view unit) {
    const int id = s.unitNamed(unit)->id;
    auto it = std::find_if(goals.begin(), goals.end(), [&](const ComputerGoal& g) { return g.unit == id; });
    return it == goals.end() ? nullptr : &*it;
}

TEST(ComputerPlan, WhoIsGivenADestination) {
    struct Case {
        const char* name;
        const char* board;
        bool planned; // blue1 gets a goal
    };
    const Case cases[] = {
        {"far from the enemy", "blue Vudoz e2; red Vudoz e9; turn blue", true},
        {"already in reach of an enemy", "blue Vudoz e5; red Vudoz e6; turn blue", false},
        {"a castle part in reach counts too", "blue Vudoz e12 attd=2; turn blue", false},
        {"one life left", "blue Vudoz e2 lives=1; red Vudoz e9; turn blue", false},
        {"may not move", "blue Vudoz e2 lockMove; red Vudoz e9; turn blue", false},
        {"walled in", "blue Vudoz a0; obstacle a1; obstacle b1; obstacle b0; red Vudoz e9; turn blue", false},
        {"a healer near its allies", "blue Rex c2; blue Vudoz e5; red Vudoz e9; turn blue", true},
        {"a healer even where it could strike", "blue Rex e8; blue Vudoz e2; red Vudoz e9; turn blue", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BattleState s = stateFromText(c.board);
        const auto goals = planComputerMoves(s);
        EXPECT_EQ(goalOf(goals, s, "blue1") != nullptr, c.planned) << s.dump();
    }
}

TEST(ComputerPlan, AWalkerHeadsForACellBesideTheEnemyByItsStops) {
    const BattleState s = stateFromText("blue Vudoz e2; red Vudoz e9; turn blue");
    const auto goals = planComputerMoves(s);
    const ComputerGoal* g = goalOf(goals, s, "blue1");
    ASSERT_NE(g, nullptr);
    // Column letters count from a = 0 and rows are taken as written, so e9 is {4, 9}. Any of its
    // neighbours will do; the test doesn't fix which.
    EXPECT_EQ(chebyshev(g->site, {4, 9}), 1) << cellText(g->site);
    ASSERT_FALSE(g->stops.empty());
    EXPECT_EQ(g->stops.back(), g->site);
    // A pawn's step goes forward, one row at a time.
    Cell at{4, 2};
    // Each stop is compared with the one before it, starting from e2, and only the row is checked.
    // A site in row 8 would therefore need six stops, in rows 3 to 8.
    for (Cell stop : g->stops) {
        EXPECT_EQ(stop.z, at.z + 1) << cellText(stop);
        at = stop;
    }
}

TEST(ComputerPlan, AUnitInItsTombIsNeitherPlannedNorMoved) {
    BattleState s = stateFromText("blue Vudoz e2; red Vudoz e9; turn blue; energy 24");
    // The same board without the tomb does get a goal (the first case of WhoIsGivenADestination),
    // so the flag alone makes the difference here.
    s.unitNamed("blue1")->tomb = true;
    EXPECT_EQ(goalOf(planComputerMoves(s), s, "blue1"), nullptr);
    // The energy of 24 matters: without it, a count of zero could come from a turn that can't pay
    // for a move.
    EXPECT_EQ(countNamed(computerCalls(s), "MovingToy"), 0);
}

TEST(ComputerPlan, ARookGoesUpTheLastColumnInFewestMoves) {
    // Seven cells straight up the edge, four a move: two stops.
    const BattleState s = stateFromText("blue Baba i2 mvd=4; red Vudoz i10; turn blue");
    const auto goals = planComputerMoves(s);
    const ComputerGoal* g = goalOf(goals, s, "blue1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(cellText(g->site), "i9");
    // Only the number of stops is fixed. Both 4 + 3 and 3 + 4 cells reach i9 in two moves.
    EXPECT_EQ(g->stops.size(), 2u);
}

TEST(ComputerPlan, AttackDistancesOutsideTheRingsFallOnTheNearestRing) {
    struct Case {
        int reach;
        int ring; // the destination's distance from the enemy at most
    };
    // An attack distance of 0 is treated as ring 1, and 7 as ring 3.
    for (const Case c : {Case{0, 1}, Case{7, 3}}) {
        SCOPED_TRACE(c.reach);
        const BattleState s =
            stateFromText("blue Baba b2 attd=" + std::to_string(c.reach) + "; red Vudoz e12; turn blue");
        const auto goals = planComputerMoves(s);
        const ComputerGoal* g = goalOf(goals, s, "blue1");
        ASSERT_NE(g, nullptr);
        // The ring is an upper bound, so a site nearer to e12 passes as well.
        EXPECT_LE(chebyshev(g->site, {4, 12}), c.ring) << cellText(g->site);
    }
}

TEST(ComputerPlan, TwoUnitsNeverShareADestination) {
    const BattleState s =
        stateFromText("blue Vudoz d3; blue Vudoz e3; blue Vudoz f3; red Vudoz e9; turn blue");
    const auto goals = planComputerMoves(s);
    // The count comes first because a plan that dropped a unit would also have no shared sites,
    // and the comparison below would pass for the wrong reason.
    ASSERT_EQ(goals.size(), 3u);
    std::set<std::pair<int, int>> sites;
    for (const ComputerGoal& g : goals)
        sites.insert({g.site.x, g.site.z});
    EXPECT_EQ(sites.size(), goals.size());
}

TEST(ComputerPlan, KeepsAwayFromWhatTheEnemyStrikes) {
    // Two ways round a strong archer: the cells it reaches are worth less than the same cells elsewhere.
    const BattleState s =
        stateFromText("blue Vudoz e2; red Vudoz e9; red Vudoz b9 dmg=500 attd=3; turn blue");
    const auto goals = planComputerMoves(s);
    const ComputerGoal* g = goalOf(goals, s, "blue1");
    ASSERT_NE(g, nullptr);
    // The archer stands on b9 and reaches 3 cells. Of the cells beside e9, those in column d are 2
    // away from it and those in column e are 3, both refused here; only column f, at 4, lies
    // outside its reach.
    EXPECT_GT(chebyshev(g->site, {1, 9}), 3) << cellText(g->site);
}

TEST(ComputerTurn, LooksAheadOnACopyAndTheCallsAreTaken) {
    const BattleState s = stateFromText("blue Vudoz d2; blue Vudoz f2; red Vudoz e9; turn blue; energy 24");
    const std::uint64_t before = s.hash();
    const auto calls = computerCalls(s);
    // Planning plays ahead, so the hash is compared to show that none of that reached the state
    // passed in.
    EXPECT_EQ(s.hash(), before);
    // The replay depends on this: it makes the computer play again and compares the result with
    // the log, so a turn that varied for one state would be refused.
    EXPECT_EQ(computerCalls(s), calls); // the same state gives the same turn
    ASSERT_FALSE(calls.empty());
    EXPECT_GT(countNamed(calls, "MovingToy"), 1);
    EXPECT_EQ(calls.back().call.name, "ChangingTurn");
    // The pause is required before the closing ChangingTurn too, not just between moves. The first
    // call has no predecessor, hence the start at 1.
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].tick - calls[i - 1].tick, ComputerPace::kMoveMin) << calls[i].call.name;
    BattleState played = s;
    play(played, calls);
    // The last call, ChangingTurn, is what takes the state out of the move phase.
    EXPECT_EQ(played.cycle.phase(), Phase::Attacks);
}

TEST(ComputerTurn, EndsItsTurnWhenTheEnergyIsNotMoreThanThePrice) {
    struct Case {
        int energy;
        int moves;
    };
    // Each move costs 5; a move needs more energy than its price.
    for (const Case c : {Case{5, 0}, Case{6, 1}, Case{11, 2}}) {
        SCOPED_TRACE(c.energy);
        const BattleState s =
            stateFromText("blue Vudoz e2 mve=5; red Vudoz e9; turn blue; energy " + std::to_string(c.energy));
        const auto calls = computerCalls(s);
        EXPECT_EQ(countNamed(calls, "MovingToy"), c.moves);
        ASSERT_FALSE(calls.empty());
        // A unit that has a goal but can't pay for it still leads to an end-turn call, unlike the
        // case where there is nothing to plan at all.
        EXPECT_EQ(calls.back().call.name, "ChangingTurn");
    }
}

TEST(ComputerTurn, NothingToPlanWaitsForTheTimer) {
    // The only unit is in reach already: no move, no end-turn call (the timer ends the phase).
    const BattleState s = stateFromText("blue Vudoz e5; red Vudoz e6; turn blue");
    EXPECT_TRUE(computerCalls(s).empty());
}

TEST(ComputerTurn, SendsNothingOutsideItsOwnMovesOrPlacement) {
    // In turn: the other side's move phase, blue's own attack phase, and a board with units to
    // place but neither a turn nor a placement under way.
    for (const char* board : {"blue Vudoz e2; red Vudoz e9; turn red",
                              "blue Vudoz e2; red Vudoz e9; attacks blue", "slot blue Vudoz 3"}) {
        SCOPED_TRACE(board);
        EXPECT_TRUE(computerCalls(stateFromText(board)).empty());
    }
}

TEST(ComputerReinforcements, GoRoundTheEnemiesInItsHalf) {
    // Each red unit deep in blue's half draws up to three reinforcements beside it; two red units side
    // by side share their neighbours, but never a cell.
    const BattleState s =
        stateFromText("slot blue Vudoz 9; blue Vudoz a0; red Vudoz d4; red Vudoz e4; turn blue; energy 0");
    const auto calls = computerCalls(s);
    // Nine units wait in the slot, more than both enemies can draw, so the limit per enemy decides
    // the number and not the supply.
    ASSERT_EQ(countNamed(calls, "blueTeamSpawn"), 2 * ComputerPace::kPerEnemy);
    std::set<std::string> cells;
    for (const TimedCall& c : calls)
        if (c.call.name == "blueTeamSpawn") {
            const auto at = parseTileName(c.call.args[0].text, s.cubeX, s.cubeZ);
            ASSERT_TRUE(at);
            // The two enemies stand on d4 and e4. The distance to the nearer one must be exactly
            // 1: beside an enemy, and not on its cell.
            EXPECT_EQ(std::min(chebyshev(*at, {3, 4}), chebyshev(*at, {4, 4})), 1) << c.call.args[0].text;
            EXPECT_TRUE(cells.insert(c.call.args[0].text).second)
                << "two placements on " << c.call.args[0].text;
        }
    BattleState played = s;
    play(played, calls);
}

TEST(ComputerReinforcements, AtLeastTwoAndNoneOnceTheArmyIsFull) {
    struct Case {
        const char* name;
        std::string board;
        int spawns;
    };
    // One unit short of the cap, laid out nine to a row from row 1, so that the tenth lands on a2.
    // With one life each they are given no destination and add no moves to the turn.
    std::string full = "slot blue Vudoz 5; red Vudoz e12; turn blue; energy 0";
    for (int i = 0; i < ComputerPace::kUnitCap - 1; ++i)
        full += "; blue Vudoz " + cellText({i % 9, 1 + i / 9}) + " lives=1";
    // An obstacle on each cell of the rows where the computer may place, leaving the slot's five
    // units nowhere to go.
    std::string fullRows = "slot blue Vudoz 5; red Vudoz e12; turn blue; energy 0";
    for (int z = 0; z <= ComputerPace::kLastSpawnRow; ++z)
        for (int x = 0; x <= 8; ++x)
            fullRows += "; obstacle " + cellText({x, z});
    const Case cases[] = {
        {"no enemy in its half", "slot blue Vudoz 5; red Vudoz e12; turn blue; energy 0", 2},
        {"one unit left to place", "slot blue Vudoz 1; red Vudoz e12; turn blue; energy 0", 1},
        {"the army reaches its size with the first", full, 1},
        {"no free cell in its rows", fullRows, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BattleState s = stateFromText(c.board);
        const auto calls = computerCalls(s);
        EXPECT_EQ(countNamed(calls, "blueTeamSpawn"), c.spawns);
        BattleState played = s;
        play(played, calls);
    }
}

TEST(ComputerPlacement, PlacesPartOfTheArmyOnFreeCellsOfItsRows) {
    const BattleState s = stateFromText("slot blue Vudoz 20; placement");
    const auto calls = computerCalls(s);
    // Half to two thirds of the free cells of rows 0..6, as many as the army can fill.
    const int spawns = countNamed(calls, "blueTeamSpawn");
    // During placement the turn holds nothing but spawns: no moves and no call to end the phase.
    EXPECT_EQ(spawns, static_cast<int>(calls.size()));
    // In whole numbers 20 * 2 / 3 is 13, so at least 12 units must be placed.
    EXPECT_GE(spawns, 20 * 2 / 3 - 1);
    std::set<std::string> cells;
    for (const TimedCall& c : calls) {
        const auto at = parseTileName(c.call.args[0].text, s.cubeX, s.cubeZ);
        ASSERT_TRUE(at);
        EXPECT_LE(at->z, ComputerPace::kLastSpawnRow) << c.call.args[0].text;
        cells.insert(c.call.args[0].text);
    }
    // Repeated cells would collapse in the set, so equal sizes mean that no cell was used twice.
    EXPECT_EQ(static_cast<int>(cells.size()), spawns);
    BattleState played = s;
    play(played, calls);
    EXPECT_EQ(played.unitsOnBoard(Side::Blue), spawns);
}

TEST(ComputerPlacement, HowManyByTheArmysSize) {
    // A small army comes whole, a middle one by two thirds, a big one fills half or six tenths of the
    // free cells of rows 0..6.
    struct Case {
        int army;
        int small; // the number placed when it is not the share of the cells
    };
    // Seven are placed whole, and 12 * 2 / 3 gives 8. The 0 for 40 units is a marker that sends
    // the check to the share of the cells.
    for (const Case c : {Case{7, 7}, Case{12, 8}, Case{40, 0}})
        for (int seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::to_string(c.army) + " units, seed " + std::to_string(seed));
            const BattleState s = stateFromText("slot blue Vudoz " + std::to_string(c.army) +
                                                "; placement; seed " + std::to_string(seed));
            // The free cells are counted on the board itself, as the shares are taken from them.
            // If all 63 were free, the shares would round down to 31 and 37, both within an army
            // of 40.
            int cells = 0;
            for (int z = 0; z <= ComputerPace::kLastSpawnRow; ++z)
                for (int x = 0; x <= s.cubeX; ++x)
                    cells += s.free({x, z});
            const int spawns = countNamed(computerCalls(s), "blueTeamSpawn");
            if (c.small)
                EXPECT_EQ(spawns, c.small);
            else
                EXPECT_TRUE(spawns == cells * 5 / 10 || spawns == cells * 6 / 10)
                    << spawns << " of " << cells;
        }
}

TEST(ComputerPlacement, EachClassTakesItsOwnRowFirst) {
    // Free cells only on row 0 (the back row, class 0) and row 5 (class 3): two of each class never
    // end up swapped, whichever cells are drawn.
    std::string board = "slot blue Vudoz 2 tl=0; slot blue Davod 2 tl=3; placement";
    // What stays free is a5 to d5 and, after the two obstacles added below, a0 to g0: four cells
    // for the front class and seven for the back one.
    for (int z = 1; z <= ComputerPace::kLastSpawnRow; ++z)
        for (int x = 0; x <= 8; ++x)
            if (!(z == 5 && x < 4)) board += "; obstacle " + cellText({x, z});
    board += "; obstacle h0; obstacle i0";
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const BattleState s = stateFromText(board + "; seed " + std::to_string(seed));
        bool backOnFront = false, frontOnBack = false;
        for (const TimedCall& c : computerCalls(s)) {
            const auto at = parseTileName(c.call.args[0].text, s.cubeX, s.cubeZ);
            ASSERT_TRUE(at);
            // The second argument is the slot's index: 0 for the class 0 units, 1 for those of
            // class 3.
            if (c.call.args[1].number == 0 && at->z == 5) backOnFront = true;
            if (c.call.args[1].number == 1 && at->z == 0) frontOnBack = true;
        }
        // One flag alone is allowed. If all the drawn cells lie on row 0, the front class has to
        // stand there too; only both at once would mean that two units could have changed places.
        EXPECT_FALSE(backOnFront && frontOnBack);
    }
}

TEST(ComputerPlacement, DrawsFromTheStateSource) {
    const char* deck = "slot blue Vudoz 8; placement; seed ";
    const auto a = computerCalls(stateFromText(std::string(deck) + "3"));
    EXPECT_EQ(computerCalls(stateFromText(std::string(deck) + "3")), a);
    // This rests on seeds 3 and 4 drawing differently for this deck, so a change in how the draws
    // are made could bring them together by chance.
    EXPECT_NE(computerCalls(stateFromText(std::string(deck) + "4")), a);
}

// The castle skill goes when its zone is worth it: more than eight enemy units there for the Human,
// Undead and Goblin castles; for the Elf heal, more than 300 lives lost by its own units there.
TEST(ComputerVolley, TheCastleSkillGoesWhenItsZoneIsWorthIt) {
    struct Case {
        const char* race;
        int enemies;
        int livesLost;
        const char* fire;
        bool volley;
    };
    const int crowd = ComputerPace::kVolleyEnemies, wounds = ComputerPace::kHealLivesLost;
    // Cases sit on the threshold and one above it, since the comparison is strict. The Elf row
    // with a crowd and no wounds shows that enemies don't count for the heal.
    const Case cases[] = {
        {"HUMAN", crowd, 0, "HumanShoot", false},      {"HUMAN", crowd + 1, 0, "HumanShoot", true},
        {"UNDEAD", crowd + 1, 0, "UndeadShoot", true}, {"GOBLINE", crowd + 1, 0, "GoblinShoot", true},
        {"ELF", crowd + 1, 0, "ElfShoot", false},      {"ELF", 0, wounds, "ElfShoot", false},
        {"ELF", 0, wounds + 1, "ElfShoot", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.race) + " " + std::to_string(c.enemies) + " enemies, " +
                     std::to_string(c.livesLost) + " lives lost");
        const auto zone = castleZone(c.race, Side::Blue, 14);
        ASSERT_TRUE(zone);
        std::string board = "castle blue 1000 " + std::string(c.race) + " dmg=10 cost=5";
        for (int i = 0; i < c.enemies; ++i)
            board += "; red Vudoz " + cellText({i % 9, zone->startZ + i / 9}) + " lives=1";
        board += "; blue Vudoz " + cellText({0, zone->startZ}) + " lives=200";
        board += "; blue Vudoz " + cellText({8, zone->startZ + 1}) + " lives=200";
        board += "; turn blue; energy 24";
        BattleState s = stateFromText(board);
        // The wounds are dealt after the board is read, so that lives fall below the 200 each unit
        // started with. A unit keeps at least one life and can lose 199 at most, which is why
        // there are two: 301 is split into 199 and 102.
        int lost = c.livesLost;
        for (Unit& u : s.units)
            if (u.side == Side::Blue) {
                const int take = std::min(lost, u.lives - 1);
                u.lives -= take;
                lost -= take;
            }
        // Anything left over would mean the units couldn't hold the wounds, and the case would
        // test a smaller loss than it names.
        ASSERT_EQ(lost, 0);
        const auto calls = computerCalls(s);
        // Exactly one, so a skill sent twice in the same turn fails as well.
        EXPECT_EQ(countNamed(calls, c.fire), c.volley ? 1 : 0);
        BattleState played = s;
        play(played, calls);
    }
}

} // namespace
} // namespace tt
