#pragma once
// Eve's skill preview, the root: five red Eves strike one enemy in turn, each blow rooting it and
// adding a stack to the mark over its head; the enemy strikes back at all five; four Davods come out
// and shoot at it; rooted, it stands idle short of move energy while the Davods shoot it down.

#include <string>

#include "engine/handle.h"
#include "previews/power_mark.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class EveCam : public PreviewScript {
  public:
    eng::ObjectRef EvePot[5];
    int AttackCount = 0;
    eng::ObjectRef DavodPot[4];
    eng::ObjectRef Enemy;
    eng::ObjectRef EveRoot; // the root, from the first Eve blow until the reset
    std::string EveRootSound = "Sound/Toy/EveRoot";
    PowerLooks power;
    PowerMark mark; // the root stacks on the enemy

    void OpenEnemy();
    void OpenEvePot();
    void AttackEvePot();
    void EnemyAttack();
    void OpenDavodPot();
    void AttackDavodPot();
    void sortageEnergy();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(EveCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(OpenEvePot), TT_OP(AttackEvePot),
           TT_OP(EnemyAttack), TT_OP(OpenDavodPot), TT_OP(AttackDavodPot), TT_OP(sortageEnergy),
           TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&EveCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override;
    void resetProps() override;

  private:
    // The root stacks on the enemy: the mark of `count` stacks, the notice and the root's sound.
    void MoveNuffEffect(int count);
};

// The template "Load/ToyCam/Eve".
void registerEvePreview(eng::World& w);

} // namespace tt
