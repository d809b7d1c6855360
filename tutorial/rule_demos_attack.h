#pragma once
// Chapters 6 and 7 of the rule book, on boards of the preview stage.
// - Chapter 6 (TutorialSixth): the attackers strike one after another, 1.5 s apart, each dealing its
//   damage through the TutorialToy on its move object (in melee at its hit frame, or when its shot
//   lands); then the board marks the attack area around a tile.
// - Chapter 7 (TutorialSeventh): 12 enemies and 12 own units are scattered over the free tiles; while
//   page "Second" is read the castle's archer aims at random tiles (at most 14 at once); its Next
//   button lets an arrow fly at every aimed tile, 0.12 s apart, hitting whoever stands there.

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "previews/stage_kit.h"
#include "tutorial/rule_book_rules.h"
#include "tutorial/rule_demos.h"

namespace eng {
class World;
}

namespace tt {

class ControllerCam;

// The behaviour of a demo actor, on its move object: it deals the actor's blow. `Toy` (the actor) is
// set where the board is built, so nothing depends on which of the two is enabled first.
class TutorialToy : public eng::Component {
  public:
    eng::ObjectRef shooter;       // the actor's launcher; none for a melee actor
    eng::ObjectRef shooterTarget; // what the launcher aims at
    int damage = 0;
    std::vector<eng::ObjectRef> damager; // the actors hit; the first is the one the attacker faces
    eng::ObjectRef Toy;

    void enabled() override;
    void animAttack();
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor);

    TT_OPS(TutorialToy, eng::Component, TT_OP(animAttack), TT_OP(Hitted), TT_OP(death))

  private:
    void hitAll();
};

class TutorialSixth : public RuleDemo {
  public:
    std::vector<eng::ObjectRef> attacker;
    eng::Ref<tt::ControllerCam> ControllerCam;
    int AttackCount = 0;
    eng::ObjectRef AttackTile;
    std::vector<eng::ObjectRef> AttackSign;

    void enabled() override;
    void First() { bindNext<&TutorialSixth::First, &TutorialSixth::SecondOpen>(); }
    void Second() { bindNext<&TutorialSixth::Second, &TutorialSixth::Attack>(); }
    void Third() { bindNext<&TutorialSixth::Third, &TutorialSixth::FourthOpen>(); }
    void Fourth() { bindNext<&TutorialSixth::Fourth, &TutorialSixth::End>(); }
    void SecondOpen();
    void Attack();
    void FinishAttack();
    void ShowAttackTile();
    void FourthOpen();
    void End();
    // A lethal hit on one of the struck actors.
    void death(eng::ObjectRef actor);

    TT_OPS(TutorialSixth, eng::Component, TT_OP(First), TT_OP(Second), TT_OP(Third), TT_OP(Fourth),
           TT_OP(SecondOpen), TT_OP(Attack), TT_OP(FinishAttack), TT_OP(ShowAttackTile), TT_OP(FourthOpen),
           TT_OP(End), TT_OP(death))

  protected:
    const char* panelName() const override { return "battleSecond"; }
};

class TutorialSeventh : public RuleDemo {
  public:
    static constexpr int kGrid = 20;
    static constexpr int kColumns = 9;
    static constexpr std::size_t kEach = 12; // actors of each side

    eng::ObjectRef tileMap;
    std::vector<eng::ObjectRef> minePot, enemyPot;
    std::array<ActorSpec, 4> ToyPot; // 0, 1 enemies; 2, 3 own units
    bool clicked = false;
    float arrowTimer = 0;
    float waitingTime = 0.5f;
    std::vector<eng::ObjectRef> arrowSpot; // the aim spots, oldest first
    eng::ObjectRef bullet;                 // the arrow template (CastleBulletCam)
    eng::ObjectRef shooter;                // the castle's archer (animator bool "shoted")
    std::array<std::array<eng::ObjectRef, kGrid>, kGrid> placeTile;
    std::vector<eng::ObjectRef> footSign; // the aim markers
    std::string ShootSound = "Sound/Castle/HumanShoot", BulletSound = "Sound/Castle/HumanBullet";
    int CubeZ = 7;

    void enabled() override;
    void update() override;
    void First() { bindNext<&TutorialSeventh::First, &TutorialSeventh::SecondOpen>(); }
    void Second() { bindNext<&TutorialSeventh::Second, &TutorialSeventh::ShootArrow>(); }
    void Third() { bindNext<&TutorialSeventh::Third, &TutorialSeventh::End>(); }
    void Open();
    void SecondOpen();
    void ShootArrow();
    void shoot();
    void Shooted();
    void HumanArrow(int x, int z);
    void End();
    void death(eng::ObjectRef actor);

    TT_OPS(TutorialSeventh, eng::Component, TT_OP(First), TT_OP(Second), TT_OP(Third), TT_OP(Open),
           TT_OP(SecondOpen), TT_OP(ShootArrow), TT_OP(shoot), TT_OP(Shooted), TT_OP(End), TT_OP(death))

  protected:
    const char* panelName() const override { return "battleThird"; }

  private:
    eng::Object* tile(int x, int z) const;
    void place(std::vector<eng::ObjectRef>& pot, int firstKind, bool enemy);
    void clearAim();
    std::deque<rulebook::Tile> spots_; // the aim spots' tiles, as arrowSpot holds them
};

void registerAttackDemos(eng::World& w);

} // namespace tt
