/*
 * Gives each blue unit at most one destination per pass and hands the stop lists to the executor.
 * TeamMove clears the shared lists, collects the tiles around red objects together with their
 * danger, turns units into candidates in AtList, prices them by the moves needed, sorts them and
 * assigns greedily from the top. grid_ keeps the occupancy read at the start of the pass and only
 * gains reservations as destinations are given out. search_ answers for its latest search alone,
 * so reached() and stops() have to follow a search for the same unit.
 */
#include "match/battle_ai.h"

#include <algorithm>
#include <cstdint>

#include "battle/battle_hub.h"
#include "battle/chess.h"
#include "battle/toy.h"
#include "engine/world.h"
#include "rules/chess_rules.h"

namespace tt {
namespace {

// A body with one of these children is planned by the allies around a tile instead of by targets
// to strike.
constexpr const char* kHealers[] = {"Bianca", "James", "Rex", "Tailor"};

// The healer's name child, or "" when the body is no healer.
std::string_view healerName(const eng::Object& body) {
    for (const char* n : kHealers)
        if (body.findChild(n)) return n;
    return {};
}

bool contains(const std::vector<Cell>& v, Cell c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}
bool contains(const std::vector<eng::ObjectRef>& v, const eng::Object* o) {
    return std::any_of(v.begin(), v.end(), [o](const eng::ObjectRef& r) { return r.get() == o; });
}

} // namespace

void BattleAi::created() {
    if (!BattleHub) BattleHub = findBattleHub(world());
    if (!BattleAiMove) BattleAiMove = object().getComponent<tt::BattleAiMove>();
}

eng::Object* BattleAi::occupant(Cell c) const {
    auto* t = BattleHub ? BattleHub->tile(c) : nullptr;
    return t && t->childCount() > 0 ? t->child(0) : nullptr;
}

Cell BattleAi::cellOf(const eng::Object& o) const {
    return {o.transform().tileX(), o.transform().tileZ()};
}

// Before the first InitSetUp the grid's limits are -1, so no cell is on the board and the empty
// DamagedSite is not indexed.
int BattleAi::danger(Cell c) const {
    return grid_.onBoard(c) ? DamagedSite[grid_.index(c)] : 0;
}

// Tiles of own units pass here although grid_ blocks them; the evaluation later drops those still
// occupied, because the search does not reach them.
bool BattleAi::enterable(Cell c, const std::string& myTag) const {
    if (!grid_.onBoard(c)) return false;
    auto* first = occupant(c);
    return !first || first->tag() == myTag;
}

void BattleAi::readBoard() {
    tt::BattleHub* hub = BattleHub.get();
    grid_.reset(hub->CubeX, hub->CubeZ);
    for (int x = 0; x <= hub->CubeX; ++x)
        for (int z = 0; z <= hub->CubeZ; ++z) {
            // A missing tile counts as blocked, so the search goes around holes in the board.
            auto* t = hub->tile({x, z});
            grid_.setBlocked({x, z}, !t || t->childCount() > 0);
        }
}

void BattleAi::InitSetUp() {
    if (BattleHub) readBoard();
    const auto n = static_cast<size_t>(std::max(0, grid_.size()));
    DamagedSite.assign(n, 0);
    myPot.clear();
    HealToy.clear();
    tilePot.clear();
    AtList.clear();
    // Four lists but three seen tables: the distance lists are free of duplicates, while the
    // knight list may name a tile twice.
    RidePot.assign(4, {});
    ThreatCastlePot.assign(4, {});
    rideSeen_.assign(3, std::vector<unsigned char>(n, 0));
    threatSeen_.assign(3, std::vector<unsigned char>(n, 0));
    // toyPot and tilePot are paired by index and are emptied together. The assignment also reads
    // toyPot to tell which units already have a destination, so leftovers would shut units out.
    if (auto* ex = BattleAiMove.get()) {
        ex->toyPot.clear();
        ex->tilePot.clear();
        ex->tilePotShow.clear();
    }
    targetPot = BattleHub ? BattleHub->blueTeam : eng::ObjectRef();
    mTag = "blueTile";
}

// The lists are cumulative: a tile found at distance k goes into lists k-1 to 2, a diagonal
// counting as one step. With an enemy at (4,4), tile (6,5) first appears at k = 2 and enters lists
// 1 and 2. A second enemy at (7,5) finds it at k = 1 and adds it to list 0 only, since the seen
// flags already cover the other two.
void BattleAi::ring(Cell at, const std::string& myTag, std::vector<std::vector<Cell>>& lists,
                    std::vector<std::vector<unsigned char>>& seen) {
    for (int k = 1; k <= 3; ++k)
        for (int dx = -k; dx <= k; ++dx)
            for (int dz = -k; dz <= k; ++dz) {
                const Cell c{at.x + dx, at.z + dz};
                if (!enterable(c, myTag)) continue;
                const int i = grid_.index(c);
                for (int l = k - 1; l < 3; ++l)
                    if (!seen[l][i]) {
                        seen[l][i] = 1;
                        lists[l].push_back(c);
                    }
            }
    for (int j = 0; j < 8; ++j) {
        const Cell c{at.x + kKnightDx[j], at.z + kKnightDz[j]};
        if (enterable(c, myTag)) lists[3].push_back(c);
    }
}

void BattleAi::checkThreatToy(const std::string& myTag, int i, int j) {
    ring({i, j}, myTag, ThreatCastlePot, threatSeen_);
}

void BattleAi::RideFind(const std::string& enemyTag, const std::string& enemyCastleTag,
                        const std::string& enemyHouseTag, const std::string& myTag, eng::Object* enPot,
                        const std::string& myCastleTag) {
    if (!BattleHub) return;
    const int cx = grid_.cubeX(), cz = grid_.cubeZ();
    for (int x = 0; x <= cx; ++x)
        for (int z = 0; z <= cz; ++z) {
            eng::Object* first = occupant({x, z});
            if (!first) continue;
            const std::string& tag = first->tag();
            if (tag != enemyTag && tag != enemyCastleTag && tag != enemyHouseTag) continue;
            ring({x, z}, myTag, RidePot, rideSeen_);
            // Castles and houses attract units through their rings but add no danger; that comes
            // from enemy units, whose body is looked up under the name of the piece on the tile.
            if (tag != enemyTag || !enPot) continue;
            eng::Object* body = enPot->findChild(first->name());
            tt::toy* e = body ? body->getComponent<tt::toy>() : nullptr;
            if (!e) continue;
            const int hit = 2 * e->damage;
            bool threat = false;
            auto count = [&](Cell c) {
                if (!grid_.onBoard(c)) return;
                DamagedSite[grid_.index(c)] += hit;
                if (auto* o = occupant(c); o && o->tag() == myCastleTag) threat = true;
            };
            if (e->c_type == CHESS_TYPE::KNIGHT) {
                for (int j = 0; j < 8; ++j)
                    count({x + kKnightDx[j], z + kKnightDz[j]});
            } else {
                // The squares are nested, so near tiles are counted repeatedly. With damage 5 and
                // attackDistance 3, hit is 10: an adjacent tile gains 30, one at distance 2 gains
                // 20, one at distance 3 gains 10.
                for (int k = 1; k <= e->attackDistance; ++k)
                    for (int dx = -k; dx <= k; ++dx)
                        for (int dz = -k; dz <= k; ++dz)
                            count({x + dx, z + dz});
            }
            // The threat rings are the same whichever castle point is reached: build them once.
            if (threat) checkThreatToy(myTag, x, z);
        }
}

int BattleAi::bestTargetScore(eng::Object& move, tt::toy& unit, Cell at) {
    auto* chess = move.getComponent<ChessPiece>();
    if (!chess) return 0;
    int best = 0;
    eng::Object* bestTarget = nullptr;
    for (eng::Object* candidate : chess->candidatesAround(at)) {
        // The score comes back through unit.weight, so it must be read before the next candidate
        // is sent.
        move.send("checkWeight", candidate->ref());
        // The first candidate is taken whatever its score, so a target exists even when none
        // scores above 0. Scores -5 then 3 pick the second; -5 then 0 keep the first, with best at
        // 0.
        if (!bestTarget || unit.weight > best) {
            best = std::max(best, unit.weight);
            bestTarget = candidate;
        }
    }
    if (bestTarget) unit.LookTarget = bestTarget;
    // Puts the best score back in place of the last candidate's, because the caller goes on
    // reading unit.weight.
    unit.weight = best;
    return best;
}

void BattleAi::TeamMove() {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub) return;
    InitSetUp();
    RideFind("redTile", "redCastle", "redHouse", "blueTile", hub->redTeam.get(), "blueCastle");
    eng::Object* team = targetPot.get();

