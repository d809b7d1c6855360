#pragma once
// Five knight previews. Justin: one sweep of his sword cuts three enemies. Mattew: three knight's
// walks, each leaving an afterimage; two afterimages and Mattew lunge at three enemies. Nero: he leaps
// onto his target and back, and in turn 3 chains a second leap onto the other enemy. Esteban: every
// shot that lands leaves a burning tile that hurts whoever stands on it at the next four turn changes.
// Hunter: his dog pack takes each attack for him, every dog biting the attacker, and the leading dog
// then leaves the pack and dies; once the pack is empty, the attacks reach Hunter.

#include <array>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "previews/preview_leap.h"
#include "previews/script_frame.h"

namespace eng {
class World;
}

namespace tt {

class JustinCam : public SceneScript {
  public:
    eng::ObjectRef Justin, Enemy0, Enemy1, Enemy2, soward, Arrow, TargetSign;

    void OpenFirst();
    void OpenJustin();
    void JustinAttack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(JustinCam, SceneScript, TT_OP(OpenFirst), TT_OP(OpenJustin), TT_OP(JustinAttack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&JustinCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Justin.get(), Enemy0.get(), Enemy1.get(), Enemy2.get()};
    }
    void resetProps() override;
};

class MattewCam : public SceneScript {
  public:
    eng::ObjectRef Mattew, MattewChild0, MattewChild1, MattewChild2, Enemy0, Enemy1, Enemy2;
    eng::ObjectRef sPUFF0, sPUFF1, sPUFF2, sPUFF3;
    eng::Vec3 MattewChild0Position, MattewChild2Position; // under the stage root: where the lunges return
    std::vector<eng::ObjectRef> movingSpot;
    int MovingCount = 0;
    int co = 0;
    eng::ObjectRef toy;

    void OpenFirst();
    void MattewOpen();
    void MattewMoveSpot();
    void moving();
    void FinishRun();
    void MattewChildSpawn();
    void MattewChild0Attack();
    void MattewChild0Return();
    void MattewChild2Attack();
    void MattewChild2Return();
    void MattewAttack();
    void MattewReturn();
    void MattewChildrenOut();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(MattewCam, SceneScript, TT_OP(OpenFirst), TT_OP(MattewOpen), TT_OP(MattewMoveSpot), TT_OP(moving),
           TT_OP_FOR(kFinishRun, FinishRun), TT_OP(MattewChildSpawn), TT_OP(MattewChild0Attack),
           TT_OP(MattewChild0Return), TT_OP(MattewChild2Attack), TT_OP(MattewChild2Return),
           TT_OP(MattewAttack), TT_OP(MattewReturn), TT_OP(MattewChildrenOut))

  protected:
    std::string_view openingStep() const override { return ui::opName<&MattewCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Mattew.get(), MattewChild0.get(), MattewChild1.get(), MattewChild2.get(),
                Enemy0.get(), Enemy1.get(),       Enemy2.get()};
    }

  private:
    // The attacker stands on the target's spot (a lunge never turns it).
    void lunge(eng::Object* attacker, eng::Object* target, eng::Object* puff, const char* word);
    void putBack(eng::Object* actor, eng::Vec3 at, eng::Object* puff);
};

class NeroCam : public RiderScript {
  public:
    eng::ObjectRef Enemy0, Enemy1, Nero;

    void OpenEnemy();
    void OpenNero();
    void NeroAttack();
    void NeroAttackSecond();
    void AttackEnemy0();
    void AttackEnemy1();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(NeroCam, RiderScript, TT_OP(OpenEnemy), TT_OP(OpenNero), TT_OP(NeroAttack),
           TT_OP(NeroAttackSecond), TT_OP(AttackEnemy0), TT_OP(AttackEnemy1), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&NeroCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override { return {Nero.get(), Enemy0.get(), Enemy1.get()}; }
    void resetProps() override { stopLeap(); }
    eng::Object* rider() const override { return Nero.get(); }
    void landed() override;
    void home() override;
};

class EstebanCam : public SceneScript {
  public:
    eng::ObjectRef Esteban, Enemy1, Enemy2, shooter;
    int MovingCount = 0;
    std::vector<eng::ObjectRef> movingSpot;
    std::array<eng::ObjectRef, 5> HotSpot; // the burning tiles, slot 0 the newest
    std::string FireSound = "Sfx/Fire";
    static constexpr int kBurn = 20;

