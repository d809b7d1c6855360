#include "settlement/replay_referee.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>

#include "battle/match_log.h"
#include "battle/match_result.h"
#include "battle/stat_seed.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/computer_opponent.h"
#include "records/toys.h"
#include "rules/replay_state.h"
#include "rules/ticks.h"
#include "settlement/battle_replay.h"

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

// The units a slot of each toy fields, from the seed charts the battle itself is played with: what
// the computer's side is drawn with. Read once, on the first computer match judged.
const std::map<std::string, int, std::less<>>& unitsPerSlot() {
    static std::once_flag once;
    static std::map<std::string, int, std::less<>> units;
    std::call_once(once, [] {
        static std::atomic<int> counter{0};
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() /
            ("tt_referee_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        {
            eng::WorldOptions o;
            o.dataDir = dir;
            eng::World world(o);
            auto& saver = Vaultmere::Saver::of(world);
            if (seedStatRecords(saver, seedChartDir(), SeedMode::Overwrite).ok)
                for (const Vaultmere::ToyInfo& toy : Vaultmere::toys())
                    if (!toy.statName.empty())
                        units[std::string(toy.name)] =
                            static_cast<int>(Vaultmere::loadToyStats(saver, toy.name).qt);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return units;
}

// The player's side of a computer match as the server holds it: every toy held at the level played,
// the race unlocked at the castle level played.
std::string checkPlayerSide(const CallLog& log, const backend::PlayerHoldings& h) {
    if (log.slots[0].size() != static_cast<std::size_t>(kDeckSlots))
        return "the player's deck is not eight toys";
    for (const LoggedSlot& s : log.slots[0]) {
        const auto held = h.toyLevels.find(s.toy);
        if (held == h.toyLevels.end()) return h.gamerId + " played " + s.toy + ", which it does not hold";
        if (held->second != s.level)
            return h.gamerId + " played " + s.toy + " at level " + std::to_string(s.level) + "; it is at " +
                   std::to_string(held->second);
    }
    const auto castle = h.castleLevels.find(log.race[0]);
    if (castle == h.castleLevels.end())
        return h.gamerId + " played the race " + log.race[0] + ", not unlocked";
    if (castle->second != log.castleLevel[0])
        return h.gamerId + " played its castle at level " + std::to_string(log.castleLevel[0]) +
               "; it is at " + std::to_string(castle->second);
    return {};
}

// The computer's side as the game draws it (match/computer_opponent.h): four different pawn toys, then
// four of the higher pieces, each at the player's level of the same slot with the toy's own units, a
// race of the drawn four, the castle at the player's level. A weaker computer is a forged one.
std::string checkComputerSide(const CallLog& log) {
    const ComputerLists lists = defaultComputerLists();
    const auto in = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    if (log.slots[1].size() != static_cast<std::size_t>(kDeckSlots))
        return "the computer's deck is not eight toys";
    std::set<std::string> seen;
    const auto& units = unitsPerSlot();
    for (int i = 0; i < kDeckSlots; ++i) {
        const LoggedSlot& s = log.slots[1][static_cast<std::size_t>(i)];
        const bool drawable = i < 4 ? in(lists.pawnPotAi, s.toy)
                                    : in(lists.rookPotAi, s.toy) || in(lists.bishopPotAi, s.toy) ||
                                          in(lists.knightPotAi, s.toy) || in(lists.queenPotAi, s.toy) ||
                                          in(lists.kingPotAi, s.toy);
        if (!drawable || !seen.insert(s.toy).second) return "the computer never draws " + s.toy + " there";
        if (s.level != log.slots[0][static_cast<std::size_t>(i)].level)
            return "the computer's " + s.toy + " is not at the player's level";
        const auto u = units.find(s.toy);
        if (u == units.end() || u->second != s.count) return "the computer's " + s.toy + " has other units";
    }
    const auto races = lists.castlePotAi.begin();
    if (lists.castlePotAi.size() < 4 || std::find(races, races + 4, log.race[1]) == races + 4)
        return "the computer never plays the race " + log.race[1];
    if (log.castleLevel[1] != log.castleLevel[0]) return "the computer's castle is not at the player's level";
    return {};
}

// The units the card game before the battle granted. Each of its rounds grants both sides the same
// one of the first four slots (a slot's own units each time), and a side that guessed the round's
// sum one of the last four too: so the first four slots are granted alike on both sides, and neither
// side has more grants in its last four than there were rounds.
std::string checkGrants(const CallLog& log) {
    int granted[2][kDeckSlots] = {};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kDeckSlots; ++i) {
            const LoggedSlot& s = log.slots[side][static_cast<std::size_t>(i)];
            const int placeable = s.placeable >= 0 ? s.placeable : s.count;
            if (s.count < 1 || placeable % s.count != 0)
                return "the units to place of " + s.toy + " are not what the card game grants";
            granted[side][i] = placeable / s.count;
        }
    int rounds = 0;
    for (int i = 0; i < 4; ++i) {
        if (granted[0][i] != granted[1][i]) return "the card game granted the first slots unlike";
        rounds += granted[0][i];
    }
    for (int side = 0; side < 2; ++side) {
        int guessed = 0;
        for (int i = 4; i < kDeckSlots; ++i)
            guessed += granted[side][i];
        if (guessed > rounds) return "the card game granted more than its rounds";
    }
    return {};
}

// The last tick both players' clients ran: a client runs a tick only once every player's heartbeats
// cover it, so a record that ends mid-battle (a player's client killed) shows how far the battle got.
// -1 when both clients ran to the match's end (their last heartbeats cover every tick).
long lastCoveredTick(const rooms::RoomRecord& record, const int (&player)[2]) {
    long covered[2] = {-1, -1};
    for (const auto& c : record.calls) {
        if (c.endpoint != kBattleEndpoint || c.name != "Heartbeat" || c.args.empty()) continue;
        const int* upTo = number(c.args.front());
        for (int s = 0; s < 2; ++s)
            if (upTo && c.player == player[s]) covered[s] = std::max(covered[s], static_cast<long>(*upTo));
    }
    const long both = std::min(covered[0], covered[1]);
    return both >= ticks::kEveryTick ? -1 : std::max(0L, both);
}

// What a match's replay settles: whether the board ended, and both sides' tallies off it. The battle
// state's replay decides: it lands every blow and shot on the tick the players' clients do (the seeded
// stress matches and the bench logs end alike on the state and on the scene, bench/rules/
// state_differential), and it re-derives the computer's moves from the same copies the computer played on.
struct Replayed {
    std::string refusal;
    bool over = false;
    SideTally tally[2];
};

Replayed replayForVerdict(const CallLog& log, long lastTick) {
    Replayed out;
    std::string why;
    const StatBook* book = seededStatBook(&why);
    if (!book) {
        out.refusal = "the match does not replay: " + why;
        return out;
    }
    const StateReplay onState = replayState(log, *book, /*tickHashes=*/false, lastTick);
    if (!onState.computerMismatch.empty()) {
        out.refusal = "the match does not replay: " + onState.computerMismatch;
        return out;
    }
    out.over = onState.outcome.over;
    out.tally[0] = onState.tally[0];
    out.tally[1] = onState.tally[1];
    return out;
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
        Replayed r;
        if (battle) {
            r = replayForVerdict(log, lastCoveredTick(record, player));
            if (!r.refusal.empty()) return refused(r.refusal);
        }
        backend::MatchVerdict v;
        if (battle && r.over) {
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

    backend::MatchVerdict judgeComputer(const std::string& text,
                                        const backend::PlayerHoldings& player) override {
        std::istringstream in(text);
        std::string error;
        const auto log = readCallLog(in, error);
        if (!log) return refused("not a match's log: " + error);
        if (!log->computer) return refused("not a match against the computer");
        if (log->placeTime != rules_.placeTime || log->countTime != rules_.countTime ||
            log->maxTurn != rules_.maxTurn)
            return refused("the match was not played by the game's timings");
        // Only the player's side sends moves; the computer's are made again by the replay, and so is
        // every phase the turn clock closed. What the battle logs as sent for the computer's side is
        // the turn cycle going on (turns begun); a computer's turn closed early is no such call.
        for (const LoggedCall& c : log->calls)
            if (c.side != Side::Red && !c.computer && !battlesOwnCall(c.name))
                return refused("a call for the computer's side: " + c.name);
        if (std::string why = checkPlayerSide(*log, player); !why.empty()) return refused(why);
        if (std::string why = checkComputerSide(*log); !why.empty()) return refused(why);
        if (std::string why = checkGrants(*log); !why.empty()) return refused(why);
        const Replayed r = replayForVerdict(*log, -1);
        if (!r.refusal.empty()) return refused(r.refusal);
        if (!r.over) return refused("the match had not ended when the log did");
        backend::MatchVerdict v;
        v.side[0] = sideOf(judgeMatch(r.tally[0], r.tally[1], Side::Red, 0), 0);
        v.side[1] = sideOf(judgeMatch(r.tally[0], r.tally[1], Side::Blue, 0), 1);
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
