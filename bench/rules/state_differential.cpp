// Logs of seeded relayed matches (the two-client stress harness) replayed both ways: on a World (the
// scene's replay) and on the battle state alone. Prints, per match, whether the two agree on the
// result (winner, cause, both castles' lives, every standing unit's lives) and, where they differ, both
// results, the state's first refusal and the first tick the two boards part for good (a unit's cell or
// lives, a castle's lives): the scene's line against the state's. Then how often they agreed. Exits 0
// either way: this measures, it does not judge.
//   state_differential [matches = 20] [first seed = 1] [max turns = 10]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/match_result.h"
#include "battle/stat_seed.h"
#include "battle/toy.h"
#include "battle/unit_markers.h"
#include "engine/world.h"
#include "records/saver.h"
#include "rules/replay_state.h"
#include "tests/battle/support/stress_match.h"
#include "tools/replay/battle_replay.h"

namespace {

std::string sceneCause(const tt::ReplayResult& r) {
    if (!r.ended) return "none";
    return r.cause == "turn limit" ? "turnLimit" : r.cause;
}

// The scene names every castle's fall "castle", whether it was struck down, gave up or drained.
std::string stateCause(const tt::MatchOutcome& o) {
    if (!o.over) return "none";
    return o.cause == "giveUp" || o.cause == "drain" ? "castle" : o.cause;
}

// The board as both replays can write it: every standing unit's cell and lives, both castles' lives.
// One line each, sorted, so two boards compare line by line.
using View = std::set<std::string>;

std::string unitLine(std::string_view name, const std::string& tile, int lives) {
    return "unit " + std::string(name) + " @" + tile + " lives " + std::to_string(lives);
}

// A shielded unit's lives read 100000 in the scene while the shield stands; its own lives are kept
// by the shield.
int sceneLives(const eng::Object& body, const tt::toy& u) {
    if (u.lives != tt::shieldbuff::kParkedLives) return u.lives;
    for (int i = 0; i < body.childCount(); ++i)
        if (auto* s = body.child(i)->getComponent<tt::shieldbuff>(); s && !s->broken()) return s->firstLives;
    return u.lives;
}

View sceneView(const tt::BattleHub& hub) {
    View v;
    for (tt::Side s : {tt::Side::Red, tt::Side::Blue}) {
        if (auto* team = hub.team(s))
            for (int i = 0; i < team->childCount(); ++i) {
                auto* body = team->child(i);
                auto* u = body->destroyed() ? nullptr : body->getComponent<tt::toy>();
                if (!u || u->lives <= 0) continue;
                auto* m = u->move.get();
                const bool placed = m && !m->destroyed() && m->parent();
                v.insert(unitLine(body->name(), placed ? m->parent()->name() : "-", sceneLives(*body, *u)));
            }
        if (auto* c = hub.castle(s))
            v.insert("castle " + std::string(tt::sideWord(s)) + " " + std::to_string(c->lives));
    }
    return v;
}

View stateView(const tt::BattleState& st) {
    View v;
    for (const tt::Unit& u : st.units)
        if (u.alive()) v.insert(unitLine(u.name, tt::tileName(u.at), u.lives));
    for (tt::Side s : {tt::Side::Red, tt::Side::Blue})
        v.insert("castle " + std::string(tt::sideWord(s)) + " " + std::to_string(st.castle(s).lives));
    return v;
}

// A run's board, kept only where it changed: (tick, board from that tick on).
struct Track {
    std::vector<std::pair<long, View>> changes;
    void see(long tick, View v) {
        if (!changes.empty() && changes.back().second == v) return;
        if (!changes.empty() && changes.back().first == tick)
            changes.back().second = std::move(v);
        else
            changes.emplace_back(tick, std::move(v));
    }
    const View& at(long tick) const {
        static const View none;
        const View* out = &none;
        for (const auto& [t, v] : changes) {
            if (t > tick) break;
            out = &v;
        }
        return *out;
    }
    long end() const { return changes.empty() ? 0 : changes.back().first; }
};

std::string lines(const View& a, const View& b) {
    std::string out;
    for (const std::string& l : a)
        if (!b.count(l)) out += (out.empty() ? "" : "; ") + l;
    return out.empty() ? "-" : out;
}

// The two runs settle a blow on neighbouring ticks at times (a frame's rounding): a difference that is
// gone within this many ticks is no parting.
constexpr long kGraceTicks = 30;
// What the state did this many ticks before a parting is printed with it.
constexpr long kLookBack = 150;

// The first tick from which the two boards differ for longer than the grace, with what differs there:
// "tick T scene: <lines> | state: <lines>"; "" when they never part.
std::pair<long, std::string> firstParting(const Track& scene, const Track& state) {
    std::vector<long> ticks;
    for (const Track* t : {&scene, &state})
        for (const auto& c : t->changes)
            ticks.push_back(c.first);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    const long last = std::min(scene.end(), state.end());
    for (std::size_t i = 0; i < ticks.size() && ticks[i] <= last; ++i) {
        const long t = ticks[i];
        if (scene.at(t) == state.at(t)) continue;
        bool lasts = true;
        for (std::size_t j = i + 1; j < ticks.size() && ticks[j] <= t + kGraceTicks; ++j)
            if (scene.at(ticks[j]) == state.at(ticks[j])) lasts = false;
        if (!lasts) continue;
        return {t, "tick " + std::to_string(t) + " scene: " + lines(scene.at(t), state.at(t)) +
                       " | state: " + lines(state.at(t), scene.at(t))};
    }
    return {-1, ""};
}

// The standing units' lives (cells aside) and the castles at the end of a run.
View livesOf(const View& v) {
    View out;
    for (const std::string& l : v) {
        const auto at = l.find(" @");
        out.insert(at == std::string::npos ? l : l.substr(0, at) + l.substr(l.find(' ', at + 1)));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int maxTurn = argc > 3 ? std::atoi(argv[3]) : 10;
    // "FROM-TO": also print both boards' changes between these ticks (looking into one parting).
    long showFrom = -1, showTo = -1;
    if (argc > 4) std::sscanf(argv[4], "%ld-%ld", &showFrom, &showTo);

    const auto dir =
        std::filesystem::temp_directory_path() / ("tt_state_differential_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Vaultmere::Saver saver(Vaultmere::SaverFolders{dir, dir, dir}, [](const std::string&) {});
    if (!tt::seedStatRecords(saver, tt::seedChartDir(), tt::SeedMode::Overwrite).ok) {
        std::fprintf(stderr, "state_differential: no seed records\n");
        return 2;
    }
    const tt::StatBook book = tt::statBookOf(saver);

    const tt::testing::StressConfig cfg{"60/60", {60, 0, 1}, {60, 0, 2}, 0};
    int agreed = 0, winners = 0, replayed = 0;
    std::map<std::string, int> reasons, sceneReasons, onlyState, onlyScene;
    for (int i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        const auto m = tt::testing::stressMatch(seed, cfg, maxTurn);
        std::istringstream in(m.log);
        std::string error;
        const auto log = tt::readCallLog(in, error);
        if (!log) {
            std::printf("seed %llu: log unreadable: %s\n", seed, error.c_str());
            continue;
        }
        Track sceneTrack, stateTrack;
        std::vector<std::string> sceneRefusals; // "tick N battle: dropped MovingToy: why"
        bool listening = false;
        const tt::ReplayResult scene = tt::replayBattle(*log, {}, false, -1, [&](const tt::BattleHub& hub) {
            if (!listening) {
                listening = true;
                hub.world().log().addReceiver([&](const eng::LogEntry& e) {
                    if (e.message.rfind("battle: dropped", 0) == 0)
                        sceneRefusals.push_back("tick " + std::to_string(hub.battleTick()) + " " + e.message);
                });
            }
            sceneTrack.see(hub.battleTick(), sceneView(hub));
        });
        for (const std::string& why : sceneRefusals)
            ++sceneReasons[why.substr(why.find("dropped") + 8)];
        if (!scene.ok) {
            std::printf("seed %llu: scene replay failed: %s\n", seed, scene.error.c_str());
            continue;
        }
        ++replayed;
        // What the state did, for a look at the ticks before a parting.
        std::vector<std::pair<long, std::string>> stateEvents;
        const tt::StateReplay state =
            tt::replayState(*log, book, false, -1, [&](const tt::BattleState& st, const tt::Events& events) {
                stateTrack.see(st.tick, stateView(st));
                for (const tt::Event& e : events) {
                    if (e.kind == tt::EventKind::AttackEnded || e.kind == tt::EventKind::AttackerChosen ||
                        e.kind == tt::EventKind::EnergyChanged || e.kind == tt::EventKind::WalkEnded)
                        continue;
                    const auto who = [&](int id) {
                        return id >= 0 ? st.units[static_cast<std::size_t>(id)].name + "/" +
                                             st.units[static_cast<std::size_t>(id)].toy
                                       : std::string("-");
                    };
                    stateEvents.emplace_back(e.tick, std::string(tt::eventName(e.kind)) + " " + who(e.unit) +
                                                         " " + who(e.other) + " @" + tt::tileName(e.to) +
                                                         " " + std::to_string(e.amount) + " " + e.text);
                }
            });
        const bool sameUnits =
            livesOf(sceneTrack.at(sceneTrack.end())) == livesOf(stateTrack.at(stateTrack.end()));
        const auto [partTick, parting] = firstParting(sceneTrack, stateTrack);
        if (!parting.empty() && showFrom < 0)
            for (const auto& [t, what] : stateEvents)
                if (t >= partTick - kLookBack && t <= partTick)
                    std::printf("  state %ld %s\n", t, what.c_str());
        for (const Track* track : {&sceneTrack, &stateTrack})
            for (const auto& [t, v] : track->changes)
                if (t >= showFrom && t <= showTo) {
                    std::printf("  %s at %ld:", track == &sceneTrack ? "scene" : "state", t);
                    for (const std::string& l : v)
                        std::printf(" [%s]", l.c_str());
                    std::printf("\n");
                }
        const std::string sc = sceneCause(scene);
        const std::string st = stateCause(state.outcome);
        // At the turn limit neither castle fell: the result screen judges the winner from the tallies.
        tt::Side stateWinner = state.outcome.winner;
        if (state.outcome.over && state.outcome.cause == "turnLimit") {
            const tt::MatchResult judged = tt::judgeMatch(state.tally[0], state.tally[1], tt::Side::Red, 0);
            stateWinner = judged.outcome[0] == tt::Outcome::Win   ? tt::Side::Red
                          : judged.outcome[1] == tt::Outcome::Win ? tt::Side::Blue
                                                                  : tt::Side::None;
        }
        const bool sameWinner = (scene.ended ? scene.winner : tt::Side::None) == stateWinner;
        const bool same = sameWinner && sc == st && scene.castleLives[0] == state.tally[0].castleLives &&
                          scene.castleLives[1] == state.tally[1].castleLives && sameUnits;
        agreed += same;
        for (const std::string& why : state.refusals)
            ++reasons[why.substr(why.find(' ', 5) + 1)]; // without "tick N"
        // The refusals only one of the two made: a call (by name) refused at a tick the other refused
        // no call of that name within a tick of it.
        const auto tickAndName = [](const std::string& line) {
            const long t = std::atol(line.c_str() + 5);
            std::string rest = line.substr(line.find(' ', 5) + 1);
            if (rest.rfind("battle: dropped ", 0) == 0) rest = rest.substr(16);
            return std::pair{t, rest.substr(0, rest.find(':'))};
        };
        const auto unmatched = [&](const std::vector<std::string>& mine,
                                   const std::vector<std::string>& theirs) {
            std::vector<std::string> out;
            for (const std::string& m : mine) {
                const auto [t, name] = tickAndName(m);
                bool found = false;
                for (const std::string& o : theirs) {
                    const auto [u, other] = tickAndName(o);
                    found = found || (other == name && u >= t - 1 && u <= t + 1);
                }
                if (!found) out.push_back(m);
            }
            return out;
        };
        for (const std::string& r : unmatched(state.refusals, sceneRefusals)) {
            ++onlyState[r.substr(r.find(' ', 5) + 1)];
            std::printf("  only the state refused: %s\n", r.c_str());
        }
        for (const std::string& r : unmatched(sceneRefusals, state.refusals)) {
            ++onlyScene[r.substr(r.find("dropped") + 8)];
            std::printf("  only the scene refused: %s\n", r.c_str());
        }
        winners += sameWinner;
        std::printf("seed %llu: %s scene %s %s %d %d | state %s %s %d %d | applied %d skipped %d refused "
                    "%zu (scene %zu)%s%s%s%s\n",
                    seed, same ? "agree" : "DIFFER", sc.c_str(),
                    std::string(tt::sideWord(scene.winner)).c_str(), scene.castleLives[0],
                    scene.castleLives[1], st.c_str(), std::string(tt::sideWord(stateWinner)).c_str(),
                    state.tally[0].castleLives, state.tally[1].castleLives, state.applied, state.skipped,
                    state.refusals.size(), sceneRefusals.size(), state.refusals.empty() ? "" : " first: ",
                    state.refusals.empty() ? "" : state.refusals[0].c_str(),
                    parting.empty() ? "" : "\n  parts at ", parting.c_str());
        std::fflush(stdout); // a long run shows its matches as they end
    }
    for (const auto& [why, count] : reasons)
        std::printf("refused by the state %d times: %s\n", count, why.c_str());
    for (const auto& [why, count] : sceneReasons)
        std::printf("refused by the scene %d times: %s\n", count, why.c_str());
    for (const auto& [why, count] : onlyState)
        std::printf("refused by the state alone %d times: %s\n", count, why.c_str());
    for (const auto& [why, count] : onlyScene)
        std::printf("refused by the scene alone %d times: %s\n", count, why.c_str());
    std::printf(
        "%d of %d matches agree on the result (winner, cause, castle and unit lives); %d on the winner\n",
        agreed, replayed, winners);
    std::filesystem::remove_all(dir);
    return 0;
}