    // Healers, and the units that can already strike from where they stand.
    if (team)
        for (int i = 0; i < team->childCount(); ++i) {
            eng::Object* body = team->child(i);
            auto* u = body->getComponent<tt::toy>();
            if (!u || body->destroyed()) continue;
            if (!healerName(*body).empty()) {
                if (u->lives > 1) HealToy.push_back(body);
                continue;
            }
            // A target left from an earlier pass would keep the unit out of myPot below, so it is
            // cleared before the new search.
            u->LookTarget.reset();
            eng::Object* move = u->move.get();
            if (move && move->parent()) move->send("searchTargetAi", eng::ObjectRef(move->parent()));
        }

    // Healer candidates: near hurt or many allies, away from danger.
    for (const auto& ref : HealToy) {
        eng::Object* body = ref.get();
        if (!body) continue;
        const bool tailor = healerName(*body) == "Tailor";
        // Tailor looks at tiles within 2 steps of an enemy object and counts allies within 2; the
        // others use 1 for both.
        for (Cell t : RidePot[tailor ? 1 : 0]) {
            int value = 0;
            const int r = tailor ? 2 : 1;
            for (int dx = -r; dx <= r; ++dx)
                for (int dz = -r; dz <= r; ++dz) {
                    const Cell c{t.x + dx, t.z + dz};
                    if (!grid_.onBoard(c)) continue;
                    eng::Object* first = occupant(c);
                    if (!first || first->tag() != mTag) continue;
                    if (!tailor) {
                        // Each ally counts the same here: three allies and a danger of 40 give 150
                        // - 40 = 110. For Tailor an ally adds the lives it has lost, so an unhurt
                        // one adds nothing.
                        value += 50;
                    } else if (auto* ally = hub->unitOf(hub->bodyOf(*first))) {
                        value += ally->firstLives - ally->lives;
                    }
                }
            AtList.push_back({ref, value - danger(t), t, 100, 0});
        }
    }

