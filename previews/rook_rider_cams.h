#pragma once
// Three rook previews. Rudy: he strikes four enemies in a row with a dash after each blow, the blue
// side strikes back and a pawn walks up, and he ends with one more blow and dash. Vincent: he rides a
// boar, strikes one enemy and is worn down by a crowd; when he falls the boar charges on alone,
// hits two enemies on its way and strikes the enemy castle ("1000" to "700"). Wallace: he rides a
// deer and trades blows with three archers; when the deer falls he fights on foot with twice the
// damage and a move of one tile ("attack x2", "Move Nuff").

#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "previews/script_frame.h"

namespace eng {
class AnimatorController;
class World;
} // namespace eng

namespace tt {

class RudyCam : public SceneScript {
  public:
    eng::ObjectRef Rudy, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6;
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot; // [0..3] and [5] the dash stops, [4] Enemy2's walk goal
    eng::ObjectRef dashingTile;
    eng::ObjectRef RudyPuff, RudyGhost;
    bool dashing = false;

    void OpenEnemy();
    void OpenRudy();
    void AttackRudy1();
    void AttackRudy2();
    void AttackRudy3();
    void AttackRudy4();
    void Enemy1Attack();
    void AttackEnemy1();
    void Enemy2MoveSpot();
    void moving();
    void FinishRun();
    void Enemy2Attack();
    void AttackEnemy2();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(RudyCam, SceneScript, TT_OP(OpenEnemy), TT_OP(OpenRudy), TT_OP(AttackRudy1), TT_OP(AttackRudy2),
           TT_OP(AttackRudy3), TT_OP(AttackRudy4), TT_OP(Enemy1Attack), TT_OP(AttackEnemy1),
           TT_OP(Enemy2MoveSpot), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Enemy2Attack),
           TT_OP(AttackEnemy2))

  protected:
    std::string_view openingStep() const override { return ui::opName<&RudyCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Rudy.get(),   Enemy1.get(), Enemy2.get(), Enemy3.get(),
                Enemy4.get(), Enemy5.get(), Enemy6.get()};
    }
    void resetProps() override;

  private:
    void dashTo(int k);
    void dashArrived();
};

class VincentCam : public SceneScript {
  public:
    eng::ObjectRef Vincent, VincentBoar, puff, castle, castleHealth, castleLive, EnemyPot, Enemy0, Castle;
    int AttackCount = 0;
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot; // [0] Vincent's goal, [1] [2] the boar's stops, [3] the castle
    std::string HogSound = "Sfx/Hog", BrokenSound = "Sfx/Broken", pubbSound = "Sfx/CastleHit";

    void OpenEnemy();
    void OpenVincent();
    void VincentStart();
    void moving();
    void FinishRun();
    void AttackVincent();
    void AttackEnemyPot();
    void VincentBoarMove();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(VincentCam, SceneScript, TT_OP(OpenEnemy), TT_OP(OpenVincent), TT_OP(VincentStart), TT_OP(moving),
           TT_OP_FOR(kFinishRun, FinishRun), TT_OP(AttackVincent), TT_OP(AttackEnemyPot),
           TT_OP(VincentBoarMove), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&VincentCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override;
    void resetProps() override;

  private:
    eng::Object* potChild(int i) const;
    void castleLife(float fill, const char* life);
};

class WallaceCam : public SceneScript {
  public:
    eng::ObjectRef Wallace, Enemy1, Enemy2, Enemy3;
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot;
    std::shared_ptr<const eng::AnimatorController> normal, stand;
    eng::ObjectRef deerRide;
    bool onFoot = false; // the fall's doubled damage is undone once per loop
    std::string WallaceDeerSound = "Sfx/DeerFall";

    void OpenEnemy();
    void WallaceOpen();
    void WallaceMoveSpot1();
    void WallaceMoveSpot2();
    void WallaceMoveSpot3();
    void WallaceMoveSpot4();
    void moving();
    void FinishRun();
    void AttackWallace1();
    void AttackWallace2();
    void AttackWallace3();
    void AttackEnemy1();
    void AttackEnemy2();
    void AttackEnemy3();
    void MoveNuff();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(WallaceCam, SceneScript, TT_OP(OpenEnemy), TT_OP(WallaceOpen), TT_OP(WallaceMoveSpot1),
           TT_OP(WallaceMoveSpot2), TT_OP(WallaceMoveSpot3), TT_OP(WallaceMoveSpot4), TT_OP(moving),
           TT_OP_FOR(kFinishRun, FinishRun), TT_OP(AttackWallace1), TT_OP(AttackWallace2),
           TT_OP(AttackWallace3), TT_OP(AttackEnemy1), TT_OP(AttackEnemy2), TT_OP(AttackEnemy3),
           TT_OP(MoveNuff), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&WallaceCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Wallace.get(), Enemy1.get(), Enemy2.get(), Enemy3.get()};
    }
    void resetProps() override;

  private:
    void walkSpot(int k);
    void deerFalls();
};

// The templates "Load/ToyCam/Rudy", "Load/ToyCam/Vincent" and "Load/ToyCam/Wallace".
void registerRookRiderPreviews(eng::World& w);

} // namespace tt
