/*
 * Plans where the computer's blue units enter the board. The deck is unrolled into a list of
 * waiting recruits, one per unit; blueBirth spreads them over free spots, and blueRebirth places
 * them around red pieces. Both move recruits from the waiting list to BattleAiMove's spList, each
 * with a tile, and then call startSpawn there. The functions at the end put the AI components on
 * the blue team and link them to one battle hub.
 */
#include <algorithm>

#include "battle/battle_hub.h"
#include "battle/battle_scene.h"
#include "battle/count_hub.h"
#include "battle/toy_magazine.h"
#include "engine/world.h"
#include "match/battle_ai.h"
#include "records/toys.h"
#include "rules/chess_rules.h"
#include "rules/toy_table.h"

namespace tt {

void BattleAiSpotList::enabled() {
    if (!ToyMagazine) ToyMagazine = findToyMagazine(world());
    if (!BattleAiMove) BattleAiMove = object().getComponent<tt::BattleAiMove>();
    // The army is built once per battle, from what blue won in the Zero game.
    if (armyBuilt_ || !ToyMagazine) return;
    // Set only once the magazine has been found, so a later enabling can still build the army if
    // the first lookup failed.
    armyBuilt_ = true;
    const auto& deck = ToyMagazine->blueSlot;
    for (int s = 0; s < static_cast<int>(deck.size()); ++s) {
        AllToyCount += std::max(0, deck[s].sumCount);
        for (int i = 0; i < deck[s].sumCount; ++i)
            blueTeamSpawn(s);
    }
    // Recruits were added in deck order; after the reversal the last slot's units stand at the
    // front, where the planners look first.
    std::reverse(_spawnTpot.begin(), _spawnTpot.end());
}

// Adds one recruit per call, so enabled() calls it sumCount times for a slot. An index out of
// range, an empty slot or a toy without table entry, piece kind or info adds nothing; only the
// failed toy lookup is logged.
void BattleAiSpotList::blueTeamSpawn(int targetStatue) {
    if (!ToyMagazine || targetStatue < 0 || targetStatue >= static_cast<int>(ToyMagazine->blueSlot.size()))
        return;
    const auto& slot = ToyMagazine->blueSlot[targetStatue];
    if (slot.sumCount < 1) return;
    const ToyEntry* entry = findToy(slot.name);
    const Vaultmere::ToyInfo* info = Vaultmere::findToy(slot.name);
    if (!entry || !entry->kind || !info) {
        world().log().warning("computer opponent: no unit for deck slot toy '" + slot.name + "'");
        return;
    }
    _spawnTpot.push_back({targetStatue, slot.name, info->tl, *entry->kind});
}

// A returned recruit goes to the front, ahead of those still waiting, so the next plan tries it
// first.
void BattleAiSpotList::giveBack(const AiRecruit& r) {
    _spawnTpot.insert(_spawnTpot.begin(), r);
}

// The queued test matters because queue() only lists a tile and puts nothing on it: by its
// children alone, a tile already promised to one recruit would still look free to the next.
bool BattleAiSpotList::freeSpot(int x, int z) const {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub || !inPlacementHalf(Side::Blue, z, hub->CubeZ)) return false;
    eng::Object* t = hub->tile({x, z});
    return t && t->childCount() == 0 && !(BattleAiMove && BattleAiMove->queued(t));
}

void BattleAiSpotList::queue(const AiRecruit& r, eng::Object* tile) {
    if (BattleAiMove) BattleAiMove->spList.push_back({r, "blue", tile});
}

void BattleAiSpotList::blueBirth() {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub || !BattleAiMove) return;
    _spawnSpot.clear();
    // Indexed by row z, so kLastSpawnRow must not exceed 6. Each spot covers typel values from
    // t1Num up to but not including t2Num: row 0 covers 0 and 1, row 4 covers 2 and 3, and row 3
    // has the empty range 2 to 2, so only the exact pass matches it.
    static constexpr int t1[7] = {0, 1, 1, 2, 2, 3, 3};
    for (int z = 0; z <= std::min(kLastSpawnRow, hub->CubeZ); ++z)
        for (int x = 0; x <= hub->CubeX; ++x)
            if (freeSpot(x, z)) _spawnSpot.emplace_back(t1[z], z <= 3 ? 2 : 4, hub->tile({x, z}));
    const int r = battleRandomOf(world()).range(5, 7);
    // r counts tenths of the free spots, rounded down: 33 spots with r = 5 give 16.
    spawnNum = static_cast<int>(_spawnSpot.size()) * r / 10;
    // An army smaller than that number sets it instead: with 16 wanted, 12 toys give 8 and leave
    // the others waiting for blueRebirth, while 9 toys all go.
    if (AllToyCount < spawnNum) spawnNum = AllToyCount > 9 ? AllToyCount * 2 / 3 : AllToyCount;
    // The number is enforced by dropping random spots, since each spot left over takes at most one
    // recruit.
    while (static_cast<int>(_spawnSpot.size()) > spawnNum)
        _spawnSpot.erase(_spawnSpot.begin() +
                         battleRandomOf(world()).index(static_cast<int>(_spawnSpot.size())));

    // Gives each recruit, front to back, the first remaining spot that fits. After a match u stays
    // as it is, because the erase moves the next recruit into that index.
    auto pass = [&](auto fits) {
        for (size_t u = 0; u < _spawnTpot.size() && !_spawnSpot.empty();) {
            auto spot = std::find_if(_spawnSpot.begin(), _spawnSpot.end(),
                                     [&](const SpotList& s) { return fits(s, _spawnTpot[u].typel); });
            if (spot == _spawnSpot.end()) {
                ++u;
                continue;
            }
            queue(_spawnTpot[u], spot->tile.get());
            _spawnTpot.erase(_spawnTpot.begin() + static_cast<long>(u));
            _spawnSpot.erase(spot);
        }
    };
    // Exact matches are settled for the whole list first, so a looser match cannot take a spot
    // that another recruit fits exactly.
    pass([](const SpotList& s, int t) { return s.t1Num == t; });
    // A recruit with typel 3 that found no exact spot can still take row 4, as 2 <= 3 < 4.
    pass([](const SpotList& s, int t) { return s.t1Num <= t && t < s.t2Num; });
    // Spots still open are filled front to front whatever the typel, so a poor fit does not lower
    // the number spawned.
    while (!_spawnSpot.empty() && !_spawnTpot.empty()) {
        queue(_spawnTpot.front(), _spawnSpot.front().tile.get());
        _spawnTpot.erase(_spawnTpot.begin());
        _spawnSpot.erase(_spawnSpot.begin());
    }
    BattleAiMove->startSpawn();
}

