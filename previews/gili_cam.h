#pragma once
// The tomb revival of Gili's and Jerome's skill previews: one blue enemy fells the two red toys one
// after the other, each leaving a tomb; the first rises from its tomb with 70 % of its lives and
// strikes, the enemy smashes the second tomb, and the risen toy finishes the enemy. Then it all starts
// again. The Gilis fight in melee (here); the Jeromes shoot (previews/jerome_cam.h).

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class TombCam : public PreviewScript {
  public:
    eng::ObjectRef Enemy1;
    eng::ObjectRef Tomb1, Tomb2;
    bool tomb1b = false, tomb2b = false;

    // The next tomb: the first toy's, then the second's, then none.
    void Tomb();
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(TombCam, PreviewScript, TT_OP(Tomb))

  protected:
    virtual eng::Object* firstToy() const = 0;
    virtual eng::Object* secondToy() const = 0;
    std::vector<eng::Object*> actors() const override { return {firstToy(), secondToy(), Enemy1.get()}; }
    void resetProps() override;
    // The first toy rises from its tomb.
    void reviveFirst();
    void smashSecondTomb();

  private:
    void puffAt(eng::Object* at);
};

class GiliCam : public TombCam {
  public:
    eng::ObjectRef Gili1, Gili2;

    void OpenFirst();
    void Enemy1Attack();
    void Gili2Attack();
    void Enemy2Attack();
    void Gili1ReDirec() { reviveFirst(); }
    void Gili1Attack();
    void Gili2Tomb();
    void animAttack() override;
    void redTurn() override;

    TT_OPS(GiliCam, TombCam, TT_OP(OpenFirst), TT_OP(Enemy1Attack), TT_OP(Gili2Attack), TT_OP(Enemy2Attack),
           TT_OP(Gili1ReDirec), TT_OP(Gili1Attack), TT_OP(Gili2Tomb))

  protected:
    std::string_view openingStep() const override { return ui::opName<&GiliCam::OpenFirst>(); }
    eng::Object* firstToy() const override { return Gili1.get(); }
    eng::Object* secondToy() const override { return Gili2.get(); }
};

// The template "Load/ToyCam/Gili".
void registerGiliPreview(eng::World& w);

} // namespace tt
