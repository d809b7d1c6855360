/*
 * Carries calls from battle units to the battle hub and its tile cells. Functions that take a
 * World look the hub up afresh on each call and keep no pointer to it; without one they return
 * nullptr, 0, Side::None or an empty string, or do nothing. The tile functions at the end need no
 * hub, since they work on the tile's own TileCell.
 */
#include "battle/unit_board.h"

#include "battle/battle_hub.h"
#include "battle/tile_cell.h"
#include "engine/world.h"

#include <algorithm>

namespace tt::board {

BattleHub* hub(eng::World& w) {
    return findBattleHub(w);
}

eng::Object* tileAt(eng::World& w, int x, int z) {
    BattleHub* h = hub(w);
    // The bounds test comes before h->tile, so a cell off the board never reaches the grid.
    if (!h || !onBoard(Cell{x, z}, h->CubeX, h->CubeZ)) return nullptr;
    return h->tile(Cell{x, z});
}

eng::Object* tileUnder(eng::World& w, const eng::Object& o) {
    return tileAt(w, o.transform().tileX(), o.transform().tileZ());
}

int cubeX(eng::World& w) {
    BattleHub* h = hub(w);
    return h ? h->CubeX : 0;
}

int cubeZ(eng::World& w) {
    BattleHub* h = hub(w);
    return h ? h->CubeZ : 0;
}

// Children after the first are ignored; a null tile reads as empty, so tileAt's result can be
// passed straight in.
eng::Object* occupant(const eng::Object* tile) {
    return tile && tile->childCount() > 0 ? tile->child(0) : nullptr;
}

int energyLeft(eng::World& w) {
    BattleHub* h = hub(w);
    return h ? h->state().energy : 0;
}

Side localSide(eng::World& w) {
    BattleHub* h = hub(w);
    return h ? h->localSide() : Side::None;
}

std::string turnState(eng::World& w) {
    BattleHub* h = hub(w);
    return h ? h->state().cycle.word() : std::string();
}

void attackTime(eng::World& w) {
    // By name, as the hub's own delayed calls reach it.
    if (BattleHub* h = hub(w)) h->object().send("AttackTime");
}

void changeTurn(eng::World& w) {
    if (BattleHub* h = hub(w)) h->ChangeTurn();
}

void matchingTarget(eng::World& w, eng::Object& unitMove, eng::Object& target) {
    if (BattleHub* h = hub(w)) h->MatchingTarget(&unitMove, &target);
}

void removeFromMovePot(eng::World& w, const eng::Object& unitMove) {
    BattleHub* h = hub(w);
    if (!h) return;
    auto& pot = h->movePot;
    // Matches by object address and erases the first hit only; an unlisted unit leaves the pot
    // unchanged.
    auto it =
        std::find_if(pot.begin(), pot.end(), [&](const eng::ObjectRef& r) { return r.get() == &unitMove; });
    if (it != pot.end()) pot.erase(it);
}

void offerTile(eng::Object& tile, const std::string& unitName, int price, eng::Object& unitMove) {
    if (TileCell* c = tile.getComponent<TileCell>()) {
        c->toy = unitName;
        c->useEnergy = price;
        c->MoveSign(&unitMove);
    }
    // The tag is set even when the tile has no TileCell.
    tile.setTag("pointTile");
}

void markTarget(eng::Object& tile) {
    if (TileCell* c = tile.getComponent<TileCell>()) c->ToyTargetSign();
}

void setLastOccupant(eng::Object& tile, eng::Object& unitMove) {
    if (TileCell* c = tile.getComponent<TileCell>()) c->toyObject = unitMove;
}

} // namespace tt::board
