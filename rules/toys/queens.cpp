// Queen toys: Bianca's aura, Grace's row volley.
//
// Bianca. During her own side's turn (its move and attack phases), every ally on one of the eight
//   tiles around her has its damage doubled by the status "bianca"; an ally that leaves the eight
//   tiles loses the doubling, and so does every ally still in it when she dies. The aura pauses while
//   she glides (from her move order to her arrival: 20 ticks a tile at 3 tiles a second) and stands
//   still during the other side's turn and the placement. The scene tested it at every physics step,
//   so at a turn start one client could read the doubled damage a frame before the other. Here the
//   aura is settled as one step of its own, from positions, the side in turn and her being alive and
//   standing, after every other step of a call or a tick: whatever order the turn start's other steps
//   run in (burning tiles, disguises, afterimages, marks), the damage it leaves is the same. Entering
//   needs a distance below 1.5, leaving above 1.5 and a status that is still "bianca" or "atbf".
//   Destination score: her damage less 20 per enemy around.
//
// Grace. At her hit frame (33 ticks into a ranged attack) one shot leaves toward every enemy unit,
//   castle part and house on her target's row, and her attack ends there: the attack phase goes on
//   while the shots fly. Each shot lands about 39 ticks later and deals her damage to what it was
//   aimed at, if it is still there and not dying; each castle part hit is a castle hit. Target score:
//   the sum of the lowest-of values along the row. Destination score: the scan's value less 50 per
//   enemy around.
