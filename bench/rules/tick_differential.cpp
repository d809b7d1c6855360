// Seeded relayed matches (or logs) replayed both ways, compared tick by tick: for each, the first tick
// at which a unit's lives or a castle's lives differ between the scene's replay and the state's, the
// unit, both values, and the state's events for that unit in the second before. Measures only.
//   tick_differential [matches = 20] [first seed = 1] [max turns = 10]
//   tick_differential LOG...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_hub.h"
#include "battle/castle_hub.h"
#include "battle/toy.h"
#include "engine/world.h"
#include "rules/battle_calls.h"
#include "rules/replay_state.h"
#include "tests/battle/support/stress_match.h"
#include "tools/replay/battle_replay.h"

namespace {

// One tick's board, as both replays can tell it: every standing unit's lives, then both castles'.
using Board = std::map<std::string, int>;

Board sceneBoard(const tt::BattleHub& hub) {
    Board b;
    for (tt::Side s : {tt::Side::Red, tt::Side::Blue}) {
        if (auto* team = hub.team(s))
            for (int i = 0; i < team->childCount(); ++i) {
                auto* body = team->child(i);
                if (body->destroyed()) continue;
                if (auto* u = body->getComponent<tt::toy>()) b[body->name()] = std::max(0, u->lives);
            }
        if (auto* c = hub.castle(s)) b[std::string("castle ") + std::string(tt::sideWord(s))] = c->lives;
    }
    return b;
}

Board stateBoard(const tt::BattleState& st) {
    Board b;
    for (const tt::Unit& u : st.units)
        if (u.doing != tt::Doing::Gone) b[u.name] = std::max(0, u.lives);
    for (tt::Side s : {tt::Side::Red, tt::Side::Blue})
        b[std::string("castle ") + std::string(tt::sideWord(s))] = std::max(0, st.castle(s).lives);
    return b;
}

int livesOn(const Board& b, const std::string& name) {
    auto it = b.find(name);
    return it == b.end() ? 0 : it->second;
}

// The first name whose lives differ between the scene's board `a` and the state's `b` (a unit on one
// board only counts when it still has lives). What the state does at the end of a tick (a turn
// start, a phase's end) the scene does at the start of its next frame: a state's value the scene's
// next frame `next` shows is no difference.
std::string firstDifference(const Board& a, const Board& b, int& va, int& vb, const Board* next = nullptr) {
    std::map<std::string, int> names;
    for (auto& [k, v] : a)
        names[k] = 0;
    for (auto& [k, v] : b)
        names[k] = 0;
    for (auto& [k, v] : names) {
        const int x = livesOn(a, k), y = livesOn(b, k);
        if (x == y || (next && livesOn(*next, k) == y)) continue;
        va = a.count(k) ? x : -1;
        vb = b.count(k) ? y : -1;
        return k;
    }
    return {};
}

// Matches whose final boards agree (every unit's lives, both castles), and the first differences
// by toy.
int finalAgree = 0, compared = 0;
std::map<std::string, int> firstByToy;

void compare(const std::string& label, const tt::CallLog& log, const tt::StatBook& book) {
    std::vector<Board> scene;
    std::vector<long> sceneTick;
    const tt::ReplayResult sr = tt::replayBattle(log, {}, false, -1, [&](const tt::BattleHub& hub) {
        if (hub.battleTick() < 1) return;
        scene.push_back(sceneBoard(hub));
        sceneTick.push_back(hub.battleTick());
    });
    if (!sr.ok) {
        std::printf("%s: scene replay failed: %s\n", label.c_str(), sr.error.c_str());
        return;
    }
    // The state, stepped as replayState steps it, keeping each tick's board and every event.
    tt::BattleSetup setup = tt::setupOf(log, book);
    setup.layObstacles = true;
    tt::BattleState s(setup);
    std::map<long, Board> state;
    tt::Events events;
    auto keep = [&](tt::Events ev) { events.insert(events.end(), ev.begin(), ev.end()); };
    const long end = sceneTick.empty() ? 0 : sceneTick.back();
    std::size_t next = 0;
    while (s.tick < end) {
        while (next < log.calls.size() &&
               (!tt::findCall(log.calls[next].name) || log.calls[next].tick <= s.tick + 1)) {
            if (tt::findCall(log.calls[next].name)) keep(s.apply(tt::battleCallOf(log.calls[next])));
            ++next;
        }
        keep(s.advance(1));
        state[s.tick] = stateBoard(s);
    }
    ++compared;
    if (!scene.empty() && state.count(sceneTick.back())) {
        int a = 0, b = 0;
        const std::string who = firstDifference(scene.back(), state.at(sceneTick.back()), a, b);
        if (who.empty())
            ++finalAgree;
        else
            std::printf("%s: at the end (tick %ld) %s scene %d state %d\n", label.c_str(), sceneTick.back(),
                        who.c_str(), a, b);
    }
    for (std::size_t i = 0; i < scene.size(); ++i) {
        auto it = state.find(sceneTick[i]);
        if (it == state.end()) continue;
        int a = 0, b = 0;
        const std::string who =
            firstDifference(scene[i], it->second, a, b, i + 1 < scene.size() ? &scene[i + 1] : nullptr);
        if (who.empty()) continue;
        const long t = sceneTick[i];
        const tt::Unit* u = s.unitNamed(who);
        std::printf("%s: tick %ld %s (%s) scene %d state %d\n", label.c_str(), t, who.c_str(),
                    u ? u->toy.c_str() : "-", a, b);
        ++firstByToy[u ? u->toy : who];
        std::printf("  the scene's lives:");
        for (std::size_t j = i > 150 ? i - 150 : 0; j < std::min(scene.size(), i + 60); ++j) {
            const int now = scene[j].count(who) ? scene[j].at(who) : -1;
            const int was = j > 0 && scene[j - 1].count(who) ? scene[j - 1].at(who) : -1;
            if (j == 0 || now != was) std::printf(" %ld:%d", sceneTick[j], now);
        }
        std::printf("\n");
        // When the scene's value shows on the state, and the state's on the scene, within 2 s.
        for (long d = 1; d <= 120; ++d) {
            auto later = state.find(t + d);
            if (later != state.end() && later->second.count(who) && later->second.at(who) == a) {
                std::printf("  the state reaches the scene's %d %ld ticks later\n", a, d);
                break;
            }
            if (i + d < scene.size() && scene[i + d].count(who) && scene[i + d].at(who) == b) {
                std::printf("  the scene reaches the state's %d %ld ticks later\n", b, d);
                break;
            }
        }
        for (const tt::Event& e : events) {
            if (e.tick < t - 150 || e.tick > t + 60) continue;
            const tt::Unit* eu = e.unit >= 0 ? &s.units[static_cast<std::size_t>(e.unit)] : nullptr;
            const tt::Unit* eo = e.other >= 0 && e.other < static_cast<int>(s.units.size())
                                     ? &s.units[static_cast<std::size_t>(e.other)]
                                     : nullptr;
            const bool mine = (eu && eu->name == who) || (eo && eo->name == who) ||
                              (who.rfind("castle", 0) == 0 && e.kind == tt::EventKind::CastleHit);
            if (!mine && !std::getenv("TICK_DIFFERENTIAL_ALL")) continue;
            std::printf("  %ld %s %s(%s) %s(%s) amount %d %s\n", e.tick,
                        std::string(tt::eventName(e.kind)).c_str(), eu ? eu->name.c_str() : "-",
                        eu ? eu->toy.c_str() : "", eo ? eo->name.c_str() : "-", eo ? eo->toy.c_str() : "",
                        e.amount, e.text.c_str());
        }
        return;
    }
    std::printf("%s: agree at every tick (%zu)\n", label.c_str(), scene.size());
}

void summary() {
    for (const auto& [toy, n] : firstByToy)
        std::printf("first difference at %s: %d\n", toy.c_str(), n);
    std::printf("%d of %d matches end with every unit's and castle's lives alike\n", finalAgree, compared);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const tt::StatBook* book = tt::seededStatBook(&error);
    if (!book) {
        std::fprintf(stderr, "tick_differential: %s\n", error.c_str());
        return 2;
    }
    if (argc > 1 && !std::isdigit(static_cast<unsigned char>(argv[1][0]))) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i]);
            const auto log = tt::readCallLog(in, error);
            if (!log) {
                std::printf("%s: unreadable: %s\n", argv[i], error.c_str());
                continue;
            }
            compare(argv[i], *log, *book);
        }
        summary();
        return 0;
    }
    const int matches = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int maxTurn = argc > 3 ? std::atoi(argv[3]) : 10;
    const tt::testing::StressConfig cfg{"60/60", {60, 0, 1}, {60, 0, 2}, 0};
    for (int i = 0; i < matches; ++i) {
        const unsigned long long seed = first + static_cast<unsigned long long>(i);
        const auto m = tt::testing::stressMatch(seed, cfg, maxTurn);
        std::istringstream in(m.log);
        const auto log = tt::readCallLog(in, error);
        if (!log) continue;
        compare("seed " + std::to_string(seed), *log, *book);
        std::fflush(stdout);
    }
    summary();
    return 0;
}
