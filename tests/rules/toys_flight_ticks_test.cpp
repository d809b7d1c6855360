// The toys' flights on the battle state land on the frame the scene's headless replay lands them: the
// scene steps each arc once a frame in floats, and the state counts those steps (toy_ticks.h). The
// literal ticks below are what the scene's replay of seeded stress matches showed.
#include "rules/ballistic.h"
#include "rules/battle_state.h"
#include "rules/state_text.h"
#include "rules/toys/toy_ticks.h"
#include "support/toy_clock.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using testing::runUntil;
namespace flights = toys::ticks;

// The scene's own arc, stepped as its leap and dog routines step it: the steps to the landing, and
// where the last one left the body.
std::pair<long, float> sceneSteps(float fromY, float apex, float clock) {
    const BallisticArc arc = aimArc({0, fromY, 0}, {2, 0, 3}, apex);
    float t = 0;
    long steps = 0;
    float y = fromY;
    do {
        t += (1.f / 60) * clock;
        y = arc.at(t).y;
        ++steps;
    } while (y > BallisticArc::kLandingHeight && steps < 1000);
    return {steps, y};
}

TEST(FlightTicks, EachFlightTakesTheScenesSteps) {
    const auto out = sceneSteps(0, 2.5f, 2);
    struct Case {
        const char* name;
        long state;
        long scene;
    };
    const Case cases[] = {
        {"leap out", flights::kLeapOut, out.first},
        {"leap home, from where he came down", flights::kLeapHome, sceneSteps(out.second, 2.5f, 1.6f).first},
        {"move leap", flights::kLeapMove, sceneSteps(0, 2.5f, 1.5f).first},
        // A dog leaves with the frame of the hit that sends it: the landing is a step sooner.
        {"dog out", flights::kDogOut, sceneSteps(0, 1.2f, 2).first - 1},
        {"dog home", flights::kDogHome, sceneSteps(0, 1.2f, 1.6f).first},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.state, c.scene) << c.name;
    // Rounding the arc's seconds lands elsewhere: Nero's leap out is 43 frames, not 1 s.
    EXPECT_EQ(flights::kLeapOut, 43);
    EXPECT_EQ(flights::kDogOut, 29);
}

// The hits and heals that come after a flight, each on the scene's tick after what started it.
TEST(FlightTicks, BlowsAndHealsLandOnTheScenesTick) {
    struct Case {
        const char* name;
        const char* board;
        EventKind start;
        const char* startText;
        EventKind landing;
        const char* landingText;
        long after;
    };
    const Case cases[] = {
        {"Nero's leap", "red Nero e9 dmg=30; blue Vudoz f7 lives=100; attacks red", EventKind::AttackStarted,
         "", EventKind::UnitHit, "", 43},
        {"a dog's bite", "blue Hunter e5 dmg=100 lives=300; red Vudoz e6 dmg=10 lives=500; attacks red",
         EventKind::ShieldAbsorbed, "", EventKind::AbilityUsed, "bite", 29},
        {"Grace's volley", "blue Grace e5 dmg=30; red Vudoz e4 lives=100; attacks blue", EventKind::ShotFired,
         "", EventKind::UnitHit, "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        Events seen;
        const long started = runUntil(s, seen, c.start, c.startText);
        ASSERT_GE(started, 0) << s.dump();
        EXPECT_EQ(runUntil(s, seen, c.landing, c.landingText), started + c.after) << s.dump();
    }
}

// Tailor's heal shot leaves at the turn change and reaches his ally 40 ticks later, as the toys' own
// shots fly (it flew the castle's 47).
TEST(FlightTicks, TailorsHealReachesItsAllyOnTheScenesTick) {
    BattleState s = stateFromText("red Tailor e9 dmg=30; red Vudoz e10 lives=100; turn red");
    s.unitNamed("red2")->lives = 40;
    Events seen = s.apply({"ChangingTurn", Side::Red, {CallArg::of(1)}});
    long fired = -1;
    for (const Event& e : seen)
        if (e.kind == EventKind::ShotFired) fired = e.tick;
    ASSERT_GE(fired, 0) << s.dump();
    EXPECT_EQ(runUntil(s, seen, EventKind::UnitHealed), fired + 40) << s.dump();
    EXPECT_EQ(s.unitNamed("red2")->lives, 70);
}

// The scene lands a shot in its frame's update, before the frame's clips advance: a clip the landing
// starts plays from that frame and reaches its hit frame a tick sooner than one a hit frame starts.
TEST(FlightTicks, AClipALandingStartsReachesItsHitFrameATickSooner) {
    struct Case {
        const char* name;
        const char* board;
        EventKind start; // the landing or the blow that starts the clip
        EventKind event; // the clip's hit frame
        const char* eventText;
        long after;
    };
    const Case cases[] = {
        {"an attack after a shot's landing",
         "red Davod c5 attd=2 dmg=10; red Adam d4 dmg=10; blue Vudoz c3 lives=500 attd=0; "
         "blue Vudoz d3 lives=500 attd=0; attacks red",
         EventKind::ShotLanded, EventKind::UnitHit, "", 26},
        {"Nero's leap after a shot's landing",
         "red Davod e7 attd=2 dmg=10; red Nero d9 dmg=10; blue Vudoz f8 lives=500 attd=0; attacks red",
         EventKind::ShotLanded, EventKind::UnitHit, "", 42},
        {"a counter to a shot", "red Davod c4 attd=1 dmg=10; blue Charlie c3 lives=500 dmg=40; attacks red",
         EventKind::ShotLanded, EventKind::UnitHit, "", 26},
        {"a counter to a blow", "red Adam c4 dmg=10; blue Charlie c3 lives=500 dmg=40; attacks red",
         EventKind::UnitHit, EventKind::UnitHit, "", 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleState s = stateFromText(c.board);
        Events seen;
        // The landing's or the blow's own hit comes within its tick: the next one is the clip's.
        const long from = runUntil(s, seen, c.start);
        ASSERT_GE(from, 0) << s.dump();
        Events later;
        const long at = runUntil(s, later, c.event, c.eventText);
        EXPECT_EQ(at, from + c.after) << s.dump();
    }
}

} // namespace
} // namespace tt
