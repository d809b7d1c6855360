#include "rules/computer/computer_player.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "rules/ability.h"
#include "rules/castle_skill.h"
#include "rules/chess_rules.h"
#include "rules/computer/ai_path.h"
#include "rules/toy_table.h"

namespace tt {
namespace {

constexpr Side kSelf = Side::Blue;
using Pace = ComputerPace;

bool isHealer(std::string_view toy) {
    return toy == "Bianca" || toy == "James" || toy == "Rex" || toy == "Tailor";
}

template <class V, class T> bool contains(const V& v, const T& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// A whole number in [lo, hi) from the computer's own draws.
int range(BattleRandom& r, int lo, int hi) {
    return hi <= lo ? lo : lo + r.below(hi - lo);
}
long pause(BattleRandom& r, long lo, long hi) {
    return range(r, static_cast<int>(lo), static_cast<int>(hi));
}

AiMover moverOf(const Unit& u) {
    return {u.kind, u.side == Side::Blue ? 1 : -1, u.moveDistance};
}

// --- the planning pass ---

class Planner {
  public:
    explicit Planner(const BattleState& s) : s_(s) {}

    std::vector<ComputerGoal> plan();

  private:
    // The living unit on a cell, from the pass's own index (the state's lookup walks every unit).
    const Unit* unitOn(Cell c) const {
        const int id = occupant_[static_cast<std::size_t>(grid_.index(c))];
        return id < 0 ? nullptr : &s_.units[static_cast<std::size_t>(id)];
    }
    bool enterable(Cell c) const {
        if (!grid_.onBoard(c)) return false;
        const Unit* u = unitOn(c);
        return u ? u->side == kSelf : !grid_.blocked(c);
    }
    int danger(Cell c) const { return grid_.onBoard(c) ? danger_[grid_.index(c)] : 0; }
    void ring(Cell at, std::vector<std::vector<Cell>>& lists, std::vector<std::vector<unsigned char>>& seen);
    void markEnemies();
    // The enemies an attack from `at` would reach.
    std::vector<Target> candidatesFrom(const Unit& u, Cell at) const;
    int bestTargetScore(const Unit& u, Cell at) const;

    const BattleState& s_;
    AiGrid grid_;
    AiPathSearch search_;
    std::vector<int> danger_;
    std::vector<int> occupant_; // unit id per cell, -1 none
    std::vector<std::vector<Cell>> ride_, threat_;
    std::vector<std::vector<unsigned char>> rideSeen_, threatSeen_;
};

void Planner::ring(Cell at, std::vector<std::vector<Cell>>& lists,
                   std::vector<std::vector<unsigned char>>& seen) {
    for (int k = 1; k <= 3; ++k)
        for (int dx = -k; dx <= k; ++dx)
            for (int dz = -k; dz <= k; ++dz) {
                const Cell c{at.x + dx, at.z + dz};
                if (!enterable(c)) continue;
                const int i = grid_.index(c);
                for (int l = k - 1; l < 3; ++l)
                    if (!seen[l][i]) {
                        seen[l][i] = 1;
                        lists[l].push_back(c);
                    }
            }
    for (int j = 0; j < 8; ++j) {
        const Cell c{at.x + kKnightDx[j], at.z + kKnightDz[j]};
        if (enterable(c)) lists[3].push_back(c);
    }
}

// The rings around every enemy unit, castle part and house; the danger each enemy unit puts on the
// cells it strikes; and the rings around the enemy units that reach the own castle.
void Planner::markEnemies() {
    const Side enemy = otherSide(kSelf);
    for (int x = 0; x <= s_.cubeX; ++x)
        for (int z = 0; z <= s_.cubeZ; ++z) {
            const Cell at{x, z};
            const CellState& cs = s_.cell(at);
            const Unit* e = unitOn(at);
            const bool enemyUnit = e && e->side == enemy;
            const bool enemyHouse = cs.house && cs.house->side == enemy;
            const bool enemyCastle = cs.castle && s_.castleSideOf(at) == enemy;
            if (!enemyUnit && !enemyHouse && !enemyCastle) continue;
            ring(at, ride_, rideSeen_);
            if (!enemyUnit) continue;
            const int hit = 2 * e->damage;
            bool threat = false;
            auto count = [&](Cell c) {
                if (!grid_.onBoard(c)) return;
                danger_[grid_.index(c)] += hit;
                if (s_.cell(c).castle && s_.castleSideOf(c) == kSelf) threat = true;
            };
            // Overlapping squares count again: a cell close to the enemy is that much more dangerous.
            if (e->kind == CHESS_TYPE::KNIGHT) {
                for (int j = 0; j < 8; ++j)
                    count({x + kKnightDx[j], z + kKnightDz[j]});
            } else {
                for (int k = 1; k <= e->attackDistance; ++k)
                    for (int dx = -k; dx <= k; ++dx)
                        for (int dz = -k; dz <= k; ++dz)
                            count({x + dx, z + dz});
            }
            if (threat) ring(at, threat_, threatSeen_);
        }
}

std::vector<Target> Planner::candidatesFrom(const Unit& u, Cell at) const {
    std::vector<Target> out;
    for (Cell c : attackArea(u.kind, at, u.attackDistance, s_.cubeX, s_.cubeZ)) {
        if (!grid_.blocked(c)) continue; // nothing stands there to strike
        const Target t = s_.targetAt(c);
        if (t.kind == Target::Kind::None || !s_.isEnemy(u.side, t)) continue;
        if (t.kind == Target::Kind::Unit && s_.units[static_cast<std::size_t>(t.unit)].hidden) continue;
        out.push_back(t);
    }
    return out;
}

int Planner::bestTargetScore(const Unit& u, Cell at) const {
    const Ability& ability = abilityOf(u);
    int best = 0;
    bool any = false;
    for (const Target& t : candidatesFrom(u, at)) {
        const int score = ability.targetScore(s_, u.id, t);
        if (!any || score > best) best = std::max(best, score);
        any = true;
    }
    return best;
}

struct Candidate {
    int unit = -1;
    int value = 0;
    Cell site;
    int cost = 100;
    float efficiency = 0;
};

std::vector<ComputerGoal> Planner::plan() {
    grid_.reset(s_.cubeX, s_.cubeZ);
    for (int x = 0; x <= s_.cubeX; ++x)
        for (int z = 0; z <= s_.cubeZ; ++z)
            grid_.setBlocked({x, z}, !s_.free({x, z}));
    const auto n = static_cast<std::size_t>(std::max(0, grid_.size()));
    occupant_.assign(n, -1);
    for (const Unit& u : s_.units)
        if (u.alive() && grid_.onBoard(u.at)) occupant_[static_cast<std::size_t>(grid_.index(u.at))] = u.id;
    danger_.assign(n, 0);
    ride_.assign(4, {});
    threat_.assign(4, {});
    rideSeen_.assign(3, std::vector<unsigned char>(n, 0));
    threatSeen_.assign(3, std::vector<unsigned char>(n, 0));
    markEnemies();

    // Healers that can still go on; every other unit that can move and strikes nothing from where it
    // stands.
    std::vector<int> healers, movers;
    for (const Unit& u : s_.units) {
        if (u.side != kSelf || !u.alive() || u.tomb || u.doing == Doing::Walking) continue;
        if (isHealer(u.toy)) {
            if (u.lives > 1) healers.push_back(u.id);
            continue;
        }
        if (u.lives > 1 && !u.lockMove && candidatesFrom(u, u.at).empty()) movers.push_back(u.id);
    }

    std::vector<Candidate> list;
    // Healers: near many allies (the Tailor: near the lives they lost), away from danger.
    for (int id : healers) {
        const Unit& h = s_.units[static_cast<std::size_t>(id)];
        const bool tailor = h.toy == "Tailor";
        const int r = tailor ? 2 : 1;
        for (Cell t : ride_[tailor ? 1 : 0]) {
            int value = 0;
            for (int dx = -r; dx <= r; ++dx)
                for (int dz = -r; dz <= r; ++dz) {
                    const Cell c{t.x + dx, t.z + dz};
                    const Unit* ally = grid_.onBoard(c) ? unitOn(c) : nullptr;
                    if (!ally || ally->side != kSelf) continue;
                    value += tailor ? ally->firstLives - ally->lives : 50;
                }
            list.push_back({id, value - danger(t), t});
        }
    }
    for (int id : movers) {
        const Unit& u = s_.units[static_cast<std::size_t>(id)];
        // Attack distances outside 1..3 fall on the nearest ring.
        const std::size_t ringOf = u.kind == CHESS_TYPE::KNIGHT
                                       ? 3
                                       : static_cast<std::size_t>(std::clamp(u.attackDistance - 1, 0, 2));
        search_.search(grid_, u.at, moverOf(u));
        const Ability& ability = abilityOf(u);
        for (Cell t : ride_[ringOf]) {
            if (!search_.reached(t)) continue;
            int value = ability.placeScore(s_, id, t, bestTargetScore(u, t));
            if (contains(threat_[ringOf], t)) value += 50;
            list.push_back({id, value - danger(t), t});
        }
    }

    // Score per move: one search per unit answers all of its candidates.
    std::vector<Candidate> kept;
    int searched = -1;
    for (Candidate& c : list) {
        const Unit& u = s_.units[static_cast<std::size_t>(c.unit)];
        if (searched != c.unit) {
            search_.search(grid_, u.at, moverOf(u));
            searched = c.unit;
        }
        if (!search_.reached(c.site)) continue;
        c.cost = static_cast<int>(search_.stops(c.site).size());
        c.efficiency = static_cast<float>((static_cast<std::int64_t>(c.value) + 10000000) / c.cost);
        kept.push_back(c);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.efficiency != b.efficiency) return a.efficiency > b.efficiency;
        return a.cost < b.cost;
    });