    void OpenFirst();
    void Esteban1Attack();
    void Esteban2Attack();
    void Enemy2Spawn();
    void Enemy1MoveSpot();
    void Enemy1Move();
    void Enemy1MoveSpot2();
    void Enemy1Move2();
    void Enemy1Attack();
    void FinishRun();
    void FireAct();
    void DestroyFire();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;
    void redTurn() override;
    void blueTurn() override;

    TT_OPS(EstebanCam, SceneScript, TT_OP(OpenFirst), TT_OP(Esteban1Attack), TT_OP(Esteban2Attack),
           TT_OP(Enemy2Spawn), TT_OP(Enemy1MoveSpot), TT_OP(Enemy1Move), TT_OP(Enemy1MoveSpot2),
           TT_OP(Enemy1Move2), TT_OP(Enemy1Attack), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(FireAct),
           TT_OP(DestroyFire), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&EstebanCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override { return {Esteban.get(), Enemy1.get(), Enemy2.get()}; }
    void resetProps() override;

  private:
    void layFire(eng::Object* victim);
    void endFire(eng::Object* tile);
};

// One dog of Hunter's pack: sent at an enemy, it leaps, bites and leaps home to its spot.
class HunterDogsCam : public eng::Component {
  public:
    eng::ObjectRef enemy;
    float max_height = 1.5f;
    int damage = 20;
    eng::ObjectRef myPosition; // its home spot
    eng::Vec3 enPosition;
    bool deathd = false;
    bool attacked = false;
    std::string bark = "Sfx/DogBark", die = "Sfx/DogBack";
    eng::ObjectRef stageRoot; // the stage root, for its journal

    static constexpr float kOutClock = 2.f, kHomeClock = 1.6f;

    void attack(eng::Object* en);
    void stop();
    void DeathDOG();
    void inEctive();
    void update() override;
    void disabled() override { leaping_ = false; }
    bool leaping() const { return leaping_; }

    TT_OPS(HunterDogsCam, eng::Component, TT_OP(DeathDOG), TT_OP(inEctive))

  private:
    void note(const std::string& what);
    PreviewLeap leap_;
    bool leaping_ = false;
};

class HunterCam : public SceneScript {
  public:
    eng::ObjectRef Hunter, Enemy1, Enemy2, Enemy3;
    bool myTurn = false;
    eng::ObjectRef hunterDogs;
    std::vector<eng::ObjectRef> Dogs;
    eng::ObjectRef attackedEnemy;
    static constexpr int kBite = 20;

    void OpenFirst();
    void Enemy1Attack();
    void Enemy2Attack();
    void Enemy3Attack();
    void HunterAttack();
    void HunterAttack2();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(HunterCam, SceneScript, TT_OP(OpenFirst), TT_OP(Enemy1Attack), TT_OP(Enemy2Attack),
           TT_OP(Enemy3Attack), TT_OP(HunterAttack), TT_OP(HunterAttack2), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&HunterCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Hunter.get(), Enemy1.get(), Enemy2.get(), Enemy3.get()};
    }
    void resetProps() override;

  private:
    void defend(eng::Object* attacker);
};

// The templates "Load/ToyCam/Justin", "Load/ToyCam/Mattew", "Load/ToyCam/Nero", "Load/ToyCam/Esteban"
// and "Load/ToyCam/Hunter".
void registerKnightPreviews(eng::World& w);

} // namespace tt
