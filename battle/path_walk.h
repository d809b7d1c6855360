#pragma once
// The walk of walkers (pawn and king toys): once a move order has put the unit's move object on its
// new tile, `movingTile` finds a path of free tiles from the old tile (rules/chess_rules.h walkPath)
// and walks the body along it tile by tile, running. On arrival the unit shows its attack range and
// the tile records the unit as its last occupant.

#include "engine/component.h"
#include "engine/handle.h"

#include <vector>

namespace tt {

struct PointXY {
    int x = 0;
    int y = 0; // the board's row (z)
    PointXY() = default;
    PointXY(int x_, int y_) : x(x_), y(y_) {}
};

struct Directions {
    PointXY point;
    float weight = 0;
    Directions() = default;
    Directions(PointXY p, float w) : point(p), weight(w) {}
    Directions(int x, int y, float w) : point(x, y), weight(w) {}
};

class movingTile : public eng::Component {
  public:
    eng::ObjectRef beforeTile; // the tile left; set by the caller before each walk
    float mWalkingSpeed = 2.5f;
    eng::ObjectRef toy; // the body that walks
    eng::ObjectRef startPoint, endPoint;
    std::vector<eng::ObjectRef> _path; // tiles still to walk, next first
    // The eight steps the search tries, in order; every step costs 1, the weights are not used.
    Directions _directions[8] = {{1, 0, 1},    {-1, 0, 1},    {0, 1, 1},     {0, -1, 1},
                                 {1, 1, 1.5f}, {-1, 1, 1.5f}, {1, -1, 1.5f}, {-1, -1, 1.5f}};

    movingTile() = default;
    movingTile(const movingTile& o);

    // Starts the walk from beforeTile to the tile the move object now stands on; a walk under way
    // stops where the body is.
    void moveStart();
    void checkRoad(eng::Object* startSite, eng::Object* targetSite);
    bool walking() const { return moveToy_.running(); }

  private:
    eng::Routine moving();
    eng::Routine moveToy_;
};

} // namespace tt
