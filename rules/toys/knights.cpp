// Knight toys: Matthew's afterimages and dash, Justin's corner sweep, Hunter's pack.
//
// Matthew. 30 ticks (0.5 s) after each move order, an afterimage of him stands on the tile he left
//   (as it was when the order came): a unit of his side with his stats but 50 lives, move-locked,
//   named after him and a count, that attacks in the attack phases that follow. At every turn start
//   his list of afterimages empties; at the enemy side's turn start the ones made since his side's
//   last turn start vanish (no death, no death clip). A move order within the 30 ticks still leaves
//   the first afterimage, on the tile read when its order came. His attack: the body dashes onto
//   the target and stays there 60 ticks (1 s); the blow is the template's hit frame (27 ticks).
//   Destination score: the scan's value less 10 per enemy around.
//
// Justin. His hit frame (27 ticks) sweeps three tiles toward the target's corner: the direction is
//   the sign of the tile difference on each axis, the three tiles those of the corner pattern; each
//   enemy thing on them is hit, the castle once. Target score: the candidate plus the three tiles.
//   Destination score: the scan's value less 20 per enemy around.
//
// Hunter. He enters with a pack of dogs and a shield: every hit on him, even a lethal one, leaves him
//   at full lives and shielded again while the pack lasts. A hit by an enemy unit sends every dog of
//   the pack at the attacker, each to bite for int(0.4 x his damage), and costs the first dog, which
//   leaves the pack at once and dies back at home. Any other hit (a castle shot, a fire, poison) only
//   starts the first dog's death (36 ticks, its death clip), and a second such hit meanwhile finds
//   the same dog. The hit that finds the pack empty is the last one absorbed; later hits deal their
//   damage. Ranged: shot at 33 ticks, landing about 39 later ends his attack.
//   A dog's leap is an effect under way: out (30 ticks: an apex 1.2 above the board on a clock twice
//   the scene's), the bite at that landing on the body it was sent at, if it still stands, then home
//   (38 ticks on a 1.6 x clock, from the tick after the bite). Each leap bites once. A hit while the
//   dogs fly does not re-send a dog that is in the air: its leap and its bite stand, and the new order
//   is its next leap, taken once it is home. The scene restarted the leap in the air, so one client
//   dropped the first bite while the other had already dealt it. The inbox did not count the flying
//   dogs as unsettled; in the state they are records with their due ticks, part of the hashed value.
//   Target score: the truncated distance to the candidate (2 for every knight's jump). Destination
//   score: his damage less 30 per enemy around.
