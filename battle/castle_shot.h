#pragma once
// The castle weapons' own objects: CastleBullet, the Human arrow and the Gobline cannon ball, flies a
// ballistic arc to one aimed tile and strikes what stands there (the cannon ball the 3 x 3 around it
// too); UndeadLightNing strikes an enemy on the aimed tile 1 s after it appears and chains on through
// every touching enemy unit and house. Neither ever damages a castle.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "rules/ballistic.h"

namespace tt {

class BattleHub;

class CastleBullet : public eng::Component {
  public:
    eng::ObjectRef shootJect;
    eng::ObjectRef target;   // the aimed tile
    eng::ObjectRef StartPos; // launch point (template value); the object itself when unset
    int damage = 0;
    float tx = 0, ty = 0, tz = 0;
    float g = 9.8f;
    float elapsed_time = 0;
    float max_height = 3;
    eng::Vec3 start_pos;
    int speed = 2;
    eng::ObjectRef effect; // landing effect template
    eng::Ref<tt::BattleHub> BattleHub;
    std::string Shoted = "Sound/Battle/CastleShotLand";
    bool Gobline = false;

    void enabled() override;
    void update() override;

  private:
    void land();
    void strike(eng::Object* tile);
    BallisticArc arc_;
    bool flying_ = false;
};

class UndeadLightNing : public eng::Component {
  public:
    eng::ObjectRef targetEn; // the aimed tile, then the object last struck
    std::vector<eng::ObjectRef> elected;
    eng::Ref<tt::BattleHub> BattleHub;
    eng::ObjectRef lightningSide;      // strike effect template
    eng::ObjectRef lightningSideOther; // arc effect template
    eng::ObjectRef attackPot;          // the enemy team
    std::string enemyTag;
    std::string enHouseTag;
    int damage = 0;

    void enabled() override;
    void Lightning();
    // How many objects the last strike hit (for tests and logs).
    int struckCount() const { return struck_; }
    bool struck() const { return done_; } // the chain has been decided and dealt

    TT_OPS(UndeadLightNing, eng::Component, TT_OP(Lightning))

  private:
    bool hit(eng::Object* occupant);
    int struck_ = 0;
    bool done_ = false;
};

// Strikes whatever stands first on a tile: a house through its HouseHub, a unit through its body's
// `toy` (no attacker). Castles, obstacles and empty tiles take nothing. True when something was hit.
bool strikeOccupant(BattleHub& hub, eng::Object* tile, int damage);

} // namespace tt
