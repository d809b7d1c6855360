#pragma once
// Davod's skill preview, the volley: three of four red archers shoot at one enemy until its lives
// land exactly on 25; the volley stops there (arrows still flying are dropped), the enemy walks up
// and strikes one archer, and a last arrow finishes it.

#include <vector>

#include "engine/handle.h"
#include "previews/preview_stage.h"

namespace eng {
class World;
}

namespace tt {

class DavodCam : public PreviewScript {
  public:
    eng::ObjectRef Davod1, Davod2, Davod3, Davod4;
    eng::ObjectRef Enemy1;
    std::vector<eng::ObjectRef> movingSpot;
    static constexpr int kVolleyEnd = 25; // the volley stops when the enemy's lives land on this

    void OpenFirst();
    void Davod1Attack();
    void Davod2Attack();
    void Davod3Attack();
    void Enemy1MoveSpot();
    void Enemy1Move();
    void FinishRun();
    void Enemy1Attack();
    void animAttack() override;
    void Hitted(eng::ObjectRef target);
    void death(eng::ObjectRef actor) override;
    void ReTurn() override;

    TT_OPS(DavodCam, PreviewScript, TT_OP(OpenFirst), TT_OP(Davod1Attack), TT_OP(Davod2Attack),
           TT_OP(Davod3Attack), TT_OP(Enemy1MoveSpot), TT_OP(Enemy1Move), TT_OP_FOR(kFinishRun, FinishRun),
           TT_OP(Enemy1Attack), TT_OP(Hitted))

  protected:
    std::string_view openingStep() const override { return ui::opName<&DavodCam::OpenFirst>(); }
    std::vector<eng::Object*> actors() const override {
        return {Davod1.get(), Davod2.get(), Davod3.get(), Davod4.get(), Enemy1.get()};
    }
};

// The template "Load/ToyCam/Davod".
void registerDavodPreview(eng::World& w);

} // namespace tt
