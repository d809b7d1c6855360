#pragma once
// What one side had as the board left it: the numbers a match's result is judged from
// (battle/match_result.h), read off the scene's battle or off a battle state alike.

namespace tt {

struct SideTally {
    int initialUnits = 0;     // units received for the battle
    int endUnits = 0;         // units never placed plus units on the board at the end
    int castleFirstLives = 0; // the side's own castle
    int castleLives = 0;
    friend bool operator==(const SideTally&, const SideTally&) = default;
};

} // namespace tt
