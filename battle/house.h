#pragma once
// Houses and burning tiles: the two board objects that stand on tiles besides units, castle parts and
// obstacles. A house (HouseHub, raised by Adam) is the first child of its tile, belongs to one side,
// takes hits like a unit and collapses at 0 lives, freeing its tile at once. A burning tile (FireTile,
// laid by Esteban) hangs under the hub's "EndTermAct" and burns what stands on its tile at each of the
// next four turn starts, then dies out at the fifth.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

#include <string>

namespace tt {

class BattleHub;
class CastleHub;
class toy;

class HouseHub : public eng::Component {
  public:
    int firstLives = 0;
    int lives = 0;
    eng::ObjectRef healthLive; // the bar's fill image
    eng::RoutineHandle damagedCheck;
    float livePer = 1;
    eng::ObjectRef HouseFigure; // the model: trigger "Hit", bool "Die"
    eng::Ref<tt::BattleHub> BattleHub;
    eng::ObjectRef openEffect;  // template, then the created effect
    eng::ObjectRef closeEffect; // template, then the created effect
    std::string SpawnSound, CollapseSound, AttackSound;
    eng::Vec3 mPosit;

    void enabled() override;
    // One hit. A hit of the remaining lives or more collapses the house; a collapsed house takes none.
    void attacked(int damage);
    void DestroyHouse();
    void EndHouseEffect();
    bool collapsed() const { return collapsed_; }

    TT_OPS(HouseHub, eng::Component, TT_OP(attacked), TT_OP(DestroyHouse), TT_OP(EndHouseEffect))

  private:
    eng::Routine damaged();
    bool collapsed_ = false;
};

class FireTile : public eng::Component {
  public:
    eng::ObjectRef tile;
    eng::Ref<tt::BattleHub> BattleHub;
    int damage = 0;
    eng::Ref<tt::CastleHub> CastleHub; // the enemy castle
    std::string FireLoop;
    eng::ObjectRef attackPot; // the enemy team root
    eng::Ref<tt::toy> enemyInfo;
    int term = 0; // turn starts since the fire was laid

    void enabled() override;
    void endTermAct();

    TT_OPS(FireTile, eng::Component, TT_OP(endTermAct))
};

} // namespace tt
