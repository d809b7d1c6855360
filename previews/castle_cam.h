#pragma once
// The castle weapon previews of the castle info popups: each loop places twelve enemies and five or
// twelve own units on random free tiles, aims the race's weapon on its own for a moment, fires, waits
// 6 s, clears the board and starts again.
//   Human: up to 14 arrows at the enemies and around them, one every 0.12 s.
//   Gobline: one catapult ball on an enemy in the middle columns, striking the 3 x 3 around it.
//   Elf: every own unit healed to full at once.
//   Undead: up to 5 bolts, each striking an enemy and chaining on through every touching enemy.
// The shots fly the battle's ballistic arc (rules/ballistic.h).

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "previews/preview_stage.h"
#include "rules/ballistic.h"

namespace eng {
class World;
}

namespace tt {

enum class CastleRace { Human, Elf, Gobline, Undead };

class CastleCam : public eng::Component {
  public:
    eng::ObjectRef tileMap;
    std::vector<eng::ObjectRef> minePot, enemyPot;
    eng::ObjectRef attackPot; // Undead: the enemy actors stand here, their tiles keep the move objects
    bool clicked = false;
    bool ArrowReady = false;
    float arrowTimer = 0;
    float waitingTime = 0.5f;
    std::vector<eng::ObjectRef> arrowSpot;
    eng::ObjectRef bullet;    // Human, Gobline: the shot; Undead: the bolt; Elf: the weapon's effect
    eng::ObjectRef shooter;   // the castle's weapon
    eng::ObjectRef healBallS; // Elf
    std::vector<eng::ObjectRef> footSign;
    std::vector<eng::ObjectRef> targetLinePot;
    int CubeZ = 7;
    // The weapon's firing sound and its shot's (each only while the effect switch is on).
    std::string ShootSound, BulletSound;

    CastleRace race() const { return race_; }
    void setRace(CastleRace r) { race_ = r; }

    void enabled() override;
    void disabled() override;
    void update() override;

    void OpenEnemy();
    void OpenMine();
    void targetLine();
    void CastleAttack();
    void ShootArrow();
    void shoot();
    void aimAt(int x, int z);
    void Shooted();
    void death(eng::ObjectRef actor);
    void ReTurn();

    TT_OPS(CastleCam, eng::Component, TT_OP(OpenEnemy), TT_OP(OpenMine), TT_OP(CastleAttack),
           TT_OP(ShootArrow), TT_OP(shoot), TT_OP(Shooted), TT_OP(death), TT_OP(ReTurn))

    // Most aim spots kept at once.
    int aimLimit() const;
    static constexpr int kEnemies = 12;
    static constexpr int kPlaceDraws = 400; // a board with no free tile left stops placing

  private:
    ControllerCam& stage() const;
    eng::Object* tile(int x, int z) const;
    void place(bool enemy, int count);
    void clearBoard();
    CastleRace race_ = CastleRace::Human;
};

// The four scripts by their names; each is the castle script set to its race.
class HumanCam : public CastleCam {};
class ElfCam : public CastleCam {};
class GoblineCam : public CastleCam {};
class UndeadCam : public CastleCam {};

// The Human and Gobline shot: flies from its start point to the aimed tile and strikes what stands
// there (the Gobline ball the 3 x 3 around it as well, so its centre is struck twice), then goes.
class CastleBulletCam : public eng::Component {
  public:
    eng::ObjectRef target;
    eng::ObjectRef StartPos;
    int damage = 60;
    float g = 9.8f;
    float elapsed_time = 0;
    float max_height = 3;
    eng::Vec3 start_pos;
    int speed = 2;
    eng::ObjectRef effect;
    eng::Ref<tt::ControllerCam> ControllerCam;
    bool Gobline = false;

    void enabled() override;
    void update() override;

  private:
    void land();
    void strike(eng::Object* tile);
    BallisticArc arc_;
    bool flying_ = false;
};

// The Undead bolt: 1 s after it appears it strikes the enemy on its tile and chains on through every
// enemy touching one already struck, each once; then it goes.
class UndeadLightningCam : public eng::Component {
  public:
    eng::ObjectRef targetEn;
    std::vector<eng::ObjectRef> elected;
    eng::Ref<tt::ControllerCam> ControllerCam;
    eng::ObjectRef lightningSide, lightningSideOther;
    eng::ObjectRef attackPot;
    std::string enemyTag = "blueTile";
    std::string enHouseTag = "blueHouse";
    int damage = 50;

    void enabled() override;
    void Lightning();
    TT_OPS(UndeadLightningCam, eng::Component, TT_OP(Lightning))

  private:
    bool strikeOccupant(eng::Object* occupant);
    int struck_ = 0;
};

// The templates "Load/CastleCam/Human", "Elf", "Gobline" and "Undead".
void registerCastlePreviews(eng::World& w);

} // namespace tt
