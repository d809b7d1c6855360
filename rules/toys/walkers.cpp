// Walker toys of the second set: Walter, Eve, Davod, Gili, Umberto, Waldo, and Vudoz (the template).
//
// Walkers walk their path tile by tile at 2.5 units a second: 24 ticks a straight step, 34 a diagonal
// one. The move order puts the unit on its new tile at once; the body's walk is drawing only.
// Vudoz is the template walker: melee hit frame at 27 ticks; targets all score 0; destination score
// his damage less 10 per enemy around.
//
// Walter. Up to three strikes in one attack phase: after a strike that leaves him alive and unlocked,
//   with fewer than two follow-ups made, he searches again and strikes the next target the attack
//   order gives him (each strike its own hit frame, 27 ticks after its order); the third strike, or a
//   search that finds nothing, ends his attack once. The turn-change hook resets the count.
//   Destination score: adds to the scan's value his damage for each hit the block around is worth,
//   at most three, and -20 for each further enemy once three are booked.
//
// Eve. Her hit on an enemy unit first nerfs its walk ("wnf", +6 move energy, stacking, also on a
//   killing blow), then deals her damage. Target score: the castle 1, a house 0, a unit its move
//   energy.
//
// Davod. Ranged (shot at 33 ticks, landing about 39 later): the landing strikes what the attack named
//   when it started, the castle once. Destination score: his damage less 30 per enemy within his
//   attack distance.
//
// Gili. Tomb and revival, as Jerome's: the first lethal hit leaves a tomb with int(0.5 x first lives)
//   lives; the third turn change with it standing raises her with int(0.7 x first lives); a lethal
//   hit on the tomb removes her for good, once.
//
// Umberto. His hit frame (39 ticks, heavy) chains: from the target, every enemy unit, house and castle
//   part 8-connected to a link becomes a link, each struck once at his full damage, the castle once
//   when any castle part is a link; a link killed by the chain still passes it on. Target score: a
//   walk from link to link (after a find, the rest of the pass looks around the new link), summing
//   lowest-of values. Destination score: the scan's value less 20 per enemy around.
//
// Waldo. At every turn change that reaches him, every enemy pawn on the eight tiles around him changes
//   sides: it is his side's from then on, at full lives, attacking in his side's attack phases (in
//   the one that follows at once when the turn change opened his side's attacks). At once; a pawn is
//   converted once per turn change. Destination score: his damage + 20 per enemy pawn around, - 30
//   per other enemy unit.
