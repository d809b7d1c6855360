#pragma once
// Gili's skill preview, the tomb revival: one blue enemy fells the two red Gilis one after the other,
// each leaving a tomb; the first Gili rises from its tomb with 70 % of its lives and strikes, the
// enemy smashes the second tomb, and the risen Gili finishes the enemy. Then it all starts again.

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class GiliCam : public PreviewScript {
  public:
    eng::ObjectRef Enemy1, Gili1, Gili2;
    eng::ObjectRef Tomb1, Tomb2;
    bool tomb1b = false, tomb2b = false;

    void OpenFirst();
    void Enemy1Attack();
    void Gili2Attack();
    void Enemy2Attack();
    void Gili1ReDirec();
    void Gili1Attack();
    void Gili2Tomb();
    void animAttack();
    void death(eng::ObjectRef actor);
    void Tomb();
    void ReTurn();
    void redTurn() override;
    void blueTurn() override { PreviewScript::blueTurn(); }

    TT_OPS(GiliCam, eng::Component, TT_OP(OpenFirst), TT_OP(Enemy1Attack), TT_OP(Gili2Attack),
           TT_OP(Enemy2Attack), TT_OP(Gili1ReDirec), TT_OP(Gili1Attack), TT_OP(Gili2Tomb), TT_OP(animAttack),
           TT_OP(death), TT_OP(Tomb), TT_OP(ReTurn), TT_OP(redTurn), TT_OP(blueTurn))

  protected:
    const char* openingStep() const override { return "OpenFirst"; }
    std::vector<eng::Object*> actors() const override { return {Gili1.get(), Gili2.get(), Enemy1.get()}; }
    void resetProps() override;

  private:
    void puffAt(eng::Object* at);
};

// The template "Load/ToyCam/Gili".
void registerGiliPreview(eng::World& w);

} // namespace tt
