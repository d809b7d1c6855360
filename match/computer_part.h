#pragma once
// The computer opponent in the battle scene. Against the computer (the record's blueTeamAI) the battle
// hub asks the computer's seat (rules/computer/computer_seat.h) at every tick start for its calls: the
// seat follows the hub's own call log on a battle state, decides there with computerCalls, and its calls
// take the inbox like a player's, so the match's log replays and a replay plays the computer again.

namespace eng {
class World;
}

namespace tt {

// Seats the computer at every battle scene built on this World in a match against the computer. Safe to
// call more than once.
void addComputerPart(eng::World& world);

} // namespace tt
