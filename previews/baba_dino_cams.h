#pragma once
// Two rook previews. Baba: two enemies come at Baba one after the other; every enemy that hits him is
// locked in a cage, which breaks when Baba's walk ends or an enemy falls; Baba fells both. Dino: Dino
// lies in ambush, crouching ("dontMove") after every blue turn in which nobody touched him; a pawn
// that walks up and hits him stands him up ("canMove"), and he fells it in the next red turn.

#include <vector>

#include "engine/handle.h"
#include "previews/script_frame.h"

namespace eng {
class World;
}

namespace tt {

class BabaCam : public SceneScript {
  public:
    eng::ObjectRef Baba, BabaPrison, Enemy1, Enemy2;
    std::vector<eng::ObjectRef> TileMap; // the footprint tiles and walk goals, in the story's order
    int MovingCount = 0;

    void FirstStatue();
    void Enemy1Open();
    void Enemy1WalkStatue();
    void Enemy1Walk();
    void Enemy1Attack();
    void Baba1Attack();
    void Enemy2Spawn();
    void BabaWalkStatue();
    void BabaMove();
    void Baba2Attack();
    void BabaCageOut();
    void Enemy1_2WalkStatue();
    void Enemy1_2Walk();
    void Enemy2Attack();
    void Enemy1_3WalkStatue();
    void Enemy1_3Walk();
    void FinishRun();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(BabaCam, SceneScript, TT_OP(FirstStatue), TT_OP(Enemy1Open), TT_OP(Enemy1WalkStatue),
           TT_OP(Enemy1Walk), TT_OP(Enemy1Attack), TT_OP(Baba1Attack), TT_OP(Enemy2Spawn),
           TT_OP(BabaWalkStatue), TT_OP(BabaMove), TT_OP(Baba2Attack), TT_OP(BabaCageOut),
           TT_OP(Enemy1_2WalkStatue), TT_OP(Enemy1_2Walk), TT_OP(Enemy2Attack), TT_OP(Enemy1_3WalkStatue),
           TT_OP(Enemy1_3Walk), TT_OP_FOR(kFinishRun, FinishRun))

  protected:
    std::string_view openingStep() const override { return ui::opName<&BabaCam::FirstStatue>(); }
    float openingDelay() const override { return 0; }
    std::vector<eng::Object*> actors() const override { return {Baba.get(), Enemy1.get(), Enemy2.get()}; }
    void resetProps() override;

  private:
    void footprints(eng::Object* walker, int from, int to);
    void cageOn(eng::Object* attacker);
    void breakCage();
};

class DinoCam : public SceneScript {
  public:
    eng::ObjectRef Dino, Enemy1, Enemy2;
    int MovingCount = 0;
    std::vector<eng::ObjectRef> movingSpot;
    bool DinoAttacked = false;
    std::string dinoStop = "Sfx/DinoStop";

    void OpenDino();
    void OpenEnemy();
    void changeWaitRed();
    void changeWaitBlue();
    void Enemy1MoveSpot();
    void Enemy1Move();
    void Enemy2MoveSpot();
    void Enemy2Move();
    void FinishRun();
    void Enemy1Attack();
    void Enemy2Attack();
    void Dino1Attack();
    void Dino2Attack();
    void CanMove();
    void DontMove();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;
    void redTurn() override;
    void blueTurn() override;

    TT_OPS(DinoCam, SceneScript, TT_OP(OpenDino), TT_OP(OpenEnemy), TT_OP(changeWaitRed),
           TT_OP(changeWaitBlue), TT_OP(Enemy1MoveSpot), TT_OP(Enemy1Move), TT_OP(Enemy2MoveSpot),
           TT_OP(Enemy2Move), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Enemy1Attack), TT_OP(Enemy2Attack),
           TT_OP(Dino1Attack), TT_OP(Dino2Attack), TT_OP(CanMove), TT_OP(DontMove))

  protected:
    std::string_view openingStep() const override { return ui::opName<&DinoCam::OpenDino>(); }
    std::vector<eng::Object*> actors() const override { return {Dino.get(), Enemy1.get(), Enemy2.get()}; }
    void resetProps() override;
};

// The templates "Load/ToyCam/Baba" and "Load/ToyCam/Dino".
void registerBabaDinoPreviews(eng::World& w);

} // namespace tt
