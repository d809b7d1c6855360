// The server's referee on a relayed match played to its end by two clients of the game: the room's
// record, as the relay hands it over, set up from the server's rows and played again, gives each side
// the outcome and tickets the clients' own result rules give it; a deck the server's rows do not back is
// refused.
#include <gtest/gtest.h>

#include <sstream>

#include "battle/match_result.h"
#include "rules/call_log.h"
#include "settlement/battle_replay.h"
#include "settlement/replay_referee.h"
#include "tests/battle/support/stress_match.h"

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

// One relayed match played to its end, its record as the relay hands it over with the deck exchange.
struct Recorded {
    StressResult match;
    rooms::RoomRecord record;
    std::array<backend::PlayerHoldings, 2> seats;
};

const Recorded& recorded() {
    static const Recorded once = [] {
        Recorded m;
        m.match = stressMatch(404, {"lockstep60", {60, 0, 1}, {60, 0, 2}, 0}, kMaxTurn);
        std::string why;
        if (auto record = rooms::readRecord(m.match.record, why)) m.record = *record;
        m.record.calls.insert(m.record.calls.begin(), {deckCall(1, "GetFirstSlot", m.match.decks[0]),
                                                       deckCall(2, "GetSecondSlot", m.match.decks[1])});
        m.seats = {holdingsOf("red", m.match.decks[0]), holdingsOf("blue", m.match.decks[1])};
        return m;
    }();
    return once;
}

TEST(RelayedReferee, TheRoomsRecordSettlesAsTheClientsResultRulesJudgeTheBoard) {
    const StressResult& r = recorded().match;
    ASSERT_TRUE(r.ended) << r.detail;
    ASSERT_TRUE(r.replayAgrees) << r.detail;
    ASSERT_FALSE(r.record.empty());
    std::string why;
    auto record = std::make_optional(recorded().record);
    const auto& seats = recorded().seats;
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

// A record that ends mid-battle (a client killed shortly before the board would have ended): the
// clients ran only the ticks both players' heartbeats cover, so the server settles the battle as far as
// that and no further. The one who left loses even where the board, played on, would have made it win.
TEST(RelayedReferee, ARecordCutMidBattleSettlesWhatTheHeartbeatsCoverAndTheLeaverLoses) {
    const Recorded& m = recorded();
    ASSERT_TRUE(m.match.ended) << m.match.detail;
    std::string why;
    std::istringstream text(m.match.log);
    const auto own = readCallLog(text, why);
    ASSERT_TRUE(own) << why;
    const ReplayResult board = replayBattle(*own);
    ASSERT_TRUE(board.ended);
    // The leaver: a side the board does not make lose.
    const int leaver =
        judgeMatch(board.tally[0], board.tally[1], Side::Red, 0).outcome[0] == Outcome::Lose ? 1 : 0;
    const long cut = board.ticks - 90;
    rooms::RoomRecord record = m.record;
    std::erase_if(record.calls, [&](const rooms::RecordedCall& c) {
        if (c.endpoint != "BattleHub" || c.args.empty()) return false;
        const int* tick = std::get_if<int>(&c.args.front());
        return tick && *tick > cut; // calls and heartbeats past the cut: the killed client sent none
    });
    record.left = record.seats[static_cast<std::size_t>(leaver)].first;
    const backend::MatchVerdict v = replayReferee(kRules)->judgeRelayed(record, m.seats);
    ASSERT_EQ(v.refusal, "");
    EXPECT_EQ(v.side[static_cast<std::size_t>(leaver)].outcome, "lose");
    EXPECT_EQ(v.side[static_cast<std::size_t>(1 - leaver)].outcome, "win");
    // Nobody left: the record ended before the match did, and nothing is settled.
    record.left = 0;
    EXPECT_NE(replayReferee(kRules)->judgeRelayed(record, m.seats).refusal, "");
}

} // namespace
} // namespace tt::testing
