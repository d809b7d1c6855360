#pragma once
// Umberto's skill preview, the chain lightning: the red king's first blow runs through six enemies in
// a fixed chain, a seventh strikes back, and his second blow strikes that one alone. No one walks.

#include "engine/handle.h"
#include "engine/math.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class UmbertoCam : public PreviewScript {
  public:
    eng::ObjectRef Umberto;
    eng::ObjectRef Enemy[7];
    eng::ObjectRef lightningS;         // the strike on the first enemy a blow hits
    eng::ObjectRef lightningSide;      // on every enemy struck
    eng::ObjectRef lightningSideOther; // the arc into an enemy the chain reaches, from the one before

    void OpenEnemy();
    void UmbertoOpen();
    void UmbertoAttackFirst();
    void AttackEnemy0();
    void UmbertoAttackSecond();
    void animAttack() override;
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(UmbertoCam, PreviewScript, TT_OP(OpenEnemy), TT_OP(UmbertoOpen), TT_OP(UmbertoAttackFirst),
           TT_OP(AttackEnemy0), TT_OP(UmbertoAttackSecond))

  protected:
    std::string_view openingStep() const override { return ui::opName<&UmbertoCam::OpenEnemy>(); }
    std::vector<eng::Object*> actors() const override;

  private:
    // An effect copy at the enemy's feet, under the stage root; it removes itself.
    eng::Object* effectAt(const eng::ObjectRef& tpl, eng::Object* enemy, eng::Quat rotation = {});
    void strikeFirst(eng::Object* enemy);
    void strikeFrom(eng::Object* enemy, eng::Object* from);
};

// The template "Load/ToyCam/Umberto".
void registerUmbertoPreview(eng::World& w);

} // namespace tt
