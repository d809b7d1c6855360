/*
 * Declares four looping scenes whose state is little more than the current turn and a few handles.
 * Their steps are started by name, and the overrides animAttack(), death() and, for the rider,
 * landed() and home() decide what comes next. The handles are public because the builders that
 * fill them are not members. Whatever a scene changes beyond its actors, such as a glow, a mark or
 * a doubled damage, has to be put back by its resetProps().
 */
#pragma once
// Four more bishop previews. Neal: he takes two blows, flies into a rage (double damage), walks up
// and cuts down five enemies with one slash. Yaro: four enemies strike him; his poison dust marks all
// four and, from the second dose on, hurts every marked enemy still standing, harder each turn.
// Rudolph: he leaps on his mount onto a crowd and strikes six at once, falls to a shot, lies as a
// tomb, rises with 70 % of his lives and leaps onto the last enemy. Tailor: behind four pawns that
// trade blows with four enemies, he heals one pawn with a shot in every turn.

#include <array>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/render.h"
#include "previews/glow_slot.h"
#include "previews/preview_leap.h"
#include "previews/script_frame.h"

namespace eng {
// Declarations are enough: World is used by reference, and a shared_ptr member can be declared on
// an incomplete type.
class World;
class AnimatorController;
} // namespace eng

namespace tt {

class NealCam : public SceneScript {
  public:
    eng::ObjectRef Neal, Enemy0, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5;
    // The two animation sets that the rage switches between. Both are shared, so the scene keeps
    // them alive while Neal wears the other one.
    std::shared_ptr<const eng::AnimatorController> Extreme, Normal;
    eng::ObjectRef ExtremeHot, NealSlash;
    // Index of the current goal in movingSpot.
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot;

    void OpenEnemy();
    void OpenNeal();
    void NealAttackFirst();
    void Enemy3Attack();
    void Enemy4Attack();
    void NealMoveSpot();
    void moving();
    void FinishRun();
    void NealAttackSecond();
    void NealSlashing();
    void attackPlus();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    // attackPlus() is not in the list because animAttack() calls it directly. FinishRun is
    // registered for kFinishRun, the signal that a walk has ended.
    TT_OPS(NealCam, SceneScript, TT_OP(OpenEnemy), TT_OP(OpenNeal), TT_OP(NealAttackFirst),
           TT_OP(Enemy3Attack), TT_OP(Enemy4Attack), TT_OP(NealMoveSpot), TT_OP(moving),
           TT_OP_FOR(kFinishRun, FinishRun), TT_OP(NealAttackSecond), TT_OP(NealSlashing))

  protected:
    std::string_view openingStep() const override { return ui::opName<&NealCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Neal.get(),   Enemy0.get(), Enemy1.get(), Enemy2.get(),
                Enemy3.get(), Enemy4.get(), Enemy5.get()};
    }
    void resetProps() override;

  private:
    // True from the doubling of Neal's damage until the reset halves it; it must change together
    // with that damage.
    bool raging_ = false;
};

class YaroCam : public SceneScript {
  public:
    eng::ObjectRef Enemy1, Enemy2, Enemy3, Enemy4, Yaro, YaroPuff;
    std::string YaroSound = "Sfx/Poison";
    // The four enemies once more, in the order of poison_, so that the dust can go through them by
    // index.
    std::array<eng::ObjectRef, 4> EnemyPot;
    // The look of the poison shell, handed to the glow when it is first lit.
    eng::Material skinnedMaterials;

    void OpenYaro();
    void OpenEnemy1();
    void OpenEnemy2();
    void OpenEnemy3();
    void OpenEnemy4();
    void AttackEnemy1();
    void AttackEnemy2();
    void AttackEnemy3();
    void AttackEnemy4();
    void YaroFirstAttack();
    void YaroDust();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(YaroCam, SceneScript, TT_OP(OpenYaro), TT_OP(OpenEnemy1), TT_OP(OpenEnemy2), TT_OP(OpenEnemy3),
           TT_OP(OpenEnemy4), TT_OP(AttackEnemy1), TT_OP(AttackEnemy2), TT_OP(AttackEnemy3),
           TT_OP(AttackEnemy4), TT_OP(YaroFirstAttack), TT_OP(YaroDust))

  protected:
    std::string_view openingStep() const override { return ui::opName<&YaroCam::OpenYaro>(); }
    std::vector<eng::Object*> actors() const override {
        return {Yaro.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()};
    }
    void resetProps() override;

  private:
    // slot is 0 to 3, and count is the number of doses so far, starting at 1.
    void dose(eng::Object* toy, int slot, int count);
    // One glow for each enemy, kept from dose to dose and cleared by the reset.
    std::array<GlowSlot, 4> poison_;
};

// Built on RiderScript, which does the leaping and asks this class who rides and what happens at
// touchdown and on the return. Two ways lead to damage: the leaps deal it in landed(), the
// enemies' shots in Hitted().
class RudolphCam : public RiderScript {
  public:
    eng::ObjectRef Rudolph, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6, Enemy7;
    // None of these is in actors(), so resetProps() has to hide them.
    eng::ObjectRef Tomb, attackSign1, attackSign2;

