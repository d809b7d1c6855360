// Leaper toys: Nero, Rudolph, and the lightning mark the leap routines share the board with.
//
// Both move and attack in ballistic arcs (apex 2.5 above the board, gravity 9.8: 1.43 s of arc time
// between two tiles at rest height). The arc's clock runs 1.5 x the scene's for a move leap (58
// ticks), 2 x on the way out of an attack (43 ticks) and 1.6 x on the way home (54 ticks, starting
// the tick after the landing out). The move leap puts the unit on its new tile at once; the body
// arrives at the landing.
//
// Nero. His blow comes at the landing out, by what stands there: castle, enemy unit, house. When
//   the blow took all the target's lives, an enemy stands a knight's jump from the target's tile, the
//   tile holds nothing alive any more, and the target was no castle, no tomb-raiser and no house still
//   standing, he stays on the target's tile and the next link is the next target the attack order
//   gives him (a chain): no leap home, his attack stays open. Otherwise he leaps home and the landing
//   home ends his attack. A move order while a leap is in the air waits for nothing: the leap is a
//   record with its landing tick, the move is another; the first leap's blow is never dropped.
//   Target score: his damage when the candidate's lives reach it, else damage + lives. Destination
//   score: the scan's value less 40 per enemy around.
//
// Rudolph. His stomp comes at the landing out: every enemy unit and house on the 3 x 3 block around
//   the target's tile (if the target is still there), the castle once; then the leap home, whose
//   landing ends his attack. His first lethal hit raises a tomb (as Jerome's: half lives, locked out,
//   rises with 0.7 at the third turn change, removed for good when the tomb falls). A lethal hit on
//   him during his own attack (a dog's bite while he flies home, a counter) raises the tomb in the
//   middle of the attack: the scene stopped his leap there and left the attack open, so the inbox
//   held every relayed call for its full wait. Here the tomb closes the attack record at once: the
//   attack ends exactly once, the leap home is dropped, and nothing is left under way for him.
//   Target score: lowest-of value of the candidate plus that of every enemy thing on its 3 x 3
//   block. Destination score: the scan's value less 40 per enemy around.
//
// Lightning mark. A mark laid on a unit holds it (and, once, every unit of its side 8-connected to
//   it): tagged out of every enemy search, move-locked, still attacking. All marks of one group let go
//   at the turn start whose turn number is the laying turn + 3.
