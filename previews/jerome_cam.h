#pragma once
// Jerome's skill preview: the tomb revival of previews/gili_cam.h with two archers. The enemy walks a
// pawn move between its blows; the risen Jerome's arrows finish it.

#include <vector>

#include "engine/handle.h"
#include "previews/gili_cam.h"

namespace eng {
class World;
}

namespace tt {

class JeromeCam : public TombCam {
  public:
    eng::ObjectRef Jerome1, Jerome2;
    std::vector<eng::ObjectRef> movingSpot; // [0]: the enemy's walk destination

    void OpenFirst();
    void Enemy1Attack();
    void Jerome2Attack();
    void Enemy1MoveSpot();
    void Enemy1Move();
    void FinishRun();
    void Enemy2Attack();
    void Jerome1ReDirec() { reviveFirst(); }
    void Jerome1Attack();
    void Jerome2Tomb();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);

    TT_OPS(JeromeCam, TombCam, TT_OP(OpenFirst), TT_OP(Enemy1Attack), TT_OP(Jerome2Attack),
           TT_OP(Enemy1MoveSpot), TT_OP(Enemy1Move), TT_OP_FOR(kFinishRun, FinishRun), TT_OP(Enemy2Attack),
           TT_OP(Jerome1ReDirec), TT_OP(Jerome1Attack), TT_OP(Jerome2Tomb), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&JeromeCam::OpenFirst>(); }
    eng::Object* firstToy() const override { return Jerome1.get(); }
    eng::Object* secondToy() const override { return Jerome2.get(); }
};

// The template "Load/ToyCam/Jerome".
void registerJeromePreview(eng::World& w);

} // namespace tt
