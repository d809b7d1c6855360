#pragma once
// CastleHub: one side's castle in the battle (objects "RedCastle" and "BlueCastle"). It holds the
// castle's lives and its race weapon's strength and price, takes hits, falls once and ends the match,
// drains itself when its side gives up or has no unit left, and starts its weapon's volley.
// CastleWall: the race castle model under the castle object; it stands the castle on its tiles and
// starts the castle.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "records/records.h"

namespace tt {

class BattleHub;
class CountHub;
class CastleWall;

class CastleHub : public eng::Component {
  public:
    int firstLives = 0;
    int lives = 0;
    int damage = 0;
    int arrowEnergy = 0;
    eng::ObjectRef healthLive; // the health bar image
    eng::RoutineHandle damagedCheck;
    eng::RoutineHandle shooting;
    float livePer = 1;
    eng::ObjectRef liveText;
    eng::Ref<tt::CountHub> CountHub;
    eng::Ref<tt::BattleHub> BattleHub;
    Vaultmere::CastleSd castleSd;
    eng::Ref<tt::CastleWall> CastleWall;
    float waitingTime = 0.5f;
    bool darkest = false;
    bool giveUp = false;
    eng::ObjectRef EndCanvas;
    eng::ObjectRef healBallS;
    eng::ObjectRef healS;

    void update() override; // the drain
    void StartCastleHub();
    void attacked(int damage);
    void HumanShoot();
    void GoblinShoot();
    void UndeadShoot();
    void ElfShoot();
    void ElfHealSite();
    void Destruction();
    void EndGame();

    bool fallen() const { return fallen_; }
    bool draining() const { return draining_; }
    // A volley still being fired, or the Elf heal still on its way.
    bool shotUnderWay() const { return volleying_ || !healing_.empty() || healDue_; }
    // This side has no unit on the board and none left to place.
    bool outOfUnits() const;
    // The drain of a side that gave up or has no unit left: from now on neither castle takes a hit, and
    // this one empties and falls. Started by the hub at a relayed call, on both clients alike; never
    // when the other castle fell or drains already.
    void startDrain();
    // Neither castle takes hits once one has fallen or drains.
    bool takesHits() const;
    // The castle's side by its tag.
    int sideCode() const; // -1 red, +1 blue, 0 untagged
    // Levels the charts fill; a level from a peer or a record outside them is clamped in.
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 10;

    TT_OPS(CastleHub, eng::Component, TT_OP(StartCastleHub), TT_OP(attacked), TT_OP(HumanShoot),
           TT_OP(GoblinShoot), TT_OP(UndeadShoot), TT_OP(ElfShoot), TT_OP(ElfHealSite), TT_OP(Destruction),
           TT_OP(EndGame))

  private:
    eng::Routine HumanShooted();
    eng::Routine GoblineShooted();
    eng::Routine UndeadLightnng();
    eng::Routine damaged();
    eng::Routine volley(bool gobline);
    void volleyCleanUp(bool turret);
    void fall();
    CastleHub* other() const;
    tt::BattleHub* hub() const;
    void showLives();
    void playClip(const std::string& clip);

    bool fallen_ = false;
    bool draining_ = false;
    bool volleying_ = false;
    bool healDue_ = false;
    std::vector<eng::ObjectRef> healing_; // the units the Elf heal will reach: chosen when it is fired
};

class CastleWall : public eng::Component {
  public:
    eng::ObjectRef castlePoint; // template of the point placed on each castle tile
    std::vector<std::string> castlePot_St;
    eng::Ref<tt::CastleHub> CastleHub;
    std::string phabet; // H, E, U, G
    eng::ObjectRef CastleFigure;
    eng::ObjectRef bullet;
    eng::ObjectRef shooter;
    std::string WinCollapse, LoseCollapse, AttackSound, ShootSound, BulletSound;
    float waitingTime = 0.5f;
    std::string CastleMat; // material name of the castle model
    eng::Color _targetColor{0.6f, 0.3f, 0.9f, 1};
    eng::Vec3 locPosit{0, 0, 0};

    void enabled() override;
};

} // namespace tt
