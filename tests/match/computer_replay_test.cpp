// A match against the computer replays from its call log: the player's calls take effect at the start
// of a tick, the computer plays again from the same board and the same random source (its calls must
// come out as logged), and the replay ends on the board the match ended on.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "battle/match_result.h"
#include "match/computer_opponent.h"
#include "records/toys.h"
#include "rules/ticks.h"
#include "settlement/battle_replay.h"
#include "settlement/replay_referee.h"
#include "tests/match/ai_stage.h"

namespace tt::testing {
namespace {

struct Played {
    std::string digest;
    CallLog log;
};

// Red places units on its half as the player's taps do (its placement calls wait for the next tick),
// ends its turns with the button, and the computer plays blue. Short timers and a six-turn limit.
const Slots kDeck = {{"Adam", 1, 2}, {"Rania", 1, 2}, {"Justin", 1, 2}, {"Nero", 1, 1},
                     {"Adam", 1, 1}, {"Rania", 1, 1}, {"Justin", 1, 1}, {"Nero", 1, 1}};

Played playAgainstTheComputer(const std::string& redRace, const std::string& blueRace, uint64_t seed,
                              const Slots& red = kDeck, const Slots& blue = kDeck) {
    AiBattle b(seed);
    b.enter(red, blue, redRace, blueRace);
    BattleHub& hub = b.hub();
    auto& w = b.world();
    hub.setRules({.maxTurn = 6, .placementTicks = ticks::of(6), .turnTicks = ticks::of(8)});
    EXPECT_TRUE(w.runUntil([&] { return !hub.zoom().MainCameraMove; }, 10));
    b.startPlacement();
    EXPECT_EQ(hub.state().cycle.word(), "") << "the start waits for the next tick";
    w.step();
    EXPECT_EQ(hub.state().cycle.word(), "all");
    for (auto [slot, x] : {std::pair{0, 2}, {1, 4}, {2, 6}}) {
        while (x < hub.CubeX && b.tile(x, 9)->childCount() > 0) // an obstacle there
            ++x;
        hub.changeStatue(slot);
        hub.PlaceCubeNear(*b.tile(x, 9));
        EXPECT_EQ(b.tile(x, 9)->childCount(), 0) << "placed before the tick";
        w.step();
        EXPECT_GT(b.tile(x, 9)->childCount(), 0) << "not placed at the next tick";
        w.runFor(0.3f);
    }
    for (int turn = 0; !hub.state().cycle.ended() && turn <= hub.state().maxTurn; turn = hub.state().turn) {
        w.runUntil([&] { return hub.state().cycle.ended() || hub.state().turn > turn; }, 60);
        if (hub.state().cycle.word() == "red" && !hub.state().cycle.ended()) {
            w.runFor(2.5f); // the button is dead for the first 2 s of a turn
            hub.EndTurn();
        }
    }
    EXPECT_TRUE(w.runUntil([&] { return !hub.ownDigest().empty(); }, 60)) << "the match never ended";
    for (const auto& e : w.log().entries())
        EXPECT_NE(e.kind, eng::LogKind::Error) << e.message;
    return {hub.ownDigest(), hub.callLog()};
}

TEST(ComputerReplay, TheReplayEndsOnTheMatchsBoardAndTheComputerPlaysAsLogged) {
    struct Case {
        const char* red;
        const char* blue;
        uint64_t seed;
    };
    for (const Case& k : {Case{"HUMAN", "GOBLINE", 3}, Case{"ELF", "UNDEAD", 8}}) {
        SCOPED_TRACE(std::string(k.red) + " against the computer's " + k.blue);
        const Played p = playAgainstTheComputer(k.red, k.blue, k.seed);
        ASSERT_FALSE(p.digest.empty());
        int computer = 0, player = 0;
        for (const LoggedCall& call : p.log.calls) {
            computer += call.computer && call.side == Side::Blue &&
                        (call.name == "blueTeamSpawn" || call.name == "MovingToy");
            player += call.direct && !call.computer && call.side == Side::Red;
        }
        EXPECT_GT(computer, 0) << "the computer placed and moved nothing";
        EXPECT_GT(player, 0) << "the player made no call";
        const ReplayResult r = replayBattle(p.log);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.digest, p.digest);
        EXPECT_TRUE(r.ended);
        // The log as text replays the same.
        std::istringstream in(callLogText(p.log));
        std::string error;
        const auto back = readCallLog(in, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(replayBattle(*back).digest, p.digest);
        // The replay's computer decides again: a logged move it would not make is found out (once).
        if (k.seed != 3) continue;
        CallLog changed = p.log;
        auto move = std::find_if(changed.calls.begin(), changed.calls.end(),
                                 [](const LoggedCall& c) { return c.computer && c.name == "MovingToy"; });
        ASSERT_NE(move, changed.calls.end());
        ++move->tick;
        const ReplayResult refused = replayBattle(changed);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find("the computer played differently"), std::string::npos) << refused.error;
    }
}

// The server's referee on a computer match: the player's deck from the player's rows, the computer's
// drawn as the game draws it (the toys' own units), short timers the referee is told of.
struct RefereeMatch {
    Played played;
    backend::PlayerHoldings holdings;
    std::shared_ptr<backend::MatchReferee> referee;
};

RefereeMatch refereeMatch() {
    RefereeMatch m;
    const std::vector<std::string> mine = {"Adam",  "Rania",  "Justin", "Nero",
                                           "Grace", "Bianca", "Edgar",  "Waldo"};
    std::map<std::string, int> units;
    for (const Vaultmere::ToyInfo& toy : Vaultmere::toys())
        units[std::string(toy.name)] = 0;
    {
        AiBattle stats(1); // its World holds the seed charts' stat records
        for (auto& [name, n] : units)
            n = Vaultmere::loadToyStats(Vaultmere::Saver::of(stats.world()), name).qt;
    }
    Slots red, blue;
    for (const std::string& toy : mine) {
        red.push_back({toy, 1, units[toy]});
        m.holdings.toyLevels[toy] = 1;
    }
    ComputerLists lists = defaultComputerLists();
    int draw = 0;
    auto range = [&draw](int lo, int hi) { return lo + (draw++ * 7) % std::max(1, hi - lo); };
    for (const DrawnSlot& d : drawComputerDeck(
             lists, {1, 1, 1, 1, 1, 1, 1, 1}, [&](const std::string& n) { return units[n]; }, range))
        blue.push_back({d.name, d.level, d.count});
    m.holdings.gamerId = "player";
    m.holdings.castleLevels["HUMAN"] = 1;
    m.played = playAgainstTheComputer("HUMAN", lists.castlePotAi[1], 5, red, blue);
    m.referee = replayReferee({m.played.log.placeTime, m.played.log.countTime, m.played.log.maxTurn});
    return m;
}

TEST(ComputerReferee, AnHonestLogIsJudgedAsTheReplayEndsAndEveryForgeryIsRefused) {
    const RefereeMatch m = refereeMatch();
    ASSERT_FALSE(m.played.digest.empty());
    const std::string honest = callLogText(m.played.log);
    const backend::MatchVerdict v = m.referee->judgeComputer(honest, m.holdings);
    ASSERT_EQ(v.refusal, "");
    const ReplayResult r = replayBattle(m.played.log);
    ASSERT_TRUE(r.ok && r.ended) << r.error;
    const MatchResult judged = judgeMatch(r.tally[0], r.tally[1], Side::Red, 0);
    EXPECT_EQ(v.side[0].outcome, judged.outcome[0] == Outcome::Win    ? "win"
                                 : judged.outcome[0] == Outcome::Lose ? "lose"
                                                                      : "draw");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(v.side[0].earned[static_cast<std::size_t>(k)], judged.earned[k]) << "ticket kind " << k;

    struct Forgery {
        const char* what;
        std::function<void(CallLog&, backend::PlayerHoldings&)> change;
    };
    const auto firstCall = [](CallLog& l, const char* name) -> LoggedCall& {
        for (LoggedCall& c : l.calls)
            if (c.name == name) return c;
        ADD_FAILURE() << "no " << name << " call";
        return l.calls.front();
    };
    // The turn clock ends a phase on every copy of the battle at the same tick, the replay's too, so no
    // clock's close is logged; the computer's own close of its turn is the computer's call, which a
    // replay makes again at its tick.
    int closes = 0;
    for (const LoggedCall& c : m.played.log.calls)
        if (c.name == "ChangingTurn" && c.side == Side::Blue) {
            EXPECT_TRUE(c.computer) << "the close at tick " << c.tick << " is logged as the player's";
            ++closes;
        }
    EXPECT_GE(closes, 1) << "the computer never closed a turn itself";
    const auto computersClose = [](CallLog& l) {
        const auto c = std::find_if(l.calls.begin(), l.calls.end(), [](const LoggedCall& x) {
            return x.name == "ChangingTurn" && x.side == Side::Blue;
        });
        EXPECT_NE(c, l.calls.end()) << "the computer's turn never closed";
        return c;
    };
    // The computer's close moved a second earlier, as its own call or as the player's.
    const auto closeEarly = [&](CallLog& l, bool asTheComputers) {
        const auto c = computersClose(l);
        if (c == l.calls.end()) return;
        LoggedCall early = *c;
        early.tick -= 60;
        early.computer = asTheComputers;
        l.calls.erase(c);
        const auto at = std::find_if(l.calls.begin(), l.calls.end(),
                                     [&](const LoggedCall& x) { return x.tick > early.tick; });
        l.calls.insert(at, early);
    };
    const std::vector<Forgery> forgeries = {
        {"the computer's turn closed early, as the player's call",
         [&](CallLog& l, backend::PlayerHoldings&) { closeEarly(l, false); }},
        {"the computer's turn closed early, as the computer's own",
         [&](CallLog& l, backend::PlayerHoldings&) { closeEarly(l, true); }},
        {"the computer's close logged as a call of the player's",
         [&](CallLog& l, backend::PlayerHoldings&) {
             const auto c = computersClose(l);
             if (c != l.calls.end()) c->computer = false;
         }},
        {"a placement moved to another tile",
         [&](CallLog& l, backend::PlayerHoldings&) {
             LoggedCall& c = firstCall(l, "redTeamSpawn");
             c.args[0] = std::string(std::get<std::string>(c.args[0]) == "x3z9" ? "x1z9" : "x3z9");
         }},
        {"a computer's call left out",
         [](CallLog& l, backend::PlayerHoldings&) {
             const auto last = std::find_if(l.calls.rbegin(), l.calls.rend(),
                                            [](const LoggedCall& c) { return c.computer; });
             ASSERT_NE(last, l.calls.rend()) << "the computer made no call";
             l.calls.erase(std::next(last).base());
         }},
        {"the computer giving up",
         [](CallLog& l, backend::PlayerHoldings&) {
             l.calls.push_back({l.calls.back().tick, Side::Blue, true, "GiveUpShoot", {std::string("blue")}});
         }},
        {"a weaker computer toy",
         [](CallLog& l, backend::PlayerHoldings&) { l.slots[1][7].toy = l.slots[1][0].toy; }},
        {"fewer computer units", [](CallLog& l, backend::PlayerHoldings&) { l.slots[1][2].count = 1; }},
        {"the computer's castle lower",
         [](CallLog& l, backend::PlayerHoldings&) {
             l.castleLevel[0] = 2;
             l.castleLevel[1] = 1;
         }},
        {"more units granted to the player",
         [](CallLog& l, backend::PlayerHoldings&) { l.slots[0][6].placeable = l.slots[0][6].count * 9; }},
        {"a toy the player does not hold",
         [](CallLog&, backend::PlayerHoldings& h) { h.toyLevels.erase("Nero"); }},
        {"a toy above its level", [](CallLog&, backend::PlayerHoldings& h) { h.toyLevels["Adam"] = 2; }},
        {"a race not unlocked", [](CallLog&, backend::PlayerHoldings& h) { h.castleLevels.clear(); }},
        {"a shorter last turn", [](CallLog& l, backend::PlayerHoldings&) { l.maxTurn = 1; }},
        {"a match between two players", [](CallLog& l, backend::PlayerHoldings&) { l.computer = false; }},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        CallLog log = m.played.log;
        backend::PlayerHoldings h = m.holdings;
        f.change(log, h);
        EXPECT_NE(m.referee->judgeComputer(callLogText(log), h).refusal, "");
    }
    EXPECT_NE(m.referee->judgeComputer(honest.substr(0, honest.size() / 2), m.holdings).refusal, "")
        << "a log cut short";
}

} // namespace
} // namespace tt::testing
