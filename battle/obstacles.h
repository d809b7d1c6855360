#pragma once
// The race obstacles that block tiles for a whole match. The map object "Map" carries the four
// generators, disabled; the hub enables the one of the map's race. On the red client (the room's first
// player, or the only player against the computer) it draws the layout, lays it and relays it block by
// block; the other client rebuilds each block from the relayed values (openLocked), after checking that
// it fits the board and lands on free tiles.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "rules/board.h"

namespace tt {

class BattleHub;

// Large blocks of several tiles (Human and Undead maps); their shapes and anchors are the obstacle
// table's (rules/obstacle_layout.h).
class BigLockGenerator : public eng::Component {
  public:
    std::vector<eng::ObjectRef> LockedTile; // the block shapes in the table's order, each with a tileLock
    eng::Ref<tt::BattleHub> BattleHub;

    void enabled() override;
    // Builds one relayed block; false (and nothing built) when it does not fit or lands on a taken tile.
    bool openLocked(int ranL, int ranT, int ranRot, const std::string& side);
    // The tiles a block would cover, or none when a value is out of range.
    std::vector<Cell> covered(int ranL, int ranT, int ranRot, const std::string& side) const;

  protected:
    explicit BigLockGenerator(bool undead) : undead_(undead) {}
    BigLockGenerator(const BigLockGenerator&) = default;

  private:
    void place(int ranL, int ranT, int ranRot, const std::string& side);
    bool undead_;
    bool drawn_ = false;
};

class HumanLocked : public BigLockGenerator {
  public:
    HumanLocked() : BigLockGenerator(false) {}
};
class UndeadLocked : public BigLockGenerator {
  public:
    UndeadLocked() : BigLockGenerator(true) {}
};

// Small one-tile blocks (Gobline and Elf maps).
class SmallLockGenerator : public eng::Component {
  public:
    std::vector<eng::ObjectRef> LockedTile; // Gobline 5 shapes, Elf 6
    int Sum = 0;
    eng::Ref<tt::BattleHub> BattleHub;

    void enabled() override;
    bool openLocked(int ranScope, int ranTileX, int ranTile, int ranRot);

  protected:
    explicit SmallLockGenerator(bool gobline) : gobline_(gobline) {}
    SmallLockGenerator(const SmallLockGenerator&) = default;

  private:
    void place(int ranScope, int x, int z, int ranRot);
    bool gobline_;
    bool drawn_ = false;
};

class GoblineLocked : public SmallLockGenerator {
  public:
    GoblineLocked() : SmallLockGenerator(true) {}
};
class ElfLocked : public SmallLockGenerator {
  public:
    ElfLocked() : SmallLockGenerator(false) {}
};

// A large block's shape: the tiles it covers in each of its four rotations, as (column, row) offsets
// from its anchor tile, and the marker laid on each.
class tileLock : public eng::Component {
  public:
    std::vector<Cell> Pt0List, Pt1List, Pt2List, Pt3List;
    eng::ObjectRef Locked;
    eng::Ref<tt::BattleHub> BattleHub;
    int ranRot = 0;

    void enabled() override;
    const std::vector<Cell>* points(int rot) const;
};

// Shifts a board tile's texture so the board does not repeat one pattern.
class tileColor : public eng::Component {
  public:
    int x = 0, z = 0;
    eng::ObjectRef rend;
    void started() override;
};

// The generator of the map's race on the map object, or nullptr.
eng::Component* obstacleGenerator(eng::Object& map, std::string_view race);

} // namespace tt
