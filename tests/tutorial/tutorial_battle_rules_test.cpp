// The battle stage's rules on their own: its steps, the computer's shortened turns, when each mission
// is over, the second mission's castle zone and where the stage's enemy units stand.
#include <gtest/gtest.h>

#include <set>

#include "records/captions.h"
#include "rules/board.h"
#include "tutorial/support/step_take.h"
#include "tutorial/tutorial_battle.h"
#include "tutorial/tutorial_script.h"

namespace {

using namespace tt::tutorial;
using Input = TutorialScript::Input;

// Gives the input that satisfies a step's wait, so a test can walk the script without naming each
// step. Every wait other than Pointer and Status falls through to BubbleTap, Nothing included.
Input inputFor(Wait w) {
    return w == Wait::Pointer ? Input::PointerTap : w == Wait::Status ? Input::StatusMet : Input::BubbleTap;
}

// Checks the step table entry by entry first, then walks it live, so a bad entry is reported by
// its own name before the walk trips over it.
TEST(TutorialBattleSteps, TheStageWalksFromTheBattlesLoadToTheEndOnce) {
    // The earlier stages' names go in first because findStep and jump look steps up by name alone:
    // a battle step may not reuse a lobby or Zero name either. Duplicates among those earlier
    // steps go unreported here, as the insert result is dropped.
    std::set<std::string_view> seen;
    for (const std::vector<Step>* stage : {&lobbySteps(), &zeroSteps()})
        for (const Step& s : *stage)
            seen.insert(s.name);
    for (const Step& s : battleSteps()) {
        EXPECT_TRUE(seen.insert(s.name).second) << "two steps named " << s.name;
        if (s.wait != Wait::Nothing) {
            EXPECT_NE(findStep(s.next), nullptr) << s.name << " leads nowhere";
        }
        EXPECT_TRUE(s.effect == Effect::Battle || s.effect == Effect::None) << s.name;
        if (s.text >= 0) {
            for (auto lang : {Vaultmere::Language::English, Vaultmere::Language::Korean})
                EXPECT_FALSE(Vaultmere::caption(textKey(s.text), lang).empty()) << s.name;
        }
    }
    TutorialScript walk;
    ASSERT_TRUE(walk.jump("moveToBattle"));
    // A failed jump must leave the walk at its current step, which the next check confirms.
    EXPECT_FALSE(walk.jump("noSuchStep"));
    EXPECT_EQ(walk.step().name, "moveToBattle");
    std::vector<std::string_view> order{walk.step().name};
    // The bound of 50 turns a loop in the table into a failed size check instead of a test that
    // never ends.
    while (!walk.over() && order.size() < 50) {
        ASSERT_NE(walk.take(inputFor(walk.step().wait)), nullptr) << walk.step().name;
        order.push_back(walk.step().name);
    }
    EXPECT_EQ(order.size(), battleSteps().size() + 1); // from the Zero stage's last: every step once
    EXPECT_EQ(order.back(), "EndTutroial");
    // Each step shows the text of its own number; the missions show none (the bubble is hidden).
    for (const Step& s : battleSteps())
        if (s.name.starts_with("speach")) {
            // "speach" has six letters, so "speach41" leaves "41", which must equal the step's
            // text number written out.
            EXPECT_EQ(std::to_string(s.text), s.name.substr(6));
        }
    for (std::string_view mission : {"attackTime", "castleAttackTime"}) {
        EXPECT_FALSE(findStep(mission)->bubbleShown) << mission;
        EXPECT_EQ(findStep(mission)->wait, Wait::Status) << mission;
    }
    for (const char* key : {"tutorial.mission.battle1", "tutorial.mission.battle2"})
        for (auto lang : {Vaultmere::Language::English, Vaultmere::Language::Korean})
            EXPECT_FALSE(Vaultmere::caption(key, lang).empty()) << key;
}

// Covers refusals as well as moves: for example speach41 ignores a bubble tap but goes on to
// speach42 on a pointer tap.
TEST(TutorialBattleSteps, TheBoardWaitsMoveOnOnlyWithTheirEvent) {
    struct Case {
        std::string_view at;
        Input in;
        std::string_view after; // empty: ignored
    };
    const Case cases[] = {
        {"moveToBattle", Input::BubbleTap, "speach41"}, {"speach41", Input::BubbleTap, {}},
        {"speach41", Input::PointerTap, "speach42"},    {"speach44", Input::BubbleTap, {}},
        {"speach44", Input::StatusMet, "speach45"},     {"speach47", Input::BubbleTap, {}},
        {"attackTime", Input::BubbleTap, {}},           {"attackTime", Input::StatusMet, "speach50"},
        {"castleAttackTime", Input::PointerTap, {}},    {"speach53", Input::BubbleTap, "EndTutroial"},
        {"EndTutroial", Input::BubbleTap, {}},
    };
    for (const Case& c : cases) {
        // The checks sit in a shared helper, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.at));
        // A new walk for each row keeps the rows independent of one another and of their order.
        TutorialScript walk;
        ASSERT_TRUE(walk.jump(c.at));
        tutorialtest::expectTake(walk, c.at, c.in, c.after);
    }
}

TEST(TutorialBattleRules, ComputerTurnsAreCutToTwoSeconds) {
    struct Case {
        std::string_view phase;
        float left;
        std::optional<float> want;
    };
    const Case cases[] = {
        {"blue", 30, 2.f},         {"blue", 3.5f, 2.f},       {"blue", 3, std::nullopt},
        {"blue", 1, std::nullopt}, {"red", 30, std::nullopt}, {"stop", 30, std::nullopt},
        {"all", 30, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortenedTurn(c.phase, c.left), c.want) << c.phase << " " << c.left;
}

TEST(TutorialBattleRules, TheSecondMissionEndsWhenNoShotCanBePaidAnyMore) {
    struct Case {
        int energy, cost;
        bool over;
    };
    // 24 energy and shots of 5: four shots leave 4, which pays none; the mission must end there, not
    // wait for an energy of 0 that no shot can reach.
    const Case cases[] = {{24, 5, false},  {5, 5, false}, {4, 5, true},  {0, 5, true},
                          {24, 24, false}, {0, 24, true}, {24, 0, true}, {3, -1, true}};
    // Energy equal to the cost still pays for a shot, so 5 against 5 goes on and 4 against 5 is
    // over. A cost of zero or below ends the mission whatever the energy, as 24 against 0 shows.
    for (const Case& c : cases)
        EXPECT_EQ(missionTwoOver(c.energy, c.cost), c.over) << c.energy << " / " << c.cost;
}

// Each pair holds whether the unit's body is still there and its remaining life; either one
// failing counts as gone, so {false, 1} ends the mission despite the life left. An empty list does
// not count as a win.
TEST(TutorialBattleRules, TheFirstMissionEndsWithTheFirstEnemyGone) {
    EXPECT_FALSE(missionOneOver({}));
    EXPECT_FALSE(missionOneOver({{true, 120}, {true, 1}, {true, 80}}));
    EXPECT_TRUE(missionOneOver({{true, 120}, {true, 0}, {true, 80}}));  // its last life gone
    EXPECT_TRUE(missionOneOver({{true, 120}, {true, -15}}));            // an overkill
    EXPECT_TRUE(missionOneOver({{true, 120}, {false, 1}, {true, 80}})); // its body removed
}

// The zone runs from the middle row up to, but not including, its end: with 14 rows {7, 13} covers
// rows 7 to 12, and with 10 rows {5, 9} covers 5 to 8.
TEST(TutorialBattleRules, TheEnemyUnitsStandOnTheBoardAndTheSecondOnesInTheCastlesZone) {
    const int cubeX = 8, cubeZ = 14;
    const Rows zone = missionTwoZone(cubeZ);
    EXPECT_EQ(zone, (Rows{7, 13}));
    EXPECT_EQ(missionTwoZone(10), (Rows{5, 9}));
    std::set<std::string_view> tiles;
    for (const BluePlacement& p : missionOneUnits()) {
        auto c = tt::parseTileName(std::string(p.tile), cubeX, cubeZ);
        // The assertion must come before the row checks, which dereference the parsed tile.
        ASSERT_TRUE(c) << p.tile;
        // With 14 rows the limit is 14 / 2 + 1 = 8, so first mission units may stand in rows up to
        // 7, the middle row included.
        EXPECT_LT(c->z, cubeZ / 2 + 1) << p.tile << " is not on the enemy's side";
        EXPECT_TRUE(p.slot == 2 || p.slot == 3);
        EXPECT_TRUE(tiles.insert(p.tile).second) << p.tile;
    }
    // Tiles must be unique within one mission only; both missions may use the same tile.
    tiles.clear();
    for (const BluePlacement& p : missionTwoUnits()) {
        auto c = tt::parseTileName(std::string(p.tile), cubeX, cubeZ);
        ASSERT_TRUE(c) << p.tile;
        EXPECT_GE(c->z, zone.start) << p.tile;
        EXPECT_LT(c->z, zone.end) << p.tile << " lies outside the castle's reach";
        EXPECT_TRUE(p.slot == 2 || p.slot == 3);
        EXPECT_TRUE(tiles.insert(p.tile).second) << p.tile;
    }
}

} // namespace