    void OpenRudolph();
    void OpenEnemy1();
    void OpenEnemy2();
    void OpenEnemy3();
    void OpenEnemy4();
    void OpenEnemy5();
    void OpenEnemy6();
    void OpenEnemy7();
    void AttackEnemy1();
    void AttackEnemy2();
    void AttackEnemy3();
    void AttackEnemy4();
    void AttackEnemy5();
    void AttackEnemy6();
    void AttackEnemy7();
    void RudolphAttack();
    void TombArrive();
    void TombAttackEnemy7();
    void RudolphReDirec();
    void RudolphSecondAttack();
    void animAttack() override;
    // Takes whatever a shot has reached, Rudolph or the tomb, and only Rudolph loses lives.
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(RudolphCam, RiderScript, TT_OP(OpenRudolph), TT_OP(OpenEnemy1), TT_OP(OpenEnemy2),
           TT_OP(OpenEnemy3), TT_OP(OpenEnemy4), TT_OP(OpenEnemy5), TT_OP(OpenEnemy6), TT_OP(OpenEnemy7),
           TT_OP(AttackEnemy1), TT_OP(AttackEnemy2), TT_OP(AttackEnemy3), TT_OP(AttackEnemy4),
           TT_OP(AttackEnemy5), TT_OP(AttackEnemy6), TT_OP(AttackEnemy7), TT_OP(RudolphAttack),
           TT_OP(TombArrive), TT_OP(TombAttackEnemy7), TT_OP(RudolphReDirec), TT_OP(RudolphSecondAttack),
           TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&RudolphCam::OpenRudolph>(); }
    std::vector<eng::Object*> actors() const override {
        return {Rudolph.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(),
                Enemy4.get(),  Enemy5.get(), Enemy6.get(), Enemy7.get()};
    }
    void resetProps() override;
    eng::Object* rider() const override { return Rudolph.get(); }
    // Comes before home(): the damage belongs to the first, the change of turn to the second.
    void landed() override;
    void home() override;

  private:
    void openNext(eng::Object* enemy, std::string_view next, float after);
    // n is 1 to 6. The seventh enemy has a step of its own, as he also shoots alone in turn 3.
    void attackNext(int n);
    void puff();
};

// The blows are named by their fighters, E for an enemy and G for a pawn, each with its number:
// G3E4 is Vudoz3 striking Enemy4. These names are taken apart at run time, so a new blow must keep
// the four-letter form.
class TailorCam : public SceneScript {
  public:
    eng::ObjectRef Tailor, Enemy1, Enemy2, Enemy3, Enemy4, Vudoz1, Vudoz2, Vudoz3, Vudoz4;
    // 0 while Vudoz1 walks and 1 while Vudoz4 does; it also picks the goal in movingSpot.
    int co = 0;
    eng::ObjectRef toy;
    std::vector<eng::ObjectRef> movingSpot;

    void OpenMine();
    void spawnEnemy1();
    void spawnEnemy2();
    void spawnEnemy3();
    void spawnEnemy4();
    void E1G1();
    void E2G2();
    void E3G3();
    void E4G4();
    void G1E1();
    void G2E1();
    void G3E4();
    void G4E4();
    void G1E2();
    void G3E2();
    void G4E3();
    void E3G4();
    void G3E3();
    void Vudoz1Heal();
    void Vudoz3Heal();
    void G1MoveSpot();
    void G4MoveSpot();
    void moving();
    void FinishRun();
    void animAttack() override;
    // Called for the pawn that Tailor's shot has reached; here a hit gives lives instead of taking
    // them.
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(TailorCam, SceneScript, TT_OP(OpenMine), TT_OP(spawnEnemy1), TT_OP(spawnEnemy2),
           TT_OP(spawnEnemy3), TT_OP(spawnEnemy4), TT_OP(E1G1), TT_OP(E2G2), TT_OP(E3G3), TT_OP(E4G4),
           TT_OP(G1E1), TT_OP(G2E1), TT_OP(G3E4), TT_OP(G4E4), TT_OP(G1E2), TT_OP(G3E2), TT_OP(G4E3),
           TT_OP(E3G4), TT_OP(G3E3), TT_OP(Vudoz1Heal), TT_OP(Vudoz3Heal), TT_OP(G1MoveSpot),
           TT_OP(G4MoveSpot), TT_OP(moving), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&TailorCam::OpenMine>(); }
    std::vector<eng::Object*> actors() const override {
        return {Tailor.get(), Vudoz1.get(), Vudoz2.get(), Vudoz3.get(), Vudoz4.get(),
                Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()};
    }
    void resetProps() override;

  private:
    // One blow of the word table: the attacker named by the word strikes its target.
    void blow(std::string_view word, std::string_view next, float after);
    void heal(eng::Object* ally);
    // Gives null for a name it does not know.
    eng::Object* byName(const std::string& n) const;
};

// The templates "Load/ToyCam/Neal", "Load/ToyCam/Yaro", "Load/ToyCam/Rudolph" and "Load/ToyCam/Tailor".
void registerBishopTwoPreviews(eng::World& w);

} // namespace tt