    // One destination per unit, one unit per destination; a given destination blocks the later ways.
    std::vector<ComputerGoal> goals;
    for (const Candidate& c : kept) {
        auto given = [&](const ComputerGoal& g) { return g.unit == c.unit || g.site == c.site; };
        if (std::any_of(goals.begin(), goals.end(), given)) continue;
        const Unit& u = s_.units[static_cast<std::size_t>(c.unit)];
        if (!search_.checkRoad(grid_, u.at, c.site, moverOf(u))) continue;
        goals.push_back({c.unit, c.site, search_.stops(c.site), c.value});
        grid_.setReserved(c.site, true);
    }
    return goals;
}

// --- playing the calls on a copy ---

// The copy the computer looks ahead on, the calls it sent so far and its own draws.
struct Table {
    BattleState sim;
    BattleRandom draw;
    std::vector<TimedCall> calls;

    // Runs the copy's clock to `tick` (never back).
    void runTo(long tick) {
        if (tick > sim.tick) sim.advance(tick - sim.tick);
    }
    void wait(long ticks) { runTo(sim.tick + ticks); }
    bool myMoves() const {
        return !sim.outcome.over && sim.cycle.phase() == Phase::Moves && sim.cycle.inTurn() == kSelf;
    }
    long timeLeft() const { return sim.timerEnds < 0 ? 0 : sim.timerEnds - sim.tick; }
    // Sends the call now; true when the copy took it.
    bool send(BattleCall call) {
        call.from = kSelf;
        const Events ev = sim.apply(call);
        const bool taken =
            std::none_of(ev.begin(), ev.end(), [](const Event& e) { return e.kind == EventKind::Refused; });
        if (taken) calls.push_back({sim.tick, std::move(call)});
        return taken;
    }
};

struct Recruit {
    int slot = 0;
    int typel = 0;
    CHESS_TYPE kind = CHESS_TYPE::PAWN;
};

// The units still to place, the last deck slot first (the order the army was built in).
std::vector<Recruit> armyOf(const BattleState& s) {
    std::vector<Recruit> pool;
    const auto& slots = s.slotsOf(kSelf);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const ToyEntry* entry = findToy(slots[static_cast<std::size_t>(i)].toy);
        if (!entry || !entry->kind) continue;
        for (int k = 0; k < slots[static_cast<std::size_t>(i)].left; ++k)
            pool.push_back({i, slots[static_cast<std::size_t>(i)].stats.typel, *entry->kind});
    }
    std::reverse(pool.begin(), pool.end());
    return pool;
}