    // Movers: every other unit that can move and has nothing to strike yet.
    if (team)
        for (int i = 0; i < team->childCount(); ++i) {
            eng::Object* body = team->child(i);
            auto* u = body->getComponent<tt::toy>();
            if (!u || body->destroyed() || contains(HealToy, body)) continue;
            if (u->lives > 1 && !u->LookTarget && !u->lockMove && u->move && u->move->parent())
                myPot.push_back(body);
        }

    for (const auto& ref : myPot) {
        eng::Object* body = ref.get();
        auto* u = body ? body->getComponent<tt::toy>() : nullptr;
        eng::Object* move = u ? u->move.get() : nullptr;
        if (!move) continue;
        // Attack distances outside 1..3 fall on the nearest ring.
        const size_t list = u->c_type == CHESS_TYPE::KNIGHT
                                ? 3
                                : static_cast<size_t>(std::clamp(u->attackDistance - 1, 0, 2));
        // A tile the unit cannot get to would be dropped unscored by the evaluation: skip its scoring.
        search_.search(grid_, cellOf(*move), {u->c_type, u->TeamDir, u->moveDistance});
        for (Cell t : RidePot[list]) {
            eng::Object* tile = hub->tile(t);
            if (!tile || !search_.reached(t)) continue;
            bestTargetScore(*move, *u, t);
            // Sent after bestTargetScore, which overwrites unit.weight; the value is read only
            // once both are done.
            move->send("placeWeight", eng::ObjectRef(tile));
            int value = u->weight;
            // Favours tiles from which an enemy that reaches the blue castle can be struck: weight
            // 80 with danger 30 gives 80 + 50 - 30 = 100.
            if (contains(ThreatCastlePot[list], t)) value += 50;
            AtList.push_back({ref, value - danger(t), t, 100, 0});
        }
    }

