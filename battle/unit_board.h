#pragma once
// What the battle units use of the battle hub and its board cells, in one place: the hub found by its
// object name "BattleHub", the tile grid, the acting side's energy, the attack phase's hand-over and
// a unit's chosen target. Every call is safe without a hub (a unit template shown outside a battle): reads
// give nothing, calls do nothing.

#include "rules/board.h"

#include <string>
#include <string_view>

namespace eng {
class Object;
class World;
} // namespace eng

namespace tt {

class BattleHub;

namespace board {

BattleHub* hub(eng::World& w);

// The board tile placeTile[x, z], or nullptr off the board.
eng::Object* tileAt(eng::World& w, int x, int z);
// The tile under a world position (x and z truncated).
eng::Object* tileUnder(eng::World& w, const eng::Object& o);
// The last column and row index (8 and 14 on the battle board); 0 without a hub.
int cubeX(eng::World& w);
int cubeZ(eng::World& w);
// What stands on a tile: its first child.
eng::Object* occupant(const eng::Object* tile);

// Energy left to the acting side in its move phase.
int energyLeft(eng::World& w);
// The side this client plays (hub wPlayer 4 red, 3 blue).
Side localSide(eng::World& w);
// "all", "red" or "blue".
std::string turnState(eng::World& w);

// The attack phase's hand-over, the end of a move phase and a unit's chosen target.
void attackTime(eng::World& w);
void changeTurn(eng::World& w);
void matchingTarget(eng::World& w, eng::Object& unitMove, eng::Object& target);
// A unit leaving the board for good.
void removeFromMovePot(eng::World& w, const eng::Object& unitMove);

// Board cell marks: an offered move (the cell's unit name and price, its move sign, tag "pointTile"),
// an attack-range mark, and the unit that last ended a move on the tile.
void offerTile(eng::Object& tile, const std::string& unitName, int price, eng::Object& unitMove);
void markTarget(eng::Object& tile);
void setLastOccupant(eng::Object& tile, eng::Object& unitMove);

} // namespace board
} // namespace tt