struct Queued {
    Recruit recruit;
    Cell at;
};

bool freeSpot(const BattleState& s, const std::vector<Queued>& queue, Cell c) {
    return s.onBoard(c) && inPlacementHalf(kSelf, c.z, s.cubeZ) && s.free(c) &&
           std::none_of(queue.begin(), queue.end(), [&](const Queued& q) { return q.at == c; });
}

// Places the queue in a drawn order, a pause apart. A recruit whose cell was taken meanwhile goes back
// to the army; in a move phase the placing stops once the side has enough units.
void placeQueue(Table& t, std::vector<Queued> queue, bool inTurn) {
    const int n = static_cast<int>(queue.size());
    for (int i = 0; i < n; ++i)
        std::swap(queue[static_cast<std::size_t>(i)], queue[static_cast<std::size_t>(range(t.draw, i, n))]);
    for (const Queued& q : queue) {
        if (inTurn ? !t.myMoves() : t.sim.cycle.phase() != Phase::Placement) return;
        t.send({"blueTeamSpawn", kSelf, {CallArg::of(tileName(q.at)), CallArg::of(q.recruit.slot)}});
        if (inTurn && t.sim.unitsOnBoard(kSelf) >= Pace::kUnitCap) return;
        t.wait(pause(t.draw, Pace::kSpawnMin, Pace::kSpawnMax));
    }
}

