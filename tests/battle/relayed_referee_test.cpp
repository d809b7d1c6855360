// The server's referee on a relayed match played to its end by two clients of the game: the room's
// record, as the relay hands it over, set up from the server's rows and played again, gives each side
// the outcome and tickets the clients' own result rules give it; a deck the server's rows do not back is
// refused.
#include <gtest/gtest.h>

#include <sstream>

#include "battle/match_result.h"
#include "rules/call_log.h"
#include "tests/battle/support/stress_match.h"
#include "tools/referee/replay_referee.h"
#include "tools/replay/battle_replay.h"

namespace tt::testing {
namespace {

constexpr int kMaxTurn = 6;
// The stress matches' short timings (support/stress_match.cpp).
const RefereeRules kRules{4, 8, kMaxTurn};

// The deck exchange of the room search, as each side sent it before the battle.
rooms::RecordedCall deckCall(int player, const char* name, const DeckSpec& d) {
    rooms::RecordedCall c{player, "Launcher", name, {0, std::string("nick")}};
    for (const auto& s : d.slots)
        c.args.push_back(std::get<0>(s));
    for (const auto& s : d.slots)
        c.args.push_back(std::get<2>(s));
    for (const auto& s : d.slots)
        c.args.push_back(std::get<1>(s));
    c.args.push_back(d.race);
    c.args.push_back(std::to_string(d.castleLevel));
    return c;
}

backend::PlayerHoldings holdingsOf(const std::string& gamer, const DeckSpec& d) {
    backend::PlayerHoldings h{gamer, {}, {{d.race, d.castleLevel}}};
    for (const auto& s : d.slots)
        h.toyLevels[std::get<0>(s)] = std::get<1>(s);
    return h;
}

TEST(RelayedReferee, TheRoomsRecordSettlesAsTheClientsResultRulesJudgeTheBoard) {
    const StressResult r = stressMatch(404, {"lockstep60", {60, 0, 1}, {60, 0, 2}, 0}, kMaxTurn);
    ASSERT_TRUE(r.ended) << r.detail;
    ASSERT_TRUE(r.replayAgrees) << r.detail;
    ASSERT_FALSE(r.record.empty());
    std::string why;
    auto record = rooms::readRecord(r.record, why);
    ASSERT_TRUE(record) << why;
    record->calls.insert(record->calls.begin(),
                         {deckCall(1, "GetFirstSlot", r.decks[0]), deckCall(2, "GetSecondSlot", r.decks[1])});
    const std::array<backend::PlayerHoldings, 2> seats = {holdingsOf("red", r.decks[0]),
                                                          holdingsOf("blue", r.decks[1])};
    const backend::MatchVerdict v = replayReferee(kRules)->judgeRelayed(*record, seats);
    ASSERT_EQ(v.refusal, "");

    std::istringstream text(r.log);
    const auto own = readCallLog(text, why);
    ASSERT_TRUE(own) << why;
    const ReplayResult board = replayBattle(*own);
    ASSERT_TRUE(board.ended);
    for (Side s : {Side::Red, Side::Blue}) {
        const MatchResult m = judgeMatch(board.tally[0], board.tally[1], s, 0);
        const int i = sideIndex(s);
        const Outcome o = m.outcome[i];
        EXPECT_EQ(v.side[i].outcome, o == Outcome::Win ? "win" : o == Outcome::Lose ? "lose" : "draw") << i;
        EXPECT_EQ(v.side[i].earned, (std::array<bool, 3>{m.earned[0], m.earned[1], m.earned[2]})) << i;
    }

    // The server's rows hold another level of a toy red played, or not its race: nothing is judged.
    auto lower = seats;
    lower[0].toyLevels[std::get<0>(r.decks[0].slots[0])] += 1;
    EXPECT_NE(replayReferee(kRules)->judgeRelayed(*record, lower).refusal, "");
    auto noRace = seats;
    noRace[1].castleLevels.clear();
    EXPECT_NE(replayReferee(kRules)->judgeRelayed(*record, noRace).refusal, "");
    // Without the deck exchange there is nothing to set the match up from.
    record->calls.erase(record->calls.begin(), record->calls.begin() + 2);
    EXPECT_NE(replayReferee(kRules)->judgeRelayed(*record, seats).refusal, "");
}

} // namespace
} // namespace tt::testing
