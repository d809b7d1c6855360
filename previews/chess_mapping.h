#pragma once
// The move-pattern diagram of the toy detail popup: cells around a centre square showing where the
// toy's piece may move (moveCheck) or strike (attackCheck). A cell at grid offset (a, b) stands at
// anchored position (a, b) x `distance` in its panel: a counts columns to the right, b rows upward,
// so the row ahead of a pawn is the row above the centre.

#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace tt {

// The offsets a grade word's piece moves to, in drawing order; a move distance of 5 or more counts
// as 4. An unknown word (also one in another case) gives none.
std::vector<std::pair<int, int>> movePattern(const std::string& grade, int moveDistance);
// The offsets it strikes: the knight's jumps, else the square of `attackDistance` around the centre.
std::vector<std::pair<int, int>> attackPattern(const std::string& grade, int attackDistance);

class chessMapping : public eng::Component {
  public:
    std::string grade;
    eng::ObjectRef MovePannel, AttackPannel;
    eng::ObjectRef move, attack;     // the cells created last
    eng::ObjectRef moveIm, attackIm; // cell templates (inactive objects)
    int attackDistance = 1;
    int moveDistance = 1;
    float distance = 100;
    std::vector<eng::ObjectRef> Pot;

    void moveCheck();
    void attackCheck();

    TT_OPS(chessMapping, eng::Component, TT_OP(moveCheck), TT_OP(attackCheck))

  private:
    void clear();
    void draw(const std::vector<std::pair<int, int>>& cells, bool moving);
};

} // namespace tt