void firstDeployment(Table& t) {
    const BattleState& s = t.sim;
    std::vector<Recruit> army = armyOf(s);
    const int total = static_cast<int>(army.size());
    struct Spot {
        Cell at;
        int fits, upTo; // the class that fits the row exactly; the classes below `upTo` may stand too
    };
    static constexpr int kRowClass[Pace::kLastSpawnRow + 1] = {0, 1, 1, 2, 2, 3, 3};
    std::vector<Spot> spots;
    for (int z = 0; z <= std::min(Pace::kLastSpawnRow, s.cubeZ); ++z)
        for (int x = 0; x <= s.cubeX; ++x)
            if (freeSpot(s, {}, {x, z})) spots.push_back({{x, z}, kRowClass[z], z <= 3 ? 2 : 4});
    // Half to two thirds of the spots, never more units than the army has.
    int wanted = static_cast<int>(spots.size()) * range(t.draw, 5, 7) / 10;
    if (total < wanted) wanted = total > 9 ? total * 2 / 3 : total;
    while (static_cast<int>(spots.size()) > wanted)
        spots.erase(spots.begin() + t.draw.below(static_cast<int>(spots.size())));

    std::vector<Queued> queue;
    auto pass = [&](auto fits) {
        for (std::size_t u = 0; u < army.size() && !spots.empty();) {
            auto spot = std::find_if(spots.begin(), spots.end(),
                                     [&](const Spot& p) { return fits(p, army[u].typel); });
            if (spot == spots.end()) {
                ++u;
                continue;
            }
            queue.push_back({army[u], spot->at});
            army.erase(army.begin() + static_cast<long>(u));
            spots.erase(spot);
        }
    };
    pass([](const Spot& p, int c) { return p.fits == c; });
    pass([](const Spot& p, int c) { return p.fits <= c && c < p.upTo; });
    for (std::size_t i = 0; i < spots.size() && i < army.size(); ++i)
        queue.push_back({army[i], spots[i].at});
    placeQueue(t, std::move(queue), false);
}

