/*
 * Declares three scripted scenes on top of SceneScript, each a chain of small steps registered
 * under their names so that they can be started by name. openingStep() names the step a scene
 * begins with, and actors() hands the base class the pieces on the board. Props such as spikes and
 * arrows are not in that list; resetProps() is the hook for them.
 */
#pragma once
// Three bishop previews; nobody walks. Baxter: one shot whose landing hits all four enemies. Jefferson:
// one strike that hits his three enemies one after the other, each with a spike. Ryan: slashes that
// hit three enemies, then two, then one, while three enemies strike back in between.

#include <vector>

#include "engine/handle.h"
#include "previews/script_frame.h"

namespace eng {
// A declaration is enough, as World is used here only by reference.
class World;
}

namespace tt {

class BaxterCam : public SceneScript {
  public:
    eng::ObjectRef Baxter, Enemy1, Enemy2, Enemy3, Enemy4;
    eng::ObjectRef shooter; // Baxter's launcher
    eng::ObjectRef targetSign;

    void OpenEnemy1();
    void OpenEnemy2();
    void OpenEnemy3();
    void OpenEnemy4();
    void OpenBaxter();
    void BaxterAttack();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    // Steps are started by name, so a new step that is to be started that way needs its entry
    // here.
    TT_OPS(BaxterCam, SceneScript, TT_OP(OpenEnemy1), TT_OP(OpenEnemy2), TT_OP(OpenEnemy3), TT_OP(OpenEnemy4),
           TT_OP(OpenBaxter), TT_OP(BaxterAttack), TT_OP(Hitted))

  protected:
    // opName takes the method itself, so renaming the step without changing this line fails to
    // compile.
    std::string_view openingStep() const override { return ui::opName<&BaxterCam::OpenEnemy1>(); }
    // Overrides a default that the other two scenes keep.
    float openingDelay() const override { return 0; }
    // Built afresh from the handles at each call, so it follows what they point to now. The
    // pointers are borrowed and must not be deleted by the caller.
    std::vector<eng::Object*> actors() const override {
        return {Baxter.get(), Enemy1.get(), Enemy2.get(), Enemy3.get(), Enemy4.get()};
    }
    void resetProps() override;
};

class JeffersonCam : public SceneScript {
  public:
    eng::ObjectRef Jefferson, Enemy1, Enemy2, Enemy3;
    eng::ObjectRef Spike1, Spike2, Spike3;

    void OpenFirst();
    void JeffersonOpen();
    void JeffersonAttack();
    void Enemy3Attacked();
    void Enemy2Attacked();
    void Enemy1Attacked();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(JeffersonCam, SceneScript, TT_OP(OpenFirst), TT_OP(JeffersonOpen), TT_OP(JeffersonAttack),
           TT_OP(Enemy3Attacked), TT_OP(Enemy2Attacked), TT_OP(Enemy1Attacked))

  protected:
    std::string_view openingStep() const override { return ui::opName<&JeffersonCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Jefferson.get(), Enemy1.get(), Enemy2.get(), Enemy3.get()};
    }
    void resetProps() override;
};

// Victims of three, two and one add up to the six enemies.
class RyanCam : public SceneScript {
  public:
    eng::ObjectRef Ryan, RyanWind, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6;
    eng::ObjectRef Arrow1, Arrow2, Arrow3;

    void OpenEnemy();
    void spawnRyan();
    void attackRyan1();
    void attackRyan4();
    void attackRyan6();
    void AttackEnemy4();
    void AttackEnemy5();
    void AttackEnemy6();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(RyanCam, SceneScript, TT_OP(OpenEnemy), TT_OP(spawnRyan), TT_OP(attackRyan1), TT_OP(attackRyan4),
           TT_OP(attackRyan6), TT_OP(AttackEnemy4), TT_OP(AttackEnemy5), TT_OP(AttackEnemy6))

  protected:
    std::string_view openingStep() const override { return ui::opName<&RyanCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override {
        return {Ryan.get(),   Enemy1.get(), Enemy2.get(), Enemy3.get(),
                Enemy4.get(), Enemy5.get(), Enemy6.get()};
    }
    void resetProps() override;

  private:
    // The array behind an initializer_list lives only as long as the calling expression, so the
    // victims must be dealt with before this returns and cannot be kept for a delayed step.
    void slash(std::initializer_list<eng::Object*> victims, eng::Object* arrow);
};

// The templates "Load/ToyCam/Baxter", "Load/ToyCam/Jefferson" and "Load/ToyCam/Ryan".
void registerBishopPreviews(eng::World& w);

} // namespace tt
