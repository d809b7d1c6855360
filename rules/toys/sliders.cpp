// Slider toys of the second set: Farrell, Dino, Vincent, Wallace, Rudy, Edgar, Sabrina, Ryan.
//
// Sliders glide straight to their new tile at 3 units a second (20 ticks a tile); the move order puts
// the unit on its new tile at once. Default target score: the lowest-of value (the lives the hit
// would take); default destination score: left as the target scan made it.
//
// Farrell. The first hit that leaves him below half his first lives (and does not kill him) enrages
//   him for good: damage doubled once. Destination score, enraged: less 50 per enemy around.
//
// Dino. Enters crouched: move- and attack-locked, out of the attack order. Any hit stands him up
//   (also a lethal one) and resets his count; standing, each turn change that reaches him counts, and
//   at the second he crouches again. Destination score: the scan's value less 5 per enemy unit, plus
//   10 per enemy castle part or house around.
//
// Vincent. His death releases his boar once, with int(0.5 x his damage): it charges the nearest tile
//   holding an enemy castle part (ties to the lower column, then row), trampling every enemy unit and
//   any house on the tiles it steps through on the greedy 8-neighbour way there, and rams the castle.
//   All of it is dealt at the death, from the board as it stands; the run is drawing only. No castle
//   on the board: the boar stays put. Destination score: less 4 per enemy around.
//
// Wallace. The first hit that leaves him below half his first lives (and does not kill him) kills his
//   deer: damage doubled, move distance 1, for good. Destination score: less 10 per enemy around.
//
// Rudy. After each hit (heavy clip: 39 ticks) he dashes to the mirror tile beyond the target (2 x
//   target - himself) when it is on the board and empty, at 5 units a second (12 ticks a unit), and
//   chains to the next enemy thing around him he has not hit in this chain ((x+1, z+1) first ...
//   (x-1, z-1) last). No mirror tile, no next link, a lock or his death ends the chain and his attack
//   once. Destination score: the scan's value less 30 per enemy around.
//
// Edgar. A hit by an enemy unit disguises him: enemy searches pass him by during the enemy's turns
//   for the next five turn starts (his own side's turn starts put his tag back, the enemy's take it
//   away); the fifth turn start ends the disguise. Castle shots, poison and a second hit while
//   disguised change nothing. Target score 0; destination score his damage.
//
// Sabrina. Her hit frame (27 ticks) shoots along the line from her through the target, with the step
//   as it is (not shortened: a target two rows away hits every second row), 16 steps from her own
//   tile: every enemy thing on it is hit, allies and dying units are passed through, the castle once.
//   Target score: the sum of lowest-of values along the line.
//
// Ryan. His hit frame (27 ticks) sweeps the occupied tiles of his own 3 x 3 block that lie within 1.8
//   of the target (an orthogonal target: 6 tiles; a diagonal one: 4), the castle once; allies and his
//   own tile untouched. Target score: the same sum of lowest-of values. Destination score: the scan's
//   value plus 5 per enemy around.