void reinforcements(Table& t) {
    const BattleState& s = t.sim;
    std::vector<Recruit> army = armyOf(s);
    std::vector<Queued> queue;
    const int lastRow = std::min(Pace::kLastSpawnRow, s.cubeZ);
    for (int z = 0; z <= lastRow; ++z)
        for (int x = 0; x <= s.cubeX; ++x) {
            const Unit* e = s.unitAt({x, z});
            const auto& house = s.cell({x, z}).house;
            const bool enemy = (e && e->alive() && e->side != kSelf) || (house && house->side != kSelf);
            if (!enemy) continue;
            int placed = 0;
            for (std::size_t u = 0; u < army.size() && placed < Pace::kPerEnemy;) {
                std::optional<Cell> spot;
                if (army[u].kind == CHESS_TYPE::KNIGHT) {
                    for (int j = 0; j < 8 && !spot; ++j)
                        if (freeSpot(s, queue, {x + kKnightDx[j], z + kKnightDz[j]}))
                            spot = Cell{x + kKnightDx[j], z + kKnightDz[j]};
                } else {
                    for (int dx = -1; dx <= 1 && !spot; ++dx)
                        for (int dz = -1; dz <= 1 && !spot; ++dz)
                            if (freeSpot(s, queue, {x + dx, z + dz})) spot = Cell{x + dx, z + dz};
                }
                if (!spot) {
                    ++u;
                    continue;
                }
                queue.push_back({army[u], *spot});
                army.erase(army.begin() + static_cast<long>(u));
                ++placed;
            }
        }
    if (static_cast<int>(queue.size()) < Pace::kMinReinforcements && !army.empty()) {
        std::vector<Cell> free;
        for (int z = 0; z <= lastRow; ++z)
            for (int x = 0; x <= s.cubeX; ++x)
                if (freeSpot(s, queue, {x, z})) free.push_back({x, z});
        while (static_cast<int>(queue.size()) < Pace::kMinReinforcements && !army.empty() && !free.empty()) {
            const int f = t.draw.below(static_cast<int>(free.size()));
            const int u = t.draw.below(static_cast<int>(army.size()));
            queue.push_back({army[static_cast<std::size_t>(u)], free[static_cast<std::size_t>(f)]});
            army.erase(army.begin() + u);
            free.erase(free.begin() + f);
        }
    }
    placeQueue(t, std::move(queue), true);
}

// A volley when the board is worth one: aims a pause apart for the aiming time, then the shot.
// True when it went (the moves then wait for it to land).
bool castleVolley(Table& t) {
    const BattleState& s = t.sim;
    const CastleState& castle = s.castle(kSelf);
    const auto zone = castleZone(castle.race, kSelf, s.cubeZ);
    if (!zone) return false;
    int enemies = 0, livesLost = 0;
    for (const Unit& u : s.units)
        if (u.alive() && zone->contains(u.at.z)) {
            if (u.side != kSelf)
                ++enemies;
            else
                livesLost += u.firstLives - u.lives;
        }
    const bool elf = castle.race == kElf;
    if (elf ? livesLost <= Pace::kHealLivesLost : enemies <= Pace::kVolleyEnemies) return false;
    t.wait(Pace::kBeforeVolley);
    if (t.timeLeft() <= Pace::kTimeLeftToAct || s.energy <= castle.arrowEnergy) return false;
    const std::string_view race = castle.race;
    if (elf) {
        t.send({"ElfHeal", kSelf, {CallArg::of(0), CallArg::of(zone->startZ)}});
        t.wait(Pace::kElfHealAfter);
    } else {
        for (long aiming = pause(t.draw, Pace::kAimingMin, Pace::kAimingMax); aiming > 0;
             aiming -= Pace::kAimEvery) {
            t.wait(Pace::kAimEvery);
            if (!t.myMoves() || s.energy < castle.arrowEnergy) break;
            const int x = range(t.draw, 0, s.cubeX + 1);
            const int z = range(t.draw, zone->startZ, std::max(zone->startZ + 1, zone->endZ));
            if (race == kUndead) {
                t.send({"UndeadLighting", kSelf, {CallArg::of(x), CallArg::of(z)}});
                continue;
            }
            if (castle.candidates.empty()) continue;
            const Cell c = castle.candidates[static_cast<std::size_t>(
                t.draw.below(static_cast<int>(castle.candidates.size())))];
            if (race == kHuman)
                t.send({"HumanArrow",
                        kSelf,
                        {CallArg::of(c.x), CallArg::of(c.z), CallArg::of(castle.bowCount)}});
            else
                t.send({"GoblineCannon", kSelf, {CallArg::of(c.x), CallArg::of(c.z)}});
        }
    }
    if (!t.myMoves()) return true;
    const char* fire = race == kHuman    ? "HumanShoot"
                       : elf             ? "ElfShoot"
                       : race == kUndead ? "UndeadShoot"
                                         : "GoblinShoot";
    t.send({fire, kSelf, {}});
    return true;
}

