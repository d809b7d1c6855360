#pragma once
// Four queen previews. Bianca: each walk that ends makes one of her two pawns glow and doubles its
// damage; the pawns fell both enemies with their boosted blows. Edgar: every enemy blow disguises him
// as an enemy, and in the next blue turn nobody attacks him. Grace: one volley of six shots hits a
// whole row; a pawn walks up and falls to her single shot. Sabrina: her arrow pierces every enemy in
// its line, two and then three of them.

#include <array>
#include <vector>

#include "engine/handle.h"
#include "engine/render.h"
#include "previews/glow_slot.h"
#include "previews/script_frame.h"

namespace eng {
class World;
}

namespace tt {

class BiancaCam : public SceneScript {
  public:
    eng::ObjectRef Bianca, Enemy1, Enemy2, Vudoz1, Vudoz2;
    eng::ObjectRef magicLine; // laid under Bianca once, and it goes where she goes
    int MovingCount = 0;
    std::vector<eng::ObjectRef> movingSpot;
    eng::Material skinnedMaterials;
    std::string buffSound = "Sfx/Buff", DebuffSound = "Sfx/Debuff";
    static constexpr int kPawnDamage = 30; // what the replay gives both pawns back

    void OpenEnemy();
    void OpenVudoz();
    void VudozAttack1();
    void VudozAttack2();
    void EnemyAttack1();
    void EnemyAttack2();
    void BiancaOpen();
    void BiancaMoveSpot1();
    void BiancaMove1();
    void BiancaMoveSpot2();
    void BiancaMove2();
    void VudozMoveSpot();
    void VudozMove();
    void FinishRun();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(BiancaCam, SceneScript, TT_OP(OpenEnemy), TT_OP(OpenVudoz), TT_OP(VudozAttack1),
           TT_OP(VudozAttack2), TT_OP(EnemyAttack1), TT_OP(EnemyAttack2), TT_OP(BiancaOpen),
           TT_OP(BiancaMoveSpot1), TT_OP(BiancaMove1), TT_OP(BiancaMoveSpot2), TT_OP(BiancaMove2),
           TT_OP(VudozMoveSpot), TT_OP(VudozMove), TT_OP_FOR(kFinishRun, FinishRun))

  protected:
    std::string_view openingStep() const override { return ui::opName<&BiancaCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Bianca.get(), Vudoz1.get(), Vudoz2.get(), Enemy1.get(), Enemy2.get()};
    }
    void resetProps() override;

  private:
    void boost(eng::Object* pawn, int slot);
    void dim(eng::Object* pawn, int slot);
    std::array<GlowSlot, 2> glow_;
};

class EdgarCam : public SceneScript {
  public:
    eng::ObjectRef Edgar, Enemy1, Enemy2;
    eng::ObjectRef JokerSign, JokerPuff;
    std::string oldMesh;
    eng::Material oldMaterial, enMaterial;

    void spawnEdgar();
    void spawnEnemy();
    void Enemy1Attack();
    void Enemy2Attack();
    void Edgar1Attack();
    void Edgar2Attack();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;
    void blueTurn() override;
    // false: the disguise (Enemy1's body, the other side's bar colours); true: his own look back.
    void ChangeEdgar(bool me);

    TT_OPS(EdgarCam, SceneScript, TT_OP(spawnEdgar), TT_OP(spawnEnemy), TT_OP(Enemy1Attack),
           TT_OP(Enemy2Attack), TT_OP(Edgar1Attack), TT_OP(Edgar2Attack))

  protected:
    std::string_view openingStep() const override { return ui::opName<&EdgarCam::spawnEdgar>(); }
    std::vector<eng::Object*> actors() const override { return {Edgar.get(), Enemy1.get(), Enemy2.get()}; }
    void resetProps() override;
};

class GraceCam : public SceneScript {
  public:
    eng::ObjectRef Enemy0, Grace, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6;
    std::vector<eng::ObjectRef> movingSpot;
    int MovingCount = 0;
    eng::ObjectRef targetSign;
    std::vector<eng::ObjectRef> shooterPot; // [0..5] the volley, [6] the single shot
    bool targetOne = false;

    void OpenEnemy();
    void SpawnGrace();
    void GraceShootFirst();
    void Enemy0MoveSpot1();
    void Enemy0Move1();
    void Enemy0MoveSpot2();
    void Enemy0Move2();
    void GraceShootSecond();
    void FinishRun();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(GraceCam, SceneScript, TT_OP(OpenEnemy), TT_OP(SpawnGrace), TT_OP(GraceShootFirst),
           TT_OP(Enemy0MoveSpot1), TT_OP(Enemy0Move1), TT_OP(Enemy0MoveSpot2), TT_OP(Enemy0Move2),
           TT_OP(GraceShootSecond), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&GraceCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Grace.get(),  Enemy0.get(), Enemy1.get(), Enemy2.get(),
                Enemy3.get(), Enemy4.get(), Enemy5.get(), Enemy6.get()};
    }
    void resetProps() override;

  private:
    void aimAt(eng::Object* enemy);
};

class SabrinaCam : public SceneScript {
  public:
    eng::ObjectRef Sabrina, SabrinaArrow, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5;
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot;
    eng::ObjectRef targetSign1, targetSign2;

    void OpenEnemy();
    void spawnSabrina();
    void SabrinaFirstAttack();
    void AttackEnemy1();
    void AttackEnemy2();
    void AttackEnemy3();
    void SabrinaMoveSpot();
    void moving();
    void SabrinaSecondAttack();
    void FinishRun();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(SabrinaCam, SceneScript, TT_OP(OpenEnemy), TT_OP(spawnSabrina), TT_OP(SabrinaFirstAttack),
           TT_OP(AttackEnemy1), TT_OP(AttackEnemy2), TT_OP(AttackEnemy3), TT_OP(SabrinaMoveSpot),
           TT_OP(moving), TT_OP(SabrinaSecondAttack), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&SabrinaCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Sabrina.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get(), Enemy5.get()};
    }
    void resetProps() override;

  private:
    void pierce(eng::Object* aimed, std::initializer_list<eng::Object*> line, eng::Object* sign);
};

// The templates "Load/ToyCam/Bianca", "Load/ToyCam/Edgar", "Load/ToyCam/Grace" and
// "Load/ToyCam/Sabrina".
void registerQueenPreviews(eng::World& w);

} // namespace tt