// Scans the spawn rows for red pieces and queues up to kPerEnemy recruits around each one, then
// tops the queue up at random if it is still short.
void BattleAiSpotList::blueRebirth() {
    tt::BattleHub* hub = BattleHub.get();
    if (!hub || !BattleAiMove) return;
    BattleAiMove->replans = 0;
    const int lastRow = std::min(kLastSpawnRow, hub->CubeZ);
    for (int z = 0; z <= lastRow; ++z)
        for (int x = 0; x <= hub->CubeX; ++x) {
            eng::Object* t = hub->tile({x, z});
            eng::Object* first = t && t->childCount() > 0 ? t->child(0) : nullptr;
            if (!first || (first->tag() != "redTile" && first->tag() != "redHouse")) continue;
            int placed = 0;
            for (size_t u = 0; u < _spawnTpot.size() && placed < kPerEnemy;) {
                eng::Object* spot = nullptr;
                // A knight is put a knight's move away from the red piece, other kinds on one of
                // the adjacent tiles.
                if (_spawnTpot[u].kind == CHESS_TYPE::KNIGHT) {
                    for (int j = 0; j < 8 && !spot; ++j)
                        if (freeSpot(x + kKnightDx[j], z + kKnightDz[j]))
                            spot = hub->tile({x + kKnightDx[j], z + kKnightDz[j]});
                } else {
                    // The centre, dx = 0 and dz = 0, needs no special case: the red piece is a
                    // child of that tile, so freeSpot refuses it.
                    for (int dx = -1; dx <= 1 && !spot; ++dx)
                        for (int dz = -1; dz <= 1 && !spot; ++dz)
                            if (freeSpot(x + dx, z + dz)) spot = hub->tile({x + dx, z + dz});
                }
                if (!spot) {
                    // A recruit without a spot here keeps its place in the list and is tried again
                    // at the next red piece.
                    ++u;
                    continue;
                }
                queue(_spawnTpot[u], spot);
                _spawnTpot.erase(_spawnTpot.begin() + static_cast<long>(u));
                ++placed;
            }
        }
    // At least two reinforcements, on free tiles drawn from the list of them.
    if (static_cast<int>(BattleAiMove->spList.size()) < kMinReinforcements && !_spawnTpot.empty()) {
        // Collected after the placements above, so tiles they queued are left out; each draw below
        // also removes its tile.
        std::vector<eng::Object*> free;
        for (int z = 0; z <= lastRow; ++z)
            for (int x = 0; x <= hub->CubeX; ++x)
                if (freeSpot(x, z)) free.push_back(hub->tile({x, z}));
        while (static_cast<int>(BattleAiMove->spList.size()) < kMinReinforcements && !_spawnTpot.empty() &&
               !free.empty()) {
            const int f = battleRandomOf(world()).index(static_cast<int>(free.size()));
            const int u = battleRandomOf(world()).index(static_cast<int>(_spawnTpot.size()));
            queue(_spawnTpot[u], free[f]);
            _spawnTpot.erase(_spawnTpot.begin() + u);
            free.erase(free.begin() + f);
        }
    }
    BattleAiMove->startSpawn();
}

void attachBattleAi(eng::Object& blueTeam, tt::BattleHub& hub) {
    // An AI component already on the team is reused, so attaching again relinks it and does not
    // add a second one.
    auto& ai = blueTeam.getComponent<BattleAi>() ? *blueTeam.getComponent<BattleAi>()
                                                 : blueTeam.addComponent<BattleAi>();
    auto& ex = blueTeam.getComponent<BattleAiMove>() ? *blueTeam.getComponent<BattleAiMove>()
                                                     : blueTeam.addComponent<BattleAiMove>();
    auto& spots = blueTeam.getComponent<BattleAiSpotList>() ? *blueTeam.getComponent<BattleAiSpotList>()
                                                            : blueTeam.addComponent<BattleAiSpotList>();
    ai.BattleHub = &hub;
    ai.BattleAiMove = &ex;
    ex.BattleHub = &hub;
    ex.CountHub = hub.countTerm;
    ex.BattleAi = &ai;
    ex.BattleAiSpotList = &spots;
    spots.BattleHub = &hub;
    spots.BattleAiMove = &ex;
}

void addBattleAiPart(eng::World& world) {
    addBattleScenePart(world, "BattleAi", [](eng::World& w, eng::Object& hubObject) {
        auto* hub = hubObject.getComponent<tt::BattleHub>();
        ToyMagazine* rec = findToyMagazine(w);
        // The AI is attached only if the record marks blue as computer-played; other matches leave
        // the blue team untouched.
        if (!hub || !hub->blueTeam || !rec || !rec->blueTeamAI) return;
        attachBattleAi(*hub->blueTeam, *hub);
    });
}

} // namespace tt
