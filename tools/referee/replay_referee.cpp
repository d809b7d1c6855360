#include "tools/referee/replay_referee.h"

#include <algorithm>
#include <sstream>

#include "battle/battle_hub.h"
#include "battle/match_log.h"
#include "battle/match_result.h"
#include "battle/toy_magazine.h"
#include "tools/replay/battle_replay.h"

namespace tt {

namespace {

// The room's endpoint of the battle: its calls carry the tick they take effect at first.
constexpr const char* kBattleEndpoint = "BattleHub";
// The deck exchange of the room search: red's deck (sent by red) and blue's (sent by blue). Arguments:
// rating, nickname, eight toys, eight unit counts, eight levels, race, castle level.
constexpr const char* kDeckCalls[2] = {"GetFirstSlot", "GetSecondSlot"};
constexpr std::size_t kDeckArgs = 28;
constexpr int kSlots = 8;

backend::MatchVerdict refused(std::string why) {
    backend::MatchVerdict v;
    v.refusal = std::move(why);
    return v;
}

const std::string* text(const rooms::Value& v) {
    return std::get_if<std::string>(&v);
}
const int* number(const rooms::Value& v) {
    return std::get_if<int>(&v);
}

// One side of the match as the server holds it: the toys and race the player chose (what the deck
// exchange showed), each toy at the level of the player's row, the castle at its row's level.
std::string setUpSide(ToyMagazine& rec, Side side, const rooms::RecordedCall& deck,
                      const backend::PlayerHoldings& h) {
    const rooms::Args& a = deck.args;
    auto& slots = side == Side::Red ? rec.redSlot : rec.blueSlot;
    slots.clear();
    for (int k = 0; k < kSlots; ++k) {
        const std::string* name = text(a[2 + k]);
        const int* units = number(a[2 + kSlots + k]);
        const int* level = number(a[2 + 2 * kSlots + k]);
        if (!name || !units || !level) return "the deck exchange does not read";
        const auto held = h.toyLevels.find(*name);
        if (held == h.toyLevels.end()) return h.gamerId + " played " + *name + ", which it does not hold";
        if (held->second != *level)
            return h.gamerId + " played " + *name + " at level " + std::to_string(*level) + "; it is at " +
                   std::to_string(held->second);
        slots.push_back({*name, held->second, *units, *units});
    }
    const std::string* race = text(a[2 + 3 * kSlots]);
    if (!race) return "the deck exchange does not read";
    const auto castle = h.castleLevels.find(*race);
    if (castle == h.castleLevels.end()) return h.gamerId + " played the race " + *race + ", not unlocked";
    (side == Side::Red ? rec.Fground : rec.Sground) = *race;
    (side == Side::Red ? rec.FcastleLv : rec.ScastleLv) = castle->second;
    return {};
}

backend::SideVerdict sideOf(const MatchResult& r, int s) {
    backend::SideVerdict v;
    v.outcome = r.outcome[s] == Outcome::Win ? "win" : r.outcome[s] == Outcome::Lose ? "lose" : "draw";
    for (int k = 0; k < 3; ++k)
        v.earned[static_cast<std::size_t>(k)] = r.earned[k];
    return v;
}

class ReplayReferee final : public backend::MatchReferee {
  public:
    explicit ReplayReferee(RefereeRules rules) : rules_(rules) {}

    backend::MatchVerdict judgeRelayed(const rooms::RoomRecord& record,
                                       const std::array<backend::PlayerHoldings, 2>& seats) override {
        if (record.full) return refused("the relay's record was cut off");
        auto order = record.seats;
        std::sort(order.begin(), order.end());
        if (order.size() != 2) return refused("the record has not two players");
        // The room's first player is red: the room search makes the player who waits in it red.
        const int player[2] = {order[0].first, order[1].first};
        const rooms::RecordedCall* deck[2] = {nullptr, nullptr};
        for (const auto& c : record.calls)
            for (int s = 0; s < 2; ++s)
                if (!deck[s] && c.name == kDeckCalls[s] && c.player == player[s] &&
                    c.args.size() == kDeckArgs)
                    deck[s] = &c;
        if (!deck[0] || !deck[1]) return refused("the record holds no deck exchange");

        ToyMagazine rec;
        for (int s = 0; s < 2; ++s)
            if (std::string why = setUpSide(rec, s == 0 ? Side::Red : Side::Blue, *deck[s], seats[s]);
                !why.empty())
                return refused(why);
        CallLog log = logHeaderOf(rec);
        log.placeTime = rules_.placeTime;
        log.countTime = rules_.countTime;
        log.maxTurn = rules_.maxTurn;
        bool battle = false;
        for (const auto& c : record.calls) {
            if (c.endpoint != kBattleEndpoint || c.name == "Heartbeat" || c.name == "MatchDigest") continue;
            const int* tick = c.args.empty() ? nullptr : number(c.args.front());
            if (!tick) return refused("the battle call " + c.name + " carries no tick");
            LoggedCall l;
            l.tick = std::max(0, *tick); // a call before the first tick takes effect at it
            l.side = c.player == player[0] ? Side::Red : Side::Blue;
            l.name = c.name;
            l.args.assign(c.args.begin() + 1, c.args.end());
            log.calls.push_back(std::move(l));
            battle = true;
        }
        // A call stamped later may have been relayed before one stamped earlier (each side stamps its
        // own): the battle applies them by tick, in the room's order within a tick.
        std::stable_sort(log.calls.begin(), log.calls.end(),
                         [](const LoggedCall& x, const LoggedCall& y) { return x.tick < y.tick; });
        const int leaver = record.left == player[0] ? 0 : record.left == player[1] ? 1 : -1;
        const ReplayResult r = battle ? replayBattle(log) : ReplayResult{};
        if (battle && !r.ok) return refused("the match does not replay: " + r.error);
        backend::MatchVerdict v;
        if (battle && r.ended) {
            for (int s = 0; s < 2; ++s)
                v.side[static_cast<std::size_t>(s)] =
                    sideOf(judgeMatch(r.tally[0], r.tally[1], s == 0 ? Side::Red : Side::Blue, 0), s);
            return v;
        }
        // Not over on the board: the one who stayed wins when the other left, as the game credits it.
        if (leaver < 0) return refused("the match had not ended when the record did");
        for (int s = 0; s < 2; ++s) {
            if (s == leaver) {
                v.side[static_cast<std::size_t>(s)].outcome = "lose";
                continue;
            }
            v.side[static_cast<std::size_t>(s)] = sideOf(claimedWin(s == 0 ? Side::Red : Side::Blue, 0), s);
            // Before the battle began it is the card game that was left: a win of its own kind.
            if (!battle) v.side[static_cast<std::size_t>(s)].outcome = "left";
        }
        return v;
    }

    backend::MatchVerdict judgeComputer(const std::string& text, const backend::PlayerHoldings&) override {
        std::istringstream in(text);
        std::string error;
        const auto log = readCallLog(in, error);
        if (!log) return refused("not a match's log: " + error);
        if (!log->computer) return refused("not a match against the computer");
        // The replay cannot play the computer's side yet.
        backend::MatchVerdict v;
        v.unsupported = true;
        return v;
    }

  private:
    RefereeRules rules_;
};

} // namespace

std::shared_ptr<backend::MatchReferee> replayReferee(RefereeRules rules) {
    return std::make_shared<ReplayReferee>(rules);
}

} // namespace tt
