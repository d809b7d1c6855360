// What the toys leave on the board: Esteban's fire tile, Zeki's puppet, the tombs, the boar, the dogs
// and Matthew's afterimages (their rules are with their makers; here are the pieces that outlive a
// single attack).
//
// Esteban. Ranged (shot at 33 ticks, landing about 39 later): the landing strikes what the attack named
//   and lays a fire tile on the target's tile, whatever the strike found, with int(0.4 x his damage).
//   The fire burns at the next four turn starts of either side: an enemy unit on the tile takes the
//   damage, a castle part makes a castle hit; two fires on one tile both burn. Then it goes out.
//
// Zeki. A scripted puppet with no stats of its own: it glides on a move order (3 tiles a second, no
//   range shown) and never joins the attack order, since its attack does nothing and would never end.
//   A castle attack order only turns it toward the castle.
//
// Tombs (Gili, Jerome, Rudolph): a tomb is the unit itself in another state (lives, locks, a counter of
//   turn changes), not a separate record: it is hashed with the unit.