// One planned unit toward its next stop, when that stop is free, the energy is more than the price
// (an equal amount is not enough) and the unit has arrived where its last move put it.
bool tryMove(Table& t, ComputerGoal& g) {
    const Unit& u = t.sim.units[static_cast<std::size_t>(g.unit)];
    if (!u.alive() || u.tomb || g.stops.empty()) return false;
    if (u.doing == Doing::Walking) return false;
    if (u.at == g.stops.front()) {
        if (g.stops.size() < 2) return false;
        g.stops.erase(g.stops.begin());
    }
    const Cell to = g.stops.front();
    if (!t.sim.free(to) || u.moveEnergy >= t.sim.energy) return false;
    BoardShape shape{t.sim.cubeX, t.sim.cubeZ, [&](int x, int z) { return !t.sim.free(Cell{x, z}); }};
    MoverStats m{u.kind, 1, u.moveEnergy, u.moveDistance};
    int price = -1;
    for (const TileOffer& o : reachableTiles(m, u.at, t.sim.energy, shape))
        if (o.cell == to) price = o.price;
    if (price < 0 ||
        !t.send({"MovingToy", kSelf, {CallArg::of(tileName(to)), CallArg::of(u.name), CallArg::of(price)}})) {
        // The board changed under the plan: this unit's plan is over.
        g.stops.clear();
        return false;
    }
    return true;
}

void walkPlan(Table& t) {
    std::vector<ComputerGoal> goals = planComputerMoves(t.sim);
    while (t.myMoves()) {
        bool moved = false;
        for (ComputerGoal& g : goals)
            if (tryMove(t, g)) {
                moved = true;
                break;
            }
        if (!moved && goals.empty()) {
            // Nothing to do: the turn's timer ends it.
            t.runTo(t.sim.timerEnds);
            return;
        }
        // Nothing could move (too little energy, a stop taken, a unit still on its way): the turn is over.
        if (!moved) break;
        t.wait(pause(t.draw, Pace::kMoveMin, Pace::kMoveMax));
    }
    if (t.myMoves()) t.send({"ChangingTurn", kSelf, {CallArg::of(1)}});
}

} // namespace

std::vector<ComputerGoal> planComputerMoves(const BattleState& state) {
    return Planner(state).plan();
}

std::vector<TimedCall> computerCalls(const BattleState& state) {
    Table t{state, state.random, {}};
    if (state.cycle.phase() == Phase::Placement && state.unitsToPlace(kSelf) > 0) {
        firstDeployment(t);
    } else if (t.myMoves()) {
        t.wait(castleVolley(t) ? Pace::kAfterVolley : Pace::kThinkBeforeMoves);
        if (t.myMoves() && t.timeLeft() > Pace::kTimeLeftToAct) reinforcements(t);
        walkPlan(t);
    }
    return std::move(t.calls);
}

} // namespace tt
