// The battle's call log: written and read back unchanged, whatever the arguments hold; a damaged or
// unknown log is refused with the line at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "rules/call_log.h"

namespace tt {
namespace {

// Writes a hand-built battle log to text with callLogText and parses it again with readCallLog.
// One test demands an equal log back; the other feeds broken texts and demands no log, plus a
// message containing a given fragment. Both use the sample built here, so a value added to it
// joins the round trip and also precedes the stray call in the last refusal case.
CallLog sampleLog() {
    CallLog log;
    log.race[0] = "HUMAN";
    log.race[1] = "GOBLINE";
    log.castleLevel[0] = 3;
    log.castleLevel[1] = 10;
    log.slots[0] = {{"Adam", 1, 2}, {"Charlie", 5, 1}};
    log.slots[1] = {{"Hunter", 2, 3}};
    // Equal to 2^64 - 59, beyond the signed 64-bit range, so a seed parsed through a signed type
    // would not come back.
    log.seed = 18446744073709551557ull;
    log.placeTime = 4;
    log.countTime = 8;
    log.maxTurn = 12;
    // Ticks may repeat but not fall, as in 40, 40, 41. The "46" is text and must not return as an
    // int.
    log.calls = {
        {0, Side::Red, false, "allPlace", {}},
        {12, Side::Blue, false, "blueTeamSpawn", {std::string("46"), 1}},
        {40, Side::Red, true, "MovingToy", {std::string("x 4%z\n3"), std::string(""), -7}},
        {40, Side::Blue, false, "Odd", {1.25f, -0.f, true, false}},
        {41, Side::Blue, true, "MovingToy", {std::string("x4z3"), std::string("blue1"), 3}, true},
    };
    log.endDigest = "0123456789abcdef";
    return log;
}

TEST(CallLog, ReadsBackWhatWasWritten) {
    const CallLog log = sampleLog();
    std::istringstream in(callLogText(log));
    std::string error;
    const auto back = readCallLog(in, error);
    ASSERT_TRUE(back) << error;
    // Built-in == holds between -0.f and 0.f, so a comparison resting on it cannot notice a lost
    // sign.
    EXPECT_EQ(*back, log);
    // Bit for bit: a negative zero stays one.
    EXPECT_TRUE(std::signbit(std::get<float>(back->calls[3].args[1])));
}

TEST(CallLog, RefusesADamagedLogNamingTheLine) {
    const std::string good = callLogText(sampleLog());
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "empty log"},
        {"another file", "hello\n", "line 1: not a battle log"},
        {"a newer version", "toytactics-battle-log 2\n", "line 1: log version 2"},
        {"an unknown record", "toytactics-battle-log 1\nmood happy\n", "line 2: unknown record"},
        {"a bad argument", "toytactics-battle-log 1\ncall 3 red 0 X q:1\n", "line 2: argument"},
        {"an int with junk", "toytactics-battle-log 1\ncall 3 red 0 X i:4x\n", "line 2: argument"},
        {"calls out of order", "toytactics-battle-log 1\ncall 5 red 0 A\ncall 4 red 0 B\n",
         "line 3: calls go back"},
        {"an unknown way of making", "toytactics-battle-log 1\ncall 3 red 3 A\n", "line 2: a call record"},
        {"a negative tick", "toytactics-battle-log 1\ncall -1 red 0 A\n", "line 2: a call record"},
        {"a broken escape", "toytactics-battle-log 1\ncall 1 red 0 A s:%4\n", "line 2: argument"},
        {"a side without a level", "toytactics-battle-log 1\nside red HUMAN\n", "line 2: a side record"},
        {"something after the end", good + "call 99 red 0 A\n", "nothing may follow"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(readCallLog(in, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
} // namespace tt