    // Evaluation: one search per unit answers all of its candidates.
    {
        std::vector<AttackList> kept;
        kept.reserve(AtList.size());
        const eng::Object* searched = nullptr;
        for (auto& a : AtList) {
            eng::Object* body = a.toy.get();
            auto* u = body ? body->getComponent<tt::toy>() : nullptr;
            eng::Object* move = u ? u->move.get() : nullptr;
            if (!move) continue;
            // Candidates were appended unit by unit, so those of one body are adjacent and share a
            // search. Nothing is reserved yet, so all units are measured on the same grid.
            if (searched != body) {
                search_.search(grid_, cellOf(*move), {u->c_type, u->TeamDir, u->moveDistance});
                searched = body;
            }
            if (!search_.reached(a.site)) continue;
            // At least 1, since reached() is false for the start tile; the division below relies
            // on it.
            a.cost = static_cast<int>(search_.stops(a.site).size());
            // The large offset makes fewer moves outweigh value: damage 100 in one move gives
            // 10000100, damage 5000 in two gives 5002500. It also keeps negative values positive,
            // so a longer route cannot improve them.
            a.efficiency = static_cast<float>((static_cast<std::int64_t>(a.damage) + 10000000) / a.cost);
            kept.push_back(a);
        }
        AtList = std::move(kept);
    }
    // Being stable, the sort leaves full ties in the order of creation: healers first, then the
    // other units in team order.
    std::stable_sort(AtList.begin(), AtList.end(), [](const AttackList& a, const AttackList& b) {
        if (a.efficiency != b.efficiency) return a.efficiency > b.efficiency;
        return a.cost < b.cost;
    });

    // Assignment: one destination per unit, one unit per destination.
    tt::BattleAiMove* ex = BattleAiMove.get();
    for (auto& a : AtList) {
        eng::Object* body = a.toy.get();
        if (!body || !ex) continue;
        if (!contains(HealToy, body) && !contains(myPot, body)) continue;
        if (contains(tilePot, a.site) || contains(ex->toyPot, body)) continue;
        auto* u = body->getComponent<tt::toy>();
        eng::Object* move = u ? u->move.get() : nullptr;
        if (!move) continue;
        // Searched again because destinations reserved since the evaluation may have closed the
        // route or changed its stops. A unit that fails here can still get a later candidate.
        if (!search_.checkRoad(grid_, cellOf(*move), a.site, {u->c_type, u->TeamDir, u->moveDistance}))
            continue;
        std::vector<eng::ObjectRef> stops;
        for (Cell c : search_.stops(a.site))
            stops.emplace_back(hub->tile(c));
        // Both lists grow together, as moveStep takes the stops of toyPot[i] from tilePot[i].
        ex->toyPot.push_back(body);
        ex->tilePot.push_back(stops);
        ex->tilePotShow.push_back({stops});
        myPot.erase(std::remove_if(myPot.begin(), myPot.end(), [body](auto& r) { return r.get() == body; }),
                    myPot.end());
        tilePot.push_back(a.site);
        // Later units can neither end on this tile nor pass through it; the other tiles of the
        // route stay open to them.
        grid_.setReserved(a.site, true);
    }

    // Called even when no destination was given: with an empty toyPot the moving routine just
    // waits for the timer.
    if (ex) ex->startMove();
}

} // namespace tt
